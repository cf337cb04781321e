// Before main(): the store's folder is an IndexedDB-backed file system,
// read in before the app opens its store. The page began reading the
// database while the program loaded (page.js); its entries go in here as
// IDBFS itself puts them, parents first. Without that reading, IDBFS reads
// the database now.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  var mount = FS.mount(IDBFS, {}, '/data').mount;
  addRunDependency('nm-store');
  var done = function (err) {
    if (err) console.error('ninemoons: the stored data could not be read', err);
    removeRunDependency('nm-store');
  };
  var stored = (window.ninemoons && window.ninemoons.stored) || {};
  Promise.resolve(stored['/data']).then(function (read) {
    if (!read) return mount.type.syncfs(mount, true, done);
    IDBFS.dbs['/data'] = IDBFS.dbs['/data'] || read.db;
    var entries = read.entries.slice().sort(function (a, b) { return a.path < b.path ? -1 : a.path > b.path ? 1 : 0; });
    for (var i = 0; i < entries.length; i++) {
      var failed = null;
      IDBFS.storeLocalEntry(entries[i].path, entries[i].entry, function (err) { failed = err; });
      if (failed) return done(failed);
    }
    done(null);
  });
  // Written out also when the page goes away or into the background.
  var save = function () { FS.syncfs(false, function () {}); };
  document.addEventListener('visibilitychange', function () { if (document.hidden) save(); });
  window.addEventListener('pagehide', save);
});
