// The page around the app: loads it with a progress bar, gives it the
// phone's keyboard, the back gesture and the service worker, and exposes
// window.ninemoons for tests:
//   await ninemoons.ready;                 // the first frame is drawn, at
//   ninemoons.firstFrameAt                 // (ms from navigation)
//   await ninemoons.tap(480, 300);         // design units, origin bottom left
//   await ninemoons.drag(x1, y1, x2, y2);  await ninemoons.type('text');
//   await ninemoons.back();                const lines = await ninemoons.dump();
//   await ninemoons.shade();               // 'light' or 'dark': the palette in use
// Every action waits in a queue that the app's own loop takes, one a frame;
// each promise resolves once the loop has handled it.
(function () {
  'use strict';
  var nm = window.ninemoons = window.ninemoons || {};
  var files = nm.files || {};
  var actions = [];
  var answers = {};
  var nextId = 1;
  var readyResolve;
  nm.ready = new Promise(function (resolve) { readyResolve = resolve; });

  var canvas = document.getElementById('canvas');
  var keys = document.getElementById('keys');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var status = document.getElementById('status');

  function ask(word) {
    var id = nextId++;
    return new Promise(function (resolve) {
      answers[id] = resolve;
      actions.push(word + ' ' + id);
    });
  }
  function queue(lines) {
    Array.prototype.push.apply(actions, lines);
    return ask('sync');
  }
  nm.tap = function (x, y) { return queue(['down ' + x + ' ' + y, 'up ' + x + ' ' + y]); };
  nm.drag = function (x1, y1, x2, y2, steps) {
    steps = steps || 8;
    var lines = ['down ' + x1 + ' ' + y1];
    for (var i = 1; i <= steps; i++)
      lines.push('move ' + (x1 + (x2 - x1) * i / steps) + ' ' + (y1 + (y2 - y1) * i / steps));
    lines.push('up ' + x2 + ' ' + y2);
    return queue(lines);
  };
  nm.type = function (text) { return queue(['type ' + text]); };
  nm.compose = function (text, cursor) { return queue(['compose ' + (cursor || 0) + ' ' + text]); };
  nm.key = function (name) { return queue(['key ' + name]); };
  nm.back = function () { return queue(['back']); };
  nm.dump = function () { return ask('dump'); };
  nm.played = function () { return ask('played'); };
  nm.shade = function () { return ask('shade'); };

  // What the phone's keyboard types arrives in this text box: whole words
  // and composed letters (Vietnamese) through the input and composition
  // events. It always holds one space, so that Backspace on it is an edit
  // the browser reports.
  var kept = ' ';
  var composing = false;
  var wantsText = false;
  function reset() {
    keys.value = kept;
    keys.setSelectionRange(1, 1);
  }
  keys.addEventListener('compositionstart', function () { composing = true; });
  keys.addEventListener('compositionupdate', function (e) {
    actions.push('compose ' + (e.data || '').length + ' ' + (e.data || ''));
  });
  keys.addEventListener('compositionend', function (e) {
    composing = false;
    actions.push('compose 0 ');
    if (e.data) actions.push('type ' + e.data);
    reset();
  });
  keys.addEventListener('input', function (e) {
    if (composing || e.isComposing || e.inputType === 'insertCompositionText') return;
    if (e.inputType === 'deleteContentBackward') actions.push('key backspace');
    else if (e.inputType === 'insertLineBreak') actions.push('key enter');
    else if (e.data) actions.push('type ' + e.data);
    else if (e.inputType === 'insertFromPaste' || e.inputType === 'insertText') {
      var text = keys.value.replace(/^ /, '');
      if (text) actions.push('type ' + text);
    }
    reset();
  });
  keys.addEventListener('keydown', function (e) {
    if (composing || e.keyCode === 229) return;
    var named = {Enter: 'enter', ArrowLeft: 'left', ArrowRight: 'right'}[e.key];
    if (named) {
      actions.push('key ' + named);
      e.preventDefault();
    } else if (e.key === 'Escape') {
      actions.push('back');
      e.preventDefault();
    }
  });
  function focusKeys() {
    if (document.activeElement !== keys) {
      keys.focus({preventScroll: true});
      reset();
    }
  }
  // Within the finger's own gesture, so that every browser opens the
  // keyboard; the app's loop asks again once it knows a box took the focus.
  canvas.addEventListener('touchend', function () { if (wantsText) focusKeys(); });
  canvas.addEventListener('mouseup', function () { if (wantsText) focusKeys(); });

  // The browser's back gesture is the app's back key: one entry of history
  // stays ahead of the page, and going back to it comes back here.
  history.replaceState({ninemoons: 'base'}, '');
  history.pushState({ninemoons: 'app'}, '');
  window.addEventListener('popstate', function () {
    actions.push('back');
    history.pushState({ninemoons: 'app'}, '');
  });

  // The system's light or dark appearance: the app asks for it as each
  // screen is built (WebHost.cpp) and is told when it changes.
  if (window.matchMedia) {
    var dark = window.matchMedia('(prefers-color-scheme: dark)');
    var changed = function () { actions.push('theme'); };
    if (dark.addEventListener) dark.addEventListener('change', changed);
    else if (dark.addListener) dark.addListener(changed);
  }

  // The bar follows both downloads, the program (wasm) and its assets
  // (.data), in bytes as they arrive.
  var sizes = nm.sizes || {};
  var loaded = {wasm: 0, data: 0};
  var totals = {wasm: sizes['ninemoons.wasm'] || 0, data: sizes['ninemoons.data'] || 0};
  function progress() {
    var total = totals.wasm + totals.data;
    if (total > 0) fill.style.width = Math.min(100, Math.round(100 * (loaded.wasm + loaded.data) / total)) + '%';
  }
  // The program is compiled while it streams in, as emscripten would. The
  // compiler gets the response itself, so that the browser can keep the
  // compiled code beside the cached file and skip compiling on the next
  // start (a response made up of a counting stream has no such home); a
  // copy of the stream counts the bytes for the bar. The download starts
  // here, as the page boots, not once emscripten's script has loaded.
  var program = fetch(files['ninemoons.wasm'] || 'ninemoons.wasm', {credentials: 'same-origin'});
  function instantiate(imports, receive) {
    program.then(function (response) {
      if (response.body && response.body.getReader) {
        var reader = response.clone().body.getReader();
        var count = function (r) {
          if (r.done) return;
          loaded.wasm += r.value.length;
          progress();
          return reader.read().then(count);
        };
        reader.read().then(count).catch(function () {});
      }
      return WebAssembly.instantiateStreaming(response, imports);
    }).then(function (result) { receive(result.instance, result.module); }, function (e) {
      status.textContent = 'Nine Moons could not start.';
      console.error(e);
    });
    return {};
  }

  // What the page keeps in IndexedDB (the store) is read from
  // the start, while the program downloads and compiles, rather than after
  // it; site/pre.js puts it in place before main(). The databases are opened
  // as emscripten's IDBFS opens them (same version, same layout), so either
  // may be the first to make one. A failure leaves the reading to IDBFS.
  function readStored(name) {
    return new Promise(function (resolve) {
      var request;
      try { request = indexedDB.open(name, 21); } catch (e) { return resolve(null); }
      request.onupgradeneeded = function () {
        var db = request.result;
        var files = db.objectStoreNames.contains('FILE_DATA') ? request.transaction.objectStore('FILE_DATA')
          : db.createObjectStore('FILE_DATA');
        if (!files.indexNames.contains('timestamp')) files.createIndex('timestamp', 'timestamp', {unique: false});
      };
      request.onerror = function (e) { e.preventDefault(); resolve(null); };
      request.onsuccess = function () {
        var db = request.result;
        var entries = [];
        try {
          var cursor = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').openCursor();
          cursor.onsuccess = function () {
            var c = cursor.result;
            if (!c) return resolve({db: db, entries: entries});
            entries.push({path: c.key, entry: c.value});
            c.continue();
          };
          cursor.onerror = function (e) { e.preventDefault(); resolve(null); };
        } catch (e) { resolve(null); }
      };
    });
  }
  nm.stored = typeof indexedDB === 'undefined' ? {} : {'/data': readStored('/data')};

  window.Module = {
    canvas: canvas,
    nmActions: actions,
    locateFile: function (name) { return files[name] || name; },
    instantiateWasm: instantiate,
    // The app reads its pictures and sounds itself; the browser need not
    // decode every one of them before the app may start.
    noImageDecoding: true,
    noAudioDecoding: true,
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) {
        loaded.data = +m[1];
        totals.data = +m[2];
        progress();
      }
    },
    nmFirstFrame: function () {
      nm.firstFrameAt = performance.now();
      loading.classList.add('done');
      readyResolve();
    },
    nmAnswer: function (id, text) {
      var resolve = answers[id];
      delete answers[id];
      if (resolve) resolve(text);
    },
    nmWantsText: function (wants) {
      wantsText = wants;
      if (wants) focusKeys();
      else if (document.activeElement === keys) keys.blur();
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); }
  };
  window.addEventListener('error', function () { status.textContent = 'Nine Moons could not start.'; });

  if ('serviceWorker' in navigator && files['sw.js'])
    navigator.serviceWorker.register(files['sw.js']).catch(function () {});
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});

  var script = document.createElement('script');
  script.src = files['ninemoons.js'] || 'ninemoons.js';
  document.body.appendChild(script);
})();
