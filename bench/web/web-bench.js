// The browser version's start, size and memory, in one run, as ratios:
//   node bench/web/web-bench.js SERVICE_PROGRAM SITE_DIR BARE_SITE_DIR [ROUNDS]
// (from the repository root; scripts/web-build makes both sites, in
// build-web/site and build-web/bench-site).
//
// - Start: navigation to the first frame of home for a returning user (the
//   setup done, the service worker installed), against a bare SDL2 page built
//   with the same link flags drawing one frame, in the same browser, rounds
//   paired (app, bare, app, bare...); also both cold (a new profile).
// - Transfer: bytes over the network (compressed), first visit and a return
//   visit with the cache warm, against the goals of 2 MB and 50 KB.
// - Memory: the page's JavaScript heap and the wasm memory at home.
'use strict';
const path = require('path');
const fs = require('fs');
const t = require(path.join(__dirname, '..', '..', 'tests', 'web', 'lib.js'));

const [service, site, bareSite, roundsText] = process.argv.slice(2);
if (!service || !site || !bareSite) {
  console.error('usage: web-bench.js SERVICE_PROGRAM SITE_DIR BARE_SITE_DIR [ROUNDS]');
  process.exit(2);
}
const rounds = +(roundsText || 7);

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

// One navigation until the first frame: its time from navigation start, and
// the body bytes the service sent meanwhile (compressed as sent; read from
// its access log, since a service worker's fetches are not the page's).
async function visit(page, url, log) {
  const before = fs.existsSync(log) ? fs.statSync(log).size : 0;
  await t.open(page, url);
  const ms = await page.evaluate(() => performance.now());
  await page.waitForTimeout(500);  // the service worker's own fetches come a little later
  const text = fs.readFileSync(log).subarray(before).toString();
  const bytes = text.split('\n').filter(Boolean).reduce((sum, line) => sum + +line.split(' ')[5], 0);
  return { ms, bytes };
}

async function firstRun(page) {
  const setup = await t.until(page, 'the setup', t.has('GameStart'));
  await t.tap(page, t.find(setup, (n) => n.name === 'confirm', 'confirm'));
  await t.until(page, 'home', t.has('MainScreen'));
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
    for (let i = 0; i < Math.min(rounds, 3); i++) {
      for (const which of ['app', 'bare']) {
        const b = await t.startBrowser(path.join(work, `cold-${which}-${i}`));
        const v = await visit(b.page, which === 'app' ? app.url : bareUrl, which === 'app' ? appLog : bareLog);
        cold[which].push(v.ms);
        if (which === 'app' && !first) first = v;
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
      await t.until(a.page, 'home', t.has('MainScreen'));
      warm.app.push(v.ms);
      ret = ret || v;
      warm.bare.push((await visit(w.page, bareUrl, bareLog)).ms);
    }
    const heap = await a.page.nmCdp.send('Runtime.getHeapUsage');
    const wasm = await a.page.evaluate(() => (window.wasmMemory ? wasmMemory.buffer.byteLength : 0));
    await a.close();
    await w.close();

    const f = (x) => x.toFixed(2);
    console.log(`start, returning user: app ${median(warm.app).toFixed(0)} ms / bare SDL2 page ${median(warm.bare).toFixed(0)} ms` +
      ` = ${f(median(warm.app) / median(warm.bare))}x (median of ${rounds} paired rounds)`);
    console.log(`start, cold (new profile): app ${median(cold.app).toFixed(0)} ms / bare ${median(cold.bare).toFixed(0)} ms` +
      ` = ${f(median(cold.app) / median(cold.bare))}x`);
    console.log(`transfer (bodies), first visit: ${(first.bytes / 1e6).toFixed(2)} MB = ${f(first.bytes / 2e6)}x the 2 MB goal`);
    console.log(`transfer (bodies), return visit (warm): ${(ret.bytes / 1e3).toFixed(1)} KB = ${f(ret.bytes / 50e3)}x the 50 KB goal`);
    console.log(`memory at home: JavaScript heap ${(heap.usedSize / 1e6).toFixed(1)} MB used of ${(heap.totalSize / 1e6).toFixed(1)} MB;` +
      ` wasm memory ${(wasm / 1e6).toFixed(1)} MB`);
  } finally {
    await app.stop();
    await bare.stop();
    fs.rmSync(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
})().catch((e) => { console.error(e); process.exit(1); });
