// Before main(): the store's folder is an IndexedDB-backed file system,
// read in before the app opens its store.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('nm-store');
  FS.syncfs(true, function (err) {
    if (err) console.error('ninemoons: the stored data could not be read', err);
    removeRunDependency('nm-store');
  });
  // Written out also when the page goes away or into the background.
  var save = function () { FS.syncfs(false, function () {}); };
  document.addEventListener('visibilitychange', function () { if (document.hidden) save(); });
  window.addEventListener('pagehide', save);
});
