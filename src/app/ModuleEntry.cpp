// Filled in with the application shell.
