// The browser version in Debian's headless Chromium, at a phone's 390 x 844
// CSS pixels (1080 x 2340 device pixels) with touch, served by the real
// service:
//   node tests/web/web-test.js SERVICE_PROGRAM SITE_DIR [TEST_NAME...]
// Each test is a behaviour; they run one after the other, each on its own
// service data and browser profile, and the first failure ends the run.
'use strict';
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const path = require('path');
const { execFileSync } = require('child_process');
const t = require('./lib');

const [serviceProgram, site, ...only] = process.argv.slice(2);
if (!serviceProgram || !site) {
  console.error('usage: web-test.js SERVICE_PROGRAM SITE_DIR [TEST_NAME...]');
  process.exit(2);
}

// Setup confirmed with the date the picker starts on, or a month away from
// it with `otherMonth`; home shows the countdown. Returns home's nodes.
async function firstRun(page, { otherMonth = false } = {}) {
  let setup = await t.until(page, 'the first-run setup', t.has('GameStart'));
  if (otherMonth) {
    const month = t.find(setup, (n) => n.name === 'pickMonth', 'month').text;
    await t.tap(page, t.find(setup, (n) => n.class === 'MyMenuItemSprite' && n.tag === 3, 'month arrow'));
    setup = await t.until(page, 'another month picked', (nodes) =>
      nodes.some((n) => n.name === 'pickMonth' && n.text !== month));
  }
  await t.tap(page, t.find(setup, (n) => n.name === 'confirm', 'confirm button'));
  return t.until(page, 'home with the countdown', (nodes) =>
    nodes.some((n) => n.class === 'MainScreen') &&
    nodes.some((n) => n.name === 'countdown' && /\d+ months? +\d+ days? +\d+ hours? left/.test(n.text)));
}

// What home says of the pregnancy: the countdown to the day (its hours may
// tick on between two looks) and the week's line.
function pregnancy(nodes) {
  const countdown = t.find(nodes, (n) => n.name === 'countdown', 'countdown').text.replace(/ +\d+ hours? left/, '');
  const week = t.find(nodes, (n) => /^Week \d+:/.test(n.text || ''), 'week line').text;
  return { countdown, week };
}

const dayCell = (nodes, day) => t.find(nodes, (n) => n.class === 'Button' && n.tag === day, `day ${day}`);
const marked = (nodes, day) => nodes.some((n) => n.class === 'Button' && n.tag === day &&
  n.image === 'img/bt/btExPreiods.png');

// From a first run to the symptoms box of `day`'s notes, tapped to take the
// focus.
async function symptomsBox(page, url, day) {
  await t.open(page, url);
  const home = await firstRun(page);
  await t.tap(page, dayCell(home, day));
  await t.until(page, 'the day\'s notes', t.has('ListNote'));
  await t.tapAt(page, 480, 1476);  // the symptoms row opens its dialog
  await page.waitForTimeout(300);
  await t.tapAt(page, 480, 1411);  // its box takes the focus
}

// A note on `day` (the intercourse row ticked), left with the back key.
async function noteOn(page, day) {
  const home = await t.until(page, 'home', t.has('MainScreen'));
  await t.tap(page, dayCell(home, day));
  await t.until(page, 'the day\'s notes', t.has('ListNote'));
  await t.tapAt(page, 480, 1632);
  await page.evaluate(() => window.ninemoons.back());
  return t.until(page, `home marking day ${day}`, (nodes) => t.has('MainScreen')(nodes) && marked(nodes, day));
}

// True once the service worker controls the page (within 5 s of its being ready).
function controlled(page) {
  return page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    return !!navigator.serviceWorker.controller || (await new Promise((r) => {
      navigator.serviceWorker.addEventListener('controllerchange', () => r(true));
      setTimeout(() => r(false), 5000);
    }));
  });
}

async function withSite(fn) {
  const work = t.tempDir('nm-web-');
  const service = await t.startService(serviceProgram, site, path.join(work, 'service'));
  try {
    return await fn(service, work);
  } finally {
    await service.stop();
    // Chromium's helpers may still be writing to the profile a moment after it exits.
    fs.rmSync(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
}

// The settings' backup screen, through the drawer.
async function openBackup(page) {
  let home = await t.until(page, 'home', t.has('MainScreen'));
  await t.tap(page, t.find(home, (n) => n.name === 'menuLeft', 'menu button'));
  await page.waitForTimeout(600);  // the drawer slides in
  const drawer = await t.until(page, 'the drawer', (nodes) => nodes.some((n) => n.image === 'img/menu/btSt.png'));
  await t.tap(page, t.find(drawer, (n) => n.image === 'img/menu/btSt.png', 'settings item'));
  const settings = await t.until(page, 'the settings', t.has('SettingLayer'));
  await t.tap(page, t.find(settings, (n) => n.tag === 18, 'backup item'));
  return t.until(page, 'the backup screen', t.has('SaveData'));
}

// The settings, through the drawer, scrolled until the row tagged `tag`
// stands clear of the title bar and the bottom edge; gives that row.
async function settingsRow(page, tag) {
  const home = await t.until(page, 'home', t.has('MainScreen'));
  await t.tap(page, t.find(home, (n) => n.name === 'menuLeft', 'menu button'));
  await page.waitForTimeout(600);  // the drawer slides in
  const drawer = await t.until(page, 'the drawer', (nodes) => nodes.some((n) => n.image === 'img/menu/btSt.png'));
  await t.tap(page, t.find(drawer, (n) => n.image === 'img/menu/btSt.png', 'settings item'));
  const visibleH = t.PHONE.height * 960 / t.PHONE.width;
  for (let i = 0; i < 8; i++) {
    const nodes = await t.until(page, 'the settings', t.has('SettingLayer'));
    const row = t.find(nodes, (n) => n.tag === tag && n.class !== 'Label', `settings row ${tag}`);
    const y = row.y + row.h / 2;
    if (y > 200 && y < visibleH - 400) return row;
    await page.evaluate(() => window.ninemoons.drag(480, 500, 480, 1300));
    await page.waitForTimeout(800);  // the list settles
  }
  throw new Error(`settings row ${tag} never came into view`);
}

async function account(page, nodes) {
  await t.tap(page, t.find(nodes, (n) => n.name === 'email', 'e-mail box'));
  await page.evaluate(() => window.ninemoons.type('lan@example.com'));
  await page.evaluate(() => window.ninemoons.key('enter'));
  await t.tap(page, t.find(nodes, (n) => n.name === 'password', 'password box'));
  await page.evaluate(() => window.ninemoons.type('secret7'));
  await page.evaluate(() => window.ninemoons.key('enter'));
}

// The backup button, for an account this browser has not signed in with: she
// agrees that the backup may make one and types the password again, where
// Enter backs up.
async function backUpAsNewAccount(page, nodes) {
  await t.tap(page, t.find(nodes, (n) => n.name === 'backup', 'backup button'));
  await t.until(page, 'the new-account question', (n) => n.some((x) => /A new account\?/.test(x.text || '')));
  await page.evaluate(() => window.ninemoons.key('enter'));
  await t.until(page, 'the second password box', (n) => n.some((x) => x.name === 'passwordAgain'));
  await page.evaluate(() => window.ninemoons.type('secret7'));
  await page.evaluate(() => window.ninemoons.key('enter'));
}

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}
// A raw request line, so that nothing normalises the path on the way.
function rawGet(port, target) {
  return new Promise((resolve, reject) => {
    const net = require('net');
    const s = net.connect(port, '127.0.0.1', () => s.write(`GET ${target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`));
    let text = '';
    s.on('data', (d) => { text += d.toString('latin1'); });
    s.on('end', () => resolve(+(/^HTTP\/1\.1 (\d+)/.exec(text) || [0, 0])[1]));
    s.on('error', reject);
  });
}

// A note with everything a CSV must quote, and Vietnamese letters.
const MIDWIFE_NOTE = 'Đau lưng, "nhẹ"\nvà mệt mỏi';

const tests = {
  'the notes for the midwife download from settings as a CSV that reads back and a PDF holding the note, the PDF only once online': () => withSite(async (service, work) => {
    const b = await t.startBrowser(path.join(work, 'profile'));
    try {
      await symptomsBox(b.page, service.url, 15);
      await b.page.evaluate((text) => window.ninemoons.type(text), MIDWIFE_NOTE);
      await t.tapAt(b.page, 720, 1141);  // save
      await t.until(b.page, 'the symptom shown', (nodes) =>
        nodes.some((n) => n.name === 'value.symptoms' && /^Đau lưng/.test(n.text || '')));
      await b.page.evaluate(() => window.ninemoons.back());

      assert(await controlled(b.page), 'the service worker controls the page');
      const downloads = [];
      b.page.on('download', (d) => downloads.push(d));
      const row = await settingsRow(b.page, 21);
      // Offline, the report module cannot be fetched: the CSV still comes,
      // and the app says the PDF did not.
      await b.context.setOffline(true);
      await t.tap(b.page, row);
      const first = await t.until(b.page, 'the downloaded message', (nodes) =>
        nodes.some((n) => /^Downloaded for your midwife/.test(n.text || '')));
      await t.tap(b.page, t.find(first, (n) => n.name === 'messagebox.ok', 'OK button'));
      await t.until(b.page, 'the PDF failure', (nodes) => nodes.some((n) => /PDF report could not be made/.test(n.text || '')));
      await t.tap(b.page, t.find(await t.dump(b.page), (n) => n.name === 'messagebox.ok', 'OK button'));
      assert.deepStrictEqual(downloads.map((d) => d.suggestedFilename().replace(/.*\./, '')), ['csv']);
      downloads.length = 0;
      // Online again, the next export fetches the module and brings both.
      await b.context.setOffline(false);
      await t.tap(b.page, row);
      const told = await t.until(b.page, 'the downloaded message', (nodes) =>
        nodes.some((n) => /^Downloaded for your midwife/.test(n.text || '')));
      const deadline = Date.now() + 30000;  // the first PDF fetches the report module
      while (downloads.length < 2 && Date.now() < deadline) await b.page.waitForTimeout(100);
      const byName = Object.fromEntries(downloads.map((d) => [d.suggestedFilename(), d]));
      const names = Object.keys(byName).sort();
      assert.strictEqual(names.length, 2, `downloads: ${names}`);
      assert.match(names[0], /^ninemoons-\d{4}-\d{2}-\d{2}\.csv$/);
      assert.strictEqual(names[1], names[0].replace(/csv$/, 'pdf'));
      await b.page.screenshot({ path: path.join(process.env.NM_WEB_SHOTS || work, 'export.png') });
      const message = told.map((n) => n.text || '').join('\n');
      for (const name of names) assert(message.includes(name), `the message names ${name}: ${message}`);

      const csvFile = path.join(process.env.NM_WEB_SHOTS || work, names[0]);
      const pdfFile = path.join(process.env.NM_WEB_SHOTS || work, names[1]);
      await byName[names[0]].saveAs(csvFile);
      await byName[names[1]].saveAs(pdfFile);
      // As a spreadsheet reads it: Python's csv module.
      const rows = JSON.parse(execFileSync('python3', ['-c',
        'import csv, json, sys\nwith open(sys.argv[1], newline="", encoding="utf-8") as f: print(json.dumps(list(csv.reader(f))))',
        csvFile]).toString());
      assert.deepStrictEqual(rows[0].slice(0, 3), ['Date', 'Intercourse', 'Symptoms'], `header ${rows[0]}`);
      assert.strictEqual(rows.length, 2, `rows ${JSON.stringify(rows)}`);
      assert.match(rows[1][0], /^\d{4}-\d{2}-15$/);
      assert.strictEqual(rows[1][2], MIDWIFE_NOTE);

      const pdf = fs.readFileSync(pdfFile);
      assert.strictEqual(pdf.subarray(0, 5).toString('latin1'), '%PDF-');
      const text = execFileSync('pdftotext', ['-enc', 'UTF-8', pdfFile, '-']).toString().replace(/\s+/g, ' ');
      assert(text.includes(MIDWIFE_NOTE.replace(/\s+/g, ' ')), `the PDF's text: ${text.slice(0, 800)}`);
      // The service worker kept the module it was not told to keep at install.
      const kept = await b.page.evaluate(async () => {
        const urls = [];
        for (const name of await caches.keys()) urls.push(...(await (await caches.open(name)).keys()).map((r) => r.url));
        return urls.filter((u) => /ninemoons-report\./.test(u)).map((u) => u.replace(/.*\./, '')).sort();
      });
      assert.deepStrictEqual(kept, ['js', 'wasm']);
      // The page's store keeps the CSV alone; the report's text form was
      // only on its way to the module.
      const stored = await b.page.evaluate(() => Module.FS.readdir('/data/exports').filter((n) => n[0] !== '.'));
      assert.deepStrictEqual(stored, [names[0]]);
    } finally { await b.close(); }
  }),

  'a first run goes from the setup to home with the countdown': () => withSite(async (service, work) => {
    const b = await t.startBrowser(path.join(work, 'profile'));
    try {
      await t.open(b.page, service.url);
      const home = await firstRun(b.page);
      assert(home.some((n) => n.name === 'today'), 'home shows today');
      // The confirm tap played the tap sound through Web Audio.
      assert.match(await b.page.evaluate(() => window.ninemoons.played()), /touch\.mp3/);
      await b.page.waitForFunction(() => Module.nmSound && Object.values(Module.nmSound.buffers).some((x) => x instanceof AudioBuffer));
      // The canvas fills the phone's screen at its pixel ratio.
      const size = await b.page.evaluate(() => [canvas.width, canvas.height]);
      assert.deepStrictEqual(size.map((v) => Math.abs(v - 1080) < 3 || Math.abs(v - 2337) < 4), [true, true],
        `canvas is ${size}`);
      await b.page.screenshot({ path: path.join(process.env.NM_WEB_SHOTS || work, 'home.png') });
    } finally { await b.close(); }
  }),

  'the screens are dark while the system prefers it and follow it when it changes': () => withSite(async (service, work) => {
    const b = await t.startBrowser(path.join(work, 'profile'));
    const shade = () => b.page.evaluate(() => window.ninemoons.shade());
    try {
      await b.page.emulateMedia({ colorScheme: 'dark' });
      await t.open(b.page, service.url);
      await t.until(b.page, 'the first-run setup', t.has('GameStart'));
      assert.strictEqual(await shade(), 'dark', 'the first screen is dark under a dark system');
      await firstRun(b.page);
      assert.strictEqual(await shade(), 'dark', 'home is dark too');
      await b.page.screenshot({ path: path.join(process.env.NM_WEB_SHOTS || work, 'home-dark.png') });
      // The system turns light while home runs: home is built again, light.
      await b.page.emulateMedia({ colorScheme: 'light' });
      const end = Date.now() + 10000;
      while ((await shade()) !== 'light' && Date.now() < end) await b.page.waitForTimeout(100);
      assert.strictEqual(await shade(), 'light', 'the change event reached the app');
      await t.until(b.page, 'home, light', t.has('MainScreen'));
      await b.page.screenshot({ path: path.join(process.env.NM_WEB_SHOTS || work, 'home-light-after-dark.png') });
    } finally { await b.close(); }
  }),

  'a real touch on the canvas taps what is under the finger': () => withSite(async (service, work) => {
    const b = await t.startBrowser(path.join(work, 'profile'));
    try {
      await t.open(b.page, service.url);
      const setup = await t.until(b.page, 'the setup', t.has('GameStart'));
      const confirm = t.find(setup, (n) => n.name === 'confirm', 'confirm button');
      // Design units (origin bottom left, 960 wide) to CSS pixels.
      const [dx, dy] = t.centre(confirm);
      const scale = t.PHONE.width / 960;
      const visibleH = t.PHONE.height / scale;
      const p = { x: dx * scale, y: (visibleH - dy) * scale };
      await b.page.nmCdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [p] });
      await b.page.nmCdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await t.until(b.page, 'home after a touch', t.has('MainScreen'));
    } finally { await b.close(); }
  }),

  'the phone keyboard types into the focused box, composed Vietnamese letters whole, and back is the back key': () => withSite(async (service, work) => {
    const b = await t.startBrowser(path.join(work, 'profile'));
    try {
      await symptomsBox(b.page, service.url, 15);
      await b.page.waitForFunction(() => document.activeElement && document.activeElement.id === 'keys');
      // As a phone's keyboard sends it: a word typed, then a letter composed
      // in steps and committed, then one deleted.
      const cdp = b.page.nmCdp;
      await cdp.send('Input.insertText', { text: 'Chị ' });
      for (const step of ['e', 'ê', 'ệ']) await cdp.send('Input.imeSetComposition', { text: step, selectionStart: 1, selectionEnd: 1 });
      await cdp.send('Input.insertText', { text: 'ệ' });
      await cdp.send('Input.insertText', { text: 't' });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Backspace', code: 'Backspace', windowsVirtualKeyCode: 8 });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Backspace', code: 'Backspace', windowsVirtualKeyCode: 8 });
      await cdp.send('Input.insertText', { text: 'n mệt' });
      await t.until(b.page, 'the typed text in the box', (nodes) =>
        nodes.some((n) => n.class === 'EditBox' && n.text === 'Chị ện mệt'));
      // The browser's back gesture closes the dialog, then leaves the notes.
      await b.page.evaluate(() => history.back());
      await t.until(b.page, 'the dialog closed', (nodes) => !nodes.some((n) => n.class === 'EditBox'));
      await b.page.evaluate(() => history.back());
      await t.until(b.page, 'home again', t.has('MainScreen'));
      // Turned sideways, the canvas follows and the app letterboxes itself.
      await b.page.setViewportSize({ width: 844, height: 390 });
      await b.page.nmCdp.send('Emulation.setDeviceMetricsOverride', {
        width: 844, height: 390, deviceScaleFactor: t.PHONE.scale, mobile: true });
      await b.page.waitForFunction((w) => Math.abs(canvas.width - w) < 4, Math.round(844 * t.PHONE.scale));
      await t.until(b.page, 'home, sideways', t.has('MainScreen'));
    } finally { await b.close(); }
  }),

  'a saved note is there after a reload and after the browser is killed a second later': () => withSite(async (service, work) => {
    const profile = path.join(work, 'profile');
    let b = await t.startBrowser(profile);
    try {
      await t.open(b.page, service.url);
      await firstRun(b.page);
      await noteOn(b.page, 15);
      await b.page.reload();
      await b.page.evaluate(() => window.ninemoons.ready);
      await t.until(b.page, 'day 15 marked after a reload', (n) => marked(n, 15));
      await noteOn(b.page, 16);
      await b.page.waitForTimeout(1000);
      await b.kill();
      b = await t.startBrowser(profile);
      await t.open(b.page, service.url);
      await t.until(b.page, 'days 15 and 16 marked after the kill', (n) => marked(n, 15) && marked(n, 16));
    } finally { await b.close(); }
  }),

  'a second visit starts offline, and backup then says it cannot connect': () => withSite(async (service, work) => {
    const b = await t.startBrowser(path.join(work, 'profile'));
    try {
      await t.open(b.page, service.url);
      await firstRun(b.page);
      assert(await controlled(b.page), 'the service worker controls the page');
      await b.context.setOffline(true);
      await b.page.reload();
      await b.page.evaluate(() => window.ninemoons.ready);
      await t.until(b.page, 'home, offline', t.has('MainScreen'));
      // The emulated network is off for the new document too (Playwright
      // sends it again only on a change).
      await b.context.setOffline(false);
      await b.context.setOffline(true);
      assert.strictEqual(await b.page.evaluate(() => navigator.onLine), false, 'the page knows it is offline');
      const backup = await openBackup(b.page);
      await account(b.page, backup);
      await t.tap(b.page, t.find(backup, (n) => n.name === 'backup', 'backup button'));
      await t.until(b.page, 'the no-connection message', (nodes) =>
        nodes.some((n) => /No internet connection|check your connection/.test(n.text || '')));
    } finally { await b.close(); }
  }),

  'a backup to the serving service restores every note in a new browser profile': () => withSite(async (service, work) => {
    let b = await t.startBrowser(path.join(work, 'one'));
    let backedUp;
    try {
      await t.open(b.page, service.url);
      // Dates unlike the new profile's own, so that their return shows.
      backedUp = pregnancy(await firstRun(b.page, { otherMonth: true }));
      await noteOn(b.page, 15);
      await noteOn(b.page, 16);
      const backup = await openBackup(b.page);
      await account(b.page, backup);
      await backUpAsNewAccount(b.page, backup);
      await t.until(b.page, 'the backup done', (n) => n.some((x) => /Backup complete/.test(x.text || '')), 30000);
    } finally { await b.close(); }
    b = await t.startBrowser(path.join(work, 'two'));
    try {
      await t.open(b.page, service.url);
      const own = pregnancy(await firstRun(b.page));
      assert.notDeepStrictEqual(own, backedUp, 'the new profile starts with dates of its own');
      const backup = await openBackup(b.page);
      await account(b.page, backup);
      await t.tap(b.page, t.find(backup, (n) => n.name === 'restore', 'restore button'));
      await t.until(b.page, 'the restore done', (n) => n.some((x) => /Restore finished/.test(x.text || '')), 30000);
      for (let i = 0; i < 3; i++) await b.page.evaluate(() => window.ninemoons.back());
      const home = await t.until(b.page, 'home marking the restored days', (n) => marked(n, 15) && marked(n, 16));
      assert.deepStrictEqual(pregnancy(home), backedUp, 'the pregnancy dates came back');
      // They are the profile's own now: the next start goes to home, not to
      // the setup.
      await b.page.reload();
      await b.page.evaluate(() => window.ninemoons.ready);
      const again = await t.until(b.page, 'home after a reload', (n) => t.has('MainScreen')(n) && t.has('Label')(n) &&
        n.some((x) => x.name === 'countdown'));
      assert(!again.some((n) => n.class === 'GameStart'), 'no setup after the restore');
      assert.deepStrictEqual(pregnancy(again), backedUp, 'the restored dates after a reload');
    } finally { await b.close(); }
  }),

  'leaving the backup screen while its request is on the way aborts the fetch': () => withSite(async (service, work) => {
    const b = await t.startBrowser(path.join(work, 'profile'));
    try {
      await t.open(b.page, service.url);
      await firstRun(b.page);
      const backup = await openBackup(b.page);
      await account(b.page, backup);
      // The service's answer never comes: the request is held on the way.
      const held = [];
      await b.page.route('**/*', (route) => (route.request().method() === 'POST' ? held.push(route) : route.continue()));
      const failed = new Promise((resolve) => b.page.on('requestfailed', (r) => resolve(r.failure().errorText)));
      await backUpAsNewAccount(b.page, backup);
      await b.page.waitForFunction(() => Module.nmFetchAborts && Object.keys(Module.nmFetchAborts).length > 0);
      assert(held.length > 0, 'the backup request reached the network');
      await b.page.evaluate(() => window.ninemoons.back());
      assert.match(await failed, /ABORTED/i);
      await b.page.waitForFunction(() => Object.keys(Module.nmFetchAborts).length === 0);
      // Nothing of the left screen answers later.
      await b.page.waitForTimeout(500);
      const after = await t.dump(b.page);
      assert(!after.some((n) => n.class === 'SaveData'), 'the backup screen was left');
      assert(!after.some((n) => /^messagebox/.test(n.name)), 'no message from the dropped request');
    } finally { await b.close(); }
  }),

  'the manifest is installable and the service worker keeps the site': () => withSite(async (service) => {
    const m = JSON.parse((await get(service.url + 'manifest.webmanifest')).body.toString());
    assert.strictEqual(m.name, 'Nine Moons');
    assert.strictEqual(m.display, 'standalone');
    assert.ok(m.start_url);
    for (const size of ['192x192', '512x512']) {
      const icon = m.icons.find((i) => i.sizes === size && /maskable/.test(i.purpose));
      assert(icon, `a maskable ${size} icon`);
      const png = await get(new URL(icon.src, service.url).href);
      assert.strictEqual(png.status, 200);
      assert.strictEqual(png.body.readUInt32BE(16), +size.split('x')[0], `${icon.src} is ${size}`);
    }
    const sw = (await get(service.url + 'sw.js')).body.toString();
    const listed = JSON.parse(/var FILES = (\[.*\]);/.exec(sw)[1]);
    // The report module is fetched when a PDF is asked for, not at install.
    assert(!listed.some((f) => /ninemoons-report/.test(f)), `precached: ${listed}`);
    for (const f of listed) assert.strictEqual((await get(new URL(f, service.url).href)).status, 200, f);
  }),

  'the site cannot be escaped and every answer carries its headers': () => withSite(async (service) => {
    const port = +new URL(service.url).port;
    for (const target of ['/../../etc/passwd', '/%2e%2e/%2e%2e/etc/passwd', '/%2E%2E%2Fetc%2Fpasswd',
      '//etc/passwd', '/.%2e/etc/passwd', '/%252e%252e/etc/passwd', '/..%5c..%5cetc%5cpasswd',
      '/index.html%00.png', '/.hidden', 'http://127.0.0.1/../etc/passwd']) {
      const status = await rawGet(port, target);
      assert(status === 404 || status === 400, `${target} answered ${status}`);
    }
    const page = await get(service.url, { 'Accept-Encoding': 'gzip, br' });
    assert.strictEqual(page.status, 200);
    assert.strictEqual(page.headers['cross-origin-opener-policy'], 'same-origin');
    assert.strictEqual(page.headers['cross-origin-embedder-policy'], 'require-corp');
    assert.match(page.headers['content-security-policy'], /default-src 'self'/);
    assert.strictEqual(page.headers['x-content-type-options'], 'nosniff');
    assert.match(page.headers['content-type'], /^text\/html/);
    assert.strictEqual(page.headers['cache-control'], 'no-cache');
    const wasmName = /ninemoons\.[0-9a-f]+\.wasm/.exec(fs.readdirSync(site).join(' '))[0];
    const wasm = await get(service.url + wasmName, { 'Accept-Encoding': 'br' });
    assert.strictEqual(wasm.headers['content-type'], 'application/wasm');
    assert.strictEqual(wasm.headers['content-encoding'], 'br');
    assert.match(wasm.headers['cache-control'], /immutable/);
    const plain = await get(service.url + wasmName);
    assert.strictEqual(plain.headers['content-encoding'], undefined);
    assert.strictEqual(plain.body.readUInt32LE(0), 0x6d736100, 'a wasm module');
    const again = await get(service.url, { 'If-None-Match': page.headers.etag, 'Accept-Encoding': 'gzip, br' });
    assert.strictEqual(again.status, 304);
    const missing = await get(service.url + 'nothing.js');
    assert.strictEqual(missing.status, 404);
    assert.strictEqual(missing.headers['cross-origin-embedder-policy'], 'require-corp');
    // The service's own endpoints are where they were.
    const post = await new Promise((resolve, reject) => {
      const r = http.request(service.url + 'UserLogin.ashx', { method: 'GET' }, (res) => resolve(res.statusCode));
      r.on('error', reject);
      r.end();
    });
    assert.strictEqual(post, 405);
  }),
};

(async () => {
  const names = Object.keys(tests).filter((n) => only.length === 0 || only.some((o) => n.includes(o)));
  for (const name of names) {
    const started = Date.now();
    try {
      await tests[name]();
      console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (e) {
      console.log(`FAIL ${name}\n${e.stack || e}`);
      process.exit(1);
    }
  }
})();
