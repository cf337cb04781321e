// What the browser tests and the benchmark share: the service serving the
// site, Debian's Chromium started by us (so that a test can kill it) and
// driven over the DevTools protocol by playwright-core, and the page's
// window.ninemoons.
'use strict';
const { chromium } = require('playwright-core');
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

// The phone: 390 x 844 CSS pixels, 1080 x 2340 device pixels, touch.
const PHONE = { width: 390, height: 844, scale: 1080 / 390 };

function findChromium() {
  if (process.env.NM_CHROMIUM) return process.env.NM_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (set NM_CHROMIUM)');
}

function tempDir(prefix) { return fs.mkdtempSync(path.join(os.tmpdir(), prefix)); }

async function waitForLine(stream, pattern, what, ms = 20000) {
  return new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`${what} did not start: ${seen}`)), ms);
    stream.on('data', (chunk) => {
      seen += chunk.toString();
      const m = pattern.exec(seen);
      if (m) {
        clearTimeout(timer);
        resolve(m);
      }
    });
  });
}

// The companion service on loopback, serving `site`; resolves to {url, stop}.
// `accessLog`: a file for its access log (none by default).
async function startService(program, site, dataDir, accessLog = 'off') {
  fs.mkdirSync(dataDir, { recursive: true, mode: 0o700 });
  const proc = spawn(program, ['--listen', '127.0.0.1', '--port', '0', '--data-dir', dataDir,
    '--web-root', site, '--access-log', accessLog], { stdio: ['ignore', 'pipe', 'pipe'] });
  const m = await waitForLine(proc.stdout, /port (\d+)/, 'the service');
  return {
    url: `http://127.0.0.1:${m[1]}/`,
    stop: () => new Promise((resolve) => {
      if (proc.exitCode !== null) return resolve();
      proc.on('exit', resolve);
      proc.kill('SIGTERM');
    }),
  };
}

// Chromium on a profile folder; {browser, page, kill, close}. The page
// emulates the phone.
async function startBrowser(profile) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-default-browser-check', '--remote-debugging-port=0', `--user-data-dir=${profile}`,
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // A process group of its own, so that its helpers (renderer, GPU, crash
  // handler) end with it: on a slow machine they go on writing to the
  // profile for a while after the browser itself has exited.
  const proc = spawn(findChromium(), args.concat(['about:blank']),
    { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  const m = await waitForLine(proc.stderr, /DevTools listening on (ws:\S+)/, 'chromium');
  const browser = await chromium.connectOverCDP(m[1]);
  const context = browser.contexts()[0];
  const page = context.pages()[0] || await context.newPage();
  await phone(page);
  const exited = new Promise((resolve) => proc.on('exit', resolve));
  const signalGroup = (signal) => { try { process.kill(-proc.pid, signal); } catch (e) { /* already gone */ } };
  // Until no process of the group is left: SIGKILL after 10 s, and after
  // 12 s on regardless (an unreaped zombie still answers signal 0).
  const groupGone = async () => {
    for (let waited = 0; waited < 12000; waited += 50) {
      try { process.kill(-proc.pid, 0); } catch (e) { return; }
      if (waited === 10000) signalGroup('SIGKILL');
      await new Promise((r) => setTimeout(r, 50));
    }
  };
  return {
    browser, context, page,
    // As the system would end it: no chance to write anything out.
    kill: async () => { signalGroup('SIGKILL'); await exited; await groupGone(); },
    close: async () => {
      await browser.close().catch(() => {});
      signalGroup('SIGTERM');
      await exited;
      await groupGone();
    },
  };
}

async function phone(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride', {
    width: PHONE.width, height: PHONE.height, deviceScaleFactor: PHONE.scale, mobile: true });
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  page.nmCdp = cdp;
}

// The page, loaded and drawn: window.ninemoons.ready has resolved.
async function open(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.ninemoons && window.ninemoons.ready, null, { timeout: 30000 });
  await page.evaluate(() => window.ninemoons.ready);
}

async function dump(page) {
  const text = await page.evaluate(() => window.ninemoons.dump());
  return text.split('\n').filter(Boolean).map((l) => JSON.parse(l));
}

// Polls the scene until `test(nodes)` holds; returns the nodes.
async function until(page, what, test, ms = 15000) {
  const end = Date.now() + ms;
  let nodes = [];
  while (Date.now() < end) {
    nodes = await dump(page);
    if (test(nodes)) return nodes;
    await page.waitForTimeout(100);
  }
  throw new Error(`timed out waiting for ${what}; the scene shows ${[...new Set(nodes.map((n) => n.class))].join(', ')}` +
    `; texts: ${nodes.filter((n) => n.text).map((n) => n.text).join(' | ').slice(0, 600)}`);
}

const has = (cls) => (nodes) => nodes.some((n) => n.class === cls);
function find(nodes, pred, what) {
  const n = nodes.find(pred);
  if (!n) throw new Error(`the scene shows no ${what}`);
  return n;
}
const centre = (n) => [n.x + n.w / 2, n.y + n.h / 2];
async function tap(page, node) { await page.evaluate(([x, y]) => window.ninemoons.tap(x, y), centre(node)); }
async function tapAt(page, x, y) { await page.evaluate(([a, b]) => window.ninemoons.tap(a, b), [x, y]); }

module.exports = { PHONE, tempDir, startService, startBrowser, open, dump, until, has, find, centre, tap, tapAt };
