// The same ready promise as the app's page, resolved at the first frame.
(function () {
  var resolve;
  window.ninemoons = { ready: new Promise(function (r) { resolve = r; }) };
  window.Module = { canvas: document.getElementById('canvas'), nmFirstFrame: function () {
    window.ninemoons.firstFrameAt = performance.now();
    resolve();
  } };
})();
