#pragma once
// The entry the host calls when it loads the module: one debug line with the
// tag "main", then the one AppEntry of the process.
namespace nm {

class AppEntry;
AppEntry& moduleEntry();

}  // namespace nm
