// Before main(): the store's folder is an IndexedDB-backed file system,
// read in before the app opens its store.
//
// Beside it, in a database of its own, the pictures as the app last made
// them (decoded and scaled, tk::PictureFiles), so that a returning start
// reads them instead of decoding them again. A store's fsync writes only its
// own folder, so a saved note never waits for pictures.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  FS.mkdir('/pictures');
  FS.mount(IDBFS, {}, '/pictures');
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

// A kept picture is used only while its image file keeps its size and
// time. The files of the asset package are made anew at every start, at
// that moment; they are given instead the time the package's own name
// carries (the start of its content's hash), so that the pictures made from
// one package match on the next start and none from another package does.
(function () {
  var names = (window.ninemoons && window.ninemoons.files) || {};
  var m = /\.([0-9a-f]{8})[0-9a-f]*\.data$/.exec(names['ninemoons.data'] || '');
  var initialized = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    if (m) {
      var stamp = parseInt(m[1], 16) * 1000;
      var stampAll = function (dir) {
        FS.readdir(dir).forEach(function (name) {
          if (name === '.' || name === '..') return;
          var path = dir + '/' + name;
          if (FS.isDir(FS.stat(path).mode)) stampAll(path);
          else FS.utime(path, stamp, stamp);
        });
      };
      stampAll('/assets');
    }
    synced = held();  // as read in
    if (initialized) initialized();
  };
  // New pictures are written out a little after they are made, off the
  // start's path: a look every few seconds at what the folder holds (names
  // and sizes), and a sync when that changed. Hiding the page writes out
  // everything too.
  var held = function () {
    return FS.readdir('/pictures').filter(function (n) { return /\.px$/.test(n); }).map(function (n) {
      return n + ':' + FS.stat('/pictures/' + n).size;
    }).sort().join(' ');
  };
  var synced = '';
  var syncing = false;
  var keepPictures = function () {
    if (syncing) return;
    var now = held();
    if (now === synced) return;
    syncing = true;
    var mount = FS.lookupPath('/pictures').node.mount;
    mount.type.syncfs(mount, false, function (err) {
      syncing = false;
      if (err) console.error('ninemoons: the pictures could not be kept', err);
      else synced = now;
    });
  };
  var firstFrame = Module.nmFirstFrame;
  Module.nmFirstFrame = function () {
    if (firstFrame) firstFrame();
    setInterval(keepPictures, 1500);
  };
})();
