// The browser version's start, size and memory, in one run, as ratios
// against their goals:
//   node bench/web/web-bench.js SERVICE_PROGRAM SITE_DIR BARE_SITE_DIR [ROUNDS]
// (from the repository root; scripts/web-build makes both sites, in
// build-web/site and build-web/bench-site).
//
// - Start: from navigation to the first frame the page reports (the time
//   the page itself notes, so the driver's round trips stay out of it),
//   against a bare SDL2 page built with the same link flags drawing one
//   frame, in the same browser at the phone's size. Rounds are paired and
//   interleaved (app, bare, app, bare...), each pair's ratio taken, and the
//   median and the spread (lowest to highest) of those ratios printed.
//   Warm: a returning user, the setup done and the service worker installed,
//   navigating to home (the bench checks the first frame was home's). Cold:
//   every start in a new profile (first frame: the setup).
// - Transfer: bytes over the network (compressed, as the service sent them),
//   first visit until the service worker holds the site, and a return visit.
// - Memory: the page's JavaScript heap at home, beside the bare page's.
'use strict';
const path = require('path');
const fs = require('fs');
const t = require(path.join(__dirname, '..', '..', 'tests', 'web', 'lib.js'));

const [service, site, bareSite, roundsText] = process.argv.slice(2);
if (!service || !site || !bareSite) {
  console.error('usage: web-bench.js SERVICE_PROGRAM SITE_DIR BARE_SITE_DIR [ROUNDS]');
  process.exit(2);
}
const rounds = Math.max(1, +(roundsText || 9));
const coldRounds = Math.min(rounds, 5);

const sorted = (xs) => [...xs].sort((a, b) => a - b);
const median = (xs) => {
  const s = sorted(xs);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

function bytesSince(log, before) {
  if (!fs.existsSync(log)) return 0;
  const text = fs.readFileSync(log).subarray(before).toString();
  return text.split('\n').filter(Boolean).reduce((sum, line) => sum + +line.split(' ')[5], 0);
}
const logSize = (log) => (fs.existsSync(log) ? fs.statSync(log).size : 0);

// One navigation until the first frame: its time from navigation start as
// the page noted it, and the body bytes the service sent for it (read from
// its access log, since a service worker's fetches are not the page's).
// With `worker`, the bytes are counted until the service worker is active,
// so that its copy of the site counts too.
async function visit(page, url, log, { worker = false } = {}) {
  const before = logSize(log);
  await t.open(page, url);
  const ms = await page.evaluate(() => window.ninemoons.firstFrameAt);
  if (typeof ms !== 'number') throw new Error(`${url} did not say when its first frame was drawn`);
  if (worker) await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForTimeout(300);  // the last lines of the access log
  return { ms, bytes: bytesSince(log, before) };
}

async function firstRun(page) {
  const setup = await t.until(page, 'the setup', t.has('GameStart'));
  await t.tap(page, t.find(setup, (n) => n.name === 'confirm', 'confirm'));
  await t.until(page, 'home', t.has('MainScreen'));
}

// A returning user's start must draw home itself first, not a screen on
// the way there: the scene right after the first frame is home's.
async function checkHomeFirst(page) {
  const nodes = await t.dump(page);
  if (!t.has('MainScreen')(nodes)) {
    throw new Error(`the returning user's first frame is not home: ${[...new Set(nodes.map((n) => n.class))].join(', ')}`);
  }
}

async function heapAfterCollection(page) {
  await page.nmCdp.send('HeapProfiler.collectGarbage');
  return (await page.nmCdp.send('Runtime.getHeapUsage')).usedSize;
}

function row(name, ratio, goal, spread, detail) {
  const met = ratio <= goal ? 'met' : 'NOT MET';
  const range = spread ? ` (spread ${spread[0].toFixed(2)}-${spread[1].toFixed(2)})` : '';
  console.log(`${name}: ${ratio.toFixed(2)}x${range}, goal <= ${goal.toFixed(1)}x: ${met}; ${detail}`);
}

function pairedRow(name, pairs, goal) {
  const ratios = pairs.app.map((a, i) => a / pairs.bare[i]);
  const s = sorted(ratios);
  row(name, median(ratios), goal, [s[0], s[s.length - 1]],
    `app ${median(pairs.app).toFixed(0)} ms / bare SDL2 page ${median(pairs.bare).toFixed(0)} ms,` +
    ` medians of ${ratios.length} paired rounds`);
}

(async () => {
  const work = t.tempDir('nm-bench-');
  const appLog = path.join(work, 'app.log');
  const bareLog = path.join(work, 'bare.log');
  const app = await t.startService(service, site, path.join(work, 'svc-app'), appLog);
  const bare = await t.startService(service, bareSite, path.join(work, 'svc-bare'), bareLog);
  const bareUrl = bare.url + 'bare.html';
  try {
    // Cold: each start in a new profile.
    const cold = { app: [], bare: [] };
    let first = null;
    for (let i = 0; i < coldRounds; i++) {
      for (const which of ['app', 'bare']) {
        const b = await t.startBrowser(path.join(work, `cold-${which}-${i}`));
        const isApp = which === 'app';
        const v = await visit(b.page, isApp ? app.url : bareUrl, isApp ? appLog : bareLog, { worker: isApp && !first });
        cold[which].push(v.ms);
        if (isApp && !first) first = v;
        await b.close();
      }
    }
    // Warm: one profile each, the app's setup done and its worker installed.
    const a = await t.startBrowser(path.join(work, 'warm-app'));
    await t.open(a.page, app.url);
    await firstRun(a.page);
    await a.page.evaluate(() => navigator.serviceWorker.ready);
    await a.page.waitForTimeout(1000);
    const w = await t.startBrowser(path.join(work, 'warm-bare'));
    await t.open(w.page, bareUrl);
    const warm = { app: [], bare: [] };
    let ret = null;
    for (let i = 0; i < rounds; i++) {
      const v = await visit(a.page, app.url, appLog);
      await checkHomeFirst(a.page);
      warm.app.push(v.ms);
      ret = ret || v;
      warm.bare.push((await visit(w.page, bareUrl, bareLog)).ms);
    }
    const usage = await a.page.nmCdp.send('Runtime.getHeapUsage');
    const heap = usage.usedSize;
    const heapCollected = await heapAfterCollection(a.page);
    const bareHeap = (await w.page.nmCdp.send('Runtime.getHeapUsage')).usedSize;
    const wasm = await a.page.evaluate(() => (window.wasmMemory ? wasmMemory.buffer.byteLength : 0));
    await a.close();
    await w.close();

    const mb = (x) => (x / 1e6).toFixed(2) + ' MB';
    pairedRow('start, returning user (home, caches warm)', warm, 2.0);
    pairedRow('start, cold (new profile, the setup)', cold, 2.5);
    row('first visit, bytes sent (compressed)', first.bytes / 2e6, 1.0, null, `${mb(first.bytes)} against 2 MB`);
    row('return visit, bytes sent', ret.bytes / 50e3, 1.0, null, `${(ret.bytes / 1e3).toFixed(1)} KB against 50 KB`);
    row('JavaScript heap at home', heap / 32e6, 1.0, null,
      `${mb(heap)} used (${mb(heapCollected)} after a collection; bare page ${mb(bareHeap)}) against 32 MB;` +
      ` wasm memory ${mb(wasm)}` +
      (usage.backingStorageSize !== undefined ? `, array buffers (the wasm memory among them) ${mb(usage.backingStorageSize)}` : ''));
  } finally {
    await app.stop();
    await bare.stop();
    // Chromium's helpers may still be writing into a profile; a folder left
    // in the temporary directory must not hide the run's own outcome.
    try {
      fs.rmSync(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (e) {
      console.error(`web-bench: could not remove ${work}: ${e.message}`);
    }
  }
})().catch((e) => { console.error(e); process.exit(1); });
