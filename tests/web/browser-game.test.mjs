// The browser game in headless Chromium (Debian's), driven by Playwright as a player would: the
// real pelluvia-server serves the build on loopback; clicks and keys go through the page to SDL,
// Japanese is typed through the input method's path. It checks a first launch, a feed, a water
// change and a rename in Japanese, the pictures on the canvas, the same creature after a reload,
// after a browser restart, a second tab turned away, and reminders: shown by the page, handed to
// the server for Web Push in the contract's shape, and a pushed one shown by the service worker.
//
// usage: node browser-game.test.mjs --server PELLUVIA_SERVER --web BUILD_WEB_DIR/web [--chromium PATH]
// Exit 77 (skipped) when the web build is absent, unless PELLUVIA_WEB_TESTS=required (as
// scripts/test.sh sets it): then that is a failure.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const argv = process.argv.slice(2);
const opt = (name) => {
  const i = argv.indexOf(name);
  return i >= 0 ? argv[i + 1] : undefined;
};
const serverBinary = opt('--server');
const webDir = opt('--web');
if (!webDir || !existsSync(join(webDir, 'index.html'))) {
  console.log(`no browser build in ${webDir} (scripts/build-web.sh makes it)`);
  if (process.env.PELLUVIA_WEB_TESTS === 'required') process.exit(1);
  console.log('skipped');
  process.exit(77);
}
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch (e) {
  console.error('FAILED playwright-core is missing: scripts/install-deps.sh installs it (npm ci in tests/web)');
  process.exit(1);
}
const chromiumPath = opt('--chromium') || process.env.CHROMIUM ||
  ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find((p) => existsSync(p));
if (!chromiumPath) throw new Error('no Chromium: install the Debian package chromium (scripts/install-deps.sh)');

const work = mkdtempSync(join(tmpdir(), 'pelluvia-browser-'));
let server;
const contexts = [];
let step = 'start';
const log = (...words) => console.log(`[${((Date.now() - t0) / 1000).toFixed(1)} s] ${words.join(' ')}`);
const t0 = Date.now();
function check(ok, what) {
  if (!ok) throw new Error(`${step}: ${what}`);
}

// Port 0: the server takes a port of the kernel's and says which. A port found free beforehand and
// let go could be taken by another test's server before this one binds it.
async function startServer() {
  server = spawn(serverBinary, ['--listen', '127.0.0.1:0', '--db', join(work, 'server.sqlite'), '--web', webDir,
    '--no-access-log'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((resolve, reject) => {
    let said = '';
    const giveUp = setTimeout(() => reject(new Error('pelluvia-server did not say its port')), 90000);
    server.stdout.setEncoding('utf8');
    // Read on to the end: a full pipe would stop the server at its next log line.
    server.stdout.on('data', (chunk) => {
      if (said === null) return;
      said += chunk;
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(said);
      if (!m) return;
      said = null;
      clearTimeout(giveUp);
      resolve(Number(m[1]));
    });
    server.on('exit', (code) => {
      clearTimeout(giveUp);
      reject(new Error(`pelluvia-server ended (${code}) before it listened`));
    });
  });
  const root = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; i++) {
    try {
      if ((await fetch(`${root}/health`)).ok) return root;
    } catch (e) { /* not up yet */ }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('pelluvia-server did not start');
}

// The flags this machine's Chromium needs (no background networking: the network is closed).
async function openBrowser(profile, options = {}) {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args: ['--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--autoplay-policy=no-user-gesture-required'],
    viewport: { width: 405, height: 720 },
    deviceScaleFactor: 2,
    ...options,
  });
  contexts.push(context);
  return context;
}

async function openGame(context, url) {
  const page = context.pages()[0] || await context.newPage();
  page.on('pageerror', (e) => console.log('page error:', e.message));
  page.on('console', (m) => { if (m.type() === 'error') console.log('console error:', m.text()); });
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.firstFrameMs, null, { timeout: 60000 });
  log('first frame', (await page.evaluate(() => Module.firstFrameMs)).toFixed(0), 'ms after navigation');
  return page;
}

const dump = (page) => page.evaluate(() => Module.dump());
// Evaluates `fn` in the page (awaiting what it returns) until it answers true.
async function until(page, fn, arg, what, timeout = 20000) {
  const giveUp = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(fn, arg).catch(() => false)) return;
    if (Date.now() > giveUp) throw new Error(`${step}: ${what} (not within ${timeout / 1000} s)`);
    await new Promise((r) => setTimeout(r, 100));
  }
}
const dialogsOpen = (page) => page.evaluate(() => Module.dump().dialogs.length);

// Two of the page's animation frames: the game draws in them, so a button seen before and after
// has had a frame to move in (a slow machine may draw only a few a second).
const frames = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

// Clicks the middle of a button of the game, found where the game draws it.
// A button still moving (the menu's rows slide in) is clicked where it comes to rest: on a slow
// machine a click at where it was may miss it. With `effect` (evaluated in the page), a click that
// had none within a few seconds is made again, where the button is then.
async function press(page, name, effect, what, arg = null) {
  for (let attempt = 1; ; attempt++) {
    await until(page, (n) => !!Module.rectOf(n), name, `a button "${name}" on screen`);
    let r = await page.evaluate((n) => Module.rectOf(n), name);
    for (let i = 0, still = 0; i < 60 && still < 2; i++) {
      await frames(page);
      await new Promise((done) => setTimeout(done, 50));
      const now = await page.evaluate((n) => Module.rectOf(n), name);
      if (!now) continue;
      still = now.x === r.x && now.y === r.y && now.w === r.w && now.h === r.h ? still + 1 : 0;
      r = now;
    }
    await page.mouse.click(r.x + r.w / 2, r.y + r.h / 2);
    if (!effect) return;
    try {
      await until(page, effect, arg, what, 8000);
      return;
    } catch (e) {
      if (attempt === 3) {
        const d = await dump(page);
        throw new Error(`${e.message} after ${attempt} clicks on "${name}" at ${JSON.stringify(r)}: ` +
          `scene ${d.scene}, dialogs ${JSON.stringify(d.dialogs)}, texts ${JSON.stringify(Object.keys(d.texts))}`);
      }
      log(`press: "${name}" had no effect (${what}); again`);
    }
  }
}

// Enter on the canvas: the player's key answers the top dialog.
async function answer(page) {
  const before = await page.evaluate(() => JSON.stringify(Module.dump().dialogs));
  check(before !== '[]', 'a dialog to answer');
  await page.locator('#canvas').focus();
  await page.keyboard.press('Enter');
  // Closed, or followed by the next one.
  await until(page, (b) => JSON.stringify(Module.dump().dialogs) !== b, before, 'the dialog answered');
}

// Mean colour and spread of canvas regions in the page's picture, as the player sees it (the
// browser decodes the screenshot).
async function regions(page, boxes) {
  const png = (await page.screenshot()).toString('base64');
  return page.evaluate(async ({ png, boxes }) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const k = bitmap.width / innerWidth;
    return boxes.map(([x, y, w, h]) => {
      const d = g.getImageData(Math.round(x * k), Math.round(y * k), Math.round(w * k), Math.round(h * k)).data;
      const n = d.length / 4;
      const mean = [0, 1, 2].map((i) => { let s = 0; for (let p = i; p < d.length; p += 4) s += d[p]; return s / n; });
      let spread = 0;
      for (let p = 0; p < d.length; p += 4) spread += Math.abs(d[p] - mean[0]) + Math.abs(d[p + 1] - mean[1]) + Math.abs(d[p + 2] - mean[2]);
      return { mean, spread: spread / n };
    });
  }, { png, boxes });
}

// The page going to the background and back, as the browser tells it (headless Chromium never
// hides a tab by itself): the same event SDL and the page listen to.
async function setHidden(page, hidden) {
  await page.evaluate((hidden) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// The canvas as shown, against the same frame drawn and presented whole at once (the software
// renderer sends only what changed): the pixels that differ, and the first of them.
const piecesAgainstWhole = (page) => page.evaluate(() => {
  const c = document.getElementById('canvas');
  const g = c.getContext('2d');
  const pieces = g.getImageData(0, 0, c.width, c.height).data;
  Module._pelluvia_redraw_whole();
  const whole = g.getImageData(0, 0, c.width, c.height).data;
  let differ = 0;
  let first = null;
  for (let i = 0; i < whole.length; i += 4) {
    if (pieces[i] === whole[i] && pieces[i + 1] === whole[i + 1] && pieces[i + 2] === whole[i + 2] && pieces[i + 3] === whole[i + 3]) continue;
    if (!differ++) first = { x: (i / 4) % c.width, y: Math.floor(i / 4 / c.width), pieces: [...pieces.slice(i, i + 4)], whole: [...whole.slice(i, i + 4)] };
  }
  return { differ, first, opaque: whole.every((v, i) => i % 4 !== 3 || v === 255) };
});

async function main() {
  const root = await startServer();
  const play = `${root}/play/`;
  const profile = join(work, 'profile');

  step = 'first launch';
  let context = await openBrowser(profile, { locale: 'ja-JP' });
  const fontRequests = [];
  context.on('request', (r) => { if (r.url().includes('/fonts/')) fontRequests.push(r.url()); });
  let page = await openGame(context, `${play}?lang=ja`);
  await until(page, () => Module.gameEvents.some((e) => e.event === 'dialog'), null, 'the first-launch dialog');
  const [water, plate, sand] = await regions(page, [[30, 520, 100, 50], [20, 15, 365, 60], [0, 690, 405, 25]]);
  check(water.mean[2] > water.mean[0] + 15, `the tank looks like water (mean ${water.mean.map(Math.round)})`);
  check(plate.spread > 20, `the status plate has text on it (spread ${plate.spread.toFixed(1)})`);
  check(sand.mean[0] > water.mean[0], 'the sand is lighter than the water');
  const firstLaunchTitles = [];
  while (await dialogsOpen(page)) {
    firstLaunchTitles.push(...(await dump(page)).dialogs.map((d) => d.title));
    await answer(page);
  }
  // The WebGL canvas follows the screen's pixel ratio when it changes with the page's size
  // unchanged (the window moved to another screen), which the browser does not tell as a resize.
  const canvasSize = () => page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  const glMetrics = await context.newCDPSession(page);
  check(String(await canvasSize()) === '810,1440', `the WebGL canvas at the screen's pixels (${await canvasSize()})`);
  await glMetrics.send('Emulation.setDeviceMetricsOverride', { width: 405, height: 720, deviceScaleFactor: 1, mobile: false });
  await until(page, () => document.getElementById('canvas').width === 405 && document.getElementById('canvas').height === 720,
    null, 'the WebGL canvas at a device scale of 1').catch(async (e) => { throw new Error(`${e.message}: ${await canvasSize()}`); });
  await glMetrics.send('Emulation.setDeviceMetricsOverride', { width: 405, height: 720, deviceScaleFactor: 2, mobile: false });
  await until(page, () => document.getElementById('canvas').width === 810, null, 'the WebGL canvas at a device scale of 2 again');
  const born = await dump(page);
  check(born.prefs.firstSaveDate, 'the first launch saved its date');
  check(born.texts.day === '1日目', `day 1 in Japanese (${born.texts.day})`);
  log('first launch: creature of', born.prefs.firstSaveDate, 'named', born.texts.name);

  step = 'feed';
  const foodBefore = born.texts.food;
  await press(page, 'food', () => Module.dump().pellets > 0, 'pellets in the tank');
  await until(page, (before) => Module.dump().texts.food !== before, foodBefore, 'the food value rising', 60000)
    .catch(async (e) => { const d = await dump(page); throw new Error(`${e.message}: food ${d.texts.food}, ${d.pellets} pellets, creature ${JSON.stringify(d.creature)}`); });
  log('feed: food', foodBefore, '->', (await dump(page)).texts.food);

  step = 'water change';
  const changedBefore = (await dump(page)).prefs.lastWaterChangeDate;
  await press(page, 'water');
  await until(page, () => Module.dump().dialogs.length > 0, null, 'the water change finishing with a dialog', 30000);
  await answer(page);
  const changed = await dump(page);
  check(changed.prefs.lastWaterChangeDate && changed.prefs.lastWaterChangeDate !== changedBefore, 'the change was saved');
  check(changed.texts.water === '100%', `clean water (${changed.texts.water})`);

  step = 'rename in Japanese';
  const [labelBefore] = await regions(page, [[0, 0, 405, 720]]);
  // Open: texts on screen that were not there (the creature's own label is called "name" too).
  const textsBefore = Object.keys((await dump(page)).texts);
  await press(page, 'menu', (before) => Object.keys(Module.dump().texts).some((k) => !before.includes(k)), 'the menu open',
    textsBefore);
  await press(page, 'name', () => !!Module.rectOf('ok'), 'the name panel open');
  await until(page, () => document.activeElement && document.activeElement.id === 'ime', null, 'the input method box taking the keyboard');
  for (let i = 0; i < 70; i++) await page.keyboard.press('Backspace');  // the name that is there
  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.imeSetComposition', { text: 'くらげ', selectionStart: 3, selectionEnd: 3 });
  await cdp.send('Input.insertText', { text: 'クラゲ太郎' });
  await press(page, 'ok');
  await until(page, () => Module.dump().prefs.playerName === 'クラゲ太郎', null, 'the new name saved');
  await until(page, () => Module.dump().texts.name === 'クラゲ太郎', null, 'the new name on screen');
  // 太 and 郎 are not among the game's own texts: the full face was fetched to draw them.
  check(fontRequests.some((u) => u.endsWith('/fonts/NotoSansCJK-Regular.otf')), 'the full CJK face fetched for the name');
  await page.waitForTimeout(500);
  const [labelAfter] = await regions(page, [[0, 0, 405, 720]]);
  check(Math.abs(labelAfter.spread - labelBefore.spread) > 0.01 || labelAfter.mean.some((v, i) => Math.abs(v - labelBefore.mean[i]) > 0.01),
    'the picture changed with the name');
  log('rename: named', (await dump(page)).texts.name);

  step = 'reload';
  await until(page, () => Module.gameEvents.filter((e) => e.event === 'stored').length > 0 && !Module.storeFlushing, null,
    'the save flushed to IndexedDB');
  await page.reload();
  await page.waitForFunction(() => window.Module && Module.firstFrameMs, null, { timeout: 60000 });
  let again = await dump(page);
  check(again.prefs.firstSaveDate === born.prefs.firstSaveDate, 'the same creature after a reload');
  check(again.prefs.playerName === 'クラゲ太郎', `its name after a reload (${again.prefs.playerName})`);
  check(!again.dialogs.some((d) => firstLaunchTitles.includes(d.title)),
    `no first-launch dialog after a reload (${JSON.stringify(again.dialogs)})`);

  step = 'second tab';
  const other = await context.newPage();
  await other.goto(play + '?lang=ja');
  await other.waitForSelector('#notice:not([hidden])', { timeout: 20000 });
  const told = await other.textContent('#notice');
  check(told.includes('ほかのタブ'), `the second tab says the game is open elsewhere (${told})`);
  check(!(await other.evaluate(() => !!(window.Module && Module.firstFrameMs))), 'the second tab runs no game');
  await other.close();

  step = 'browser restart';
  await until(page, () => !Module.storeFlushing, null, 'no flush running');
  await context.close();
  context = await openBrowser(profile, { locale: 'ja-JP' });
  page = await openGame(context, `${play}?lang=ja`);
  again = await dump(page);
  check(again.prefs.firstSaveDate === born.prefs.firstSaveDate, 'the same creature after a restart');
  check(again.texts.name === 'クラゲ太郎', `its name after a restart (${again.texts.name})`);
  await context.close();

  step = 'software canvas';
  // Only what changed goes to the canvas: after frames sent in pieces the canvas is, pixel for
  // pixel, the frame drawn whole, with dialogs up, swimming, feeding and the menu open.
  context = await openBrowser(join(work, 'profile-software'));
  page = await openGame(context, `${play}?lang=en&renderer=software`);
  // Its canvas has a pixel for each of the surface's, stretched over the whole page.
  const shape = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight };
  });
  check(shape.w * shape.cssH === shape.h * shape.cssW, `the canvas has the page's shape (${JSON.stringify(shape)})`);
  // Drawn at the screen's pixels, not at CSS pixels the browser would enlarge.
  check(shape.w === shape.cssW * 2 && shape.h === shape.cssH * 2, `a canvas pixel for each of the screen's at a device scale of 2 (${JSON.stringify(shape)})`);
  const [swWater, swSand] = await regions(page, [[30, 520, 100, 50], [0, 690, 405, 25]]);
  check(swWater.mean[2] > swWater.mean[0] + 15 && swSand.mean[0] > swWater.mean[0] + 10,
    `the tank fills the page, the sand at its foot (water ${swWater.mean.map(Math.round)}, sand ${swSand.mean.map(Math.round)})`);
  const same = async (what) => {
    const r = await piecesAgainstWhole(page);
    check(r.opaque, `${what}: the canvas is opaque`);
    check(r.differ === 0, `${what}: the canvas drawn in pieces is the frame drawn whole (${r.differ} pixels differ, first ${JSON.stringify(r.first)})`);
  };
  await until(page, () => Module.dump().dialogs.length > 0, null, 'the first-launch dialog');
  await page.waitForTimeout(500);
  await same('a dialog');
  while (await dialogsOpen(page)) await answer(page);
  await page.waitForTimeout(1500);
  await same('swimming');
  await press(page, 'food', () => Module.dump().pellets > 0, 'pellets in the tank');
  await page.waitForTimeout(700);
  await same('feeding');
  // Another screen's pixel ratio (the window moved, the page zoomed) and another page size: the
  // canvas follows, the game is laid out the same in CSS pixels, and a tap still lands.
  const canvasIs = (w, h, what) => until(page, ([w, h]) => {
    const c = document.getElementById('canvas');
    return c.width === w && c.height === h;
  }, [w, h], what);
  const metrics = await context.newCDPSession(page);
  const atScale = (deviceScaleFactor, width = 405, height = 720) =>
    metrics.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor, mobile: false });
  const menuAt2 = await page.evaluate(() => Module.rectOf('menu'));
  await atScale(1);
  await canvasIs(405, 720, 'the canvas at CSS pixels at a device scale of 1');
  await frames(page);
  const menuAt1 = await page.evaluate(() => Module.rectOf('menu'));
  check(['x', 'y', 'w', 'h'].every((k) => Math.abs(menuAt1[k] - menuAt2[k]) <= 1),
    `the menu button at the same place at both scales (${JSON.stringify(menuAt2)} at 2, ${JSON.stringify(menuAt1)} at 1)`);
  await same('at a device scale of 1');
  await atScale(3);
  await canvasIs(810, 1440, 'the canvas at twice the CSS pixels at a device scale of 3 (at most 2)');
  await atScale(2, 480, 720);
  await canvasIs(960, 1440, 'the canvas at the wider page\'s size');
  await frames(page);
  await same('a wider page');
  const menuBefore = Object.keys((await dump(page)).texts);
  await press(page, 'menu', (before) => Object.keys(Module.dump().texts).some((k) => !before.includes(k)), 'the menu open', menuBefore);
  await page.waitForTimeout(1000);
  await same('the menu');
  const puts = await page.evaluate(() => ({ piecePuts: Module.canvasPresent.piecePuts || 0, wholePuts: Module.canvasPresent.wholePuts || 0 }));
  check(puts.piecePuts > 10, `frames sent in pieces (${puts.piecePuts} in pieces, ${puts.wholePuts} whole)`);
  log('software canvas:', puts.piecePuts, 'frames sent in pieces,', puts.wholePuts, 'whole');
  await context.close();

  step = 'reminders';
  // A development build: a hungry creature's reminder comes 30 s after the game goes away.
  const pushes = [];
  context = await openBrowser(join(work, 'profile-reminders'), { permissions: ['notifications'] });
  // No push service is reachable here: the browser's subscription is one the test makes up, the
  // server's key route is answered by the test, and its schedule route records what is sent.
  await context.addInitScript(() => {
    const fake = { endpoint: 'https://push.invalid/send/test', toJSON() { return { endpoint: this.endpoint, keys: { p256dh: 'BPk', auth: 'QUI' } }; } };
    PushManager.prototype.getSubscription = async function () { return window.__subscribed ? fake : null; };
    PushManager.prototype.subscribe = async function () { window.__subscribed = true; return fake; };
  });
  await context.route('**/push/vapid_public_key', (r) => r.fulfill({ json: { key: 'BEl62iUYgUivxIkv69yViEuiBIa-Ib9-SkvMeAtA3LFgDzkrxZJjSgSnfckjBJuBkr3qBUYIHBQFLXYp5Nksh8U' } }));
  await context.route('**/push/schedule', (r) => { pushes.push(JSON.parse(r.request().postData())); r.fulfill({ status: 204 }); });
  page = await openGame(context, `${play}?lang=en&dev=1`);
  while (await dialogsOpen(page)) await answer(page);
  await page.mouse.click(200, 300);  // the player's tap, after which permission may be asked for
  await until(page, () => navigator.serviceWorker.ready.then(() => true), null, 'the service worker');
  await setHidden(page, true);
  await until(page, () => Module.gameEvents.some((e) => e.event === 'notify'), null, 'reminders scheduled');
  await new Promise((r) => setTimeout(r, 500));
  const sent = pushes.filter((p) => p.reminders.length > 0).pop();
  check(sent, 'the schedule sent to the server for Web Push');
  check(sent.subscription.endpoint === 'https://push.invalid/send/test' && sent.subscription.keys.auth, 'with the subscription');
  const hunger = sent.reminders.find((r) => r.kind === 'hunger');
  check(hunger && hunger.at > Date.now() / 1000 && hunger.title === 'Pelluvia' && hunger.text.length > 0,
    `a hunger reminder at a time to come (${JSON.stringify(sent.reminders[0])})`);
  log('push schedule:', sent.reminders.length, 'reminders, first', JSON.stringify(sent.reminders[0]));
  await until(page, () => navigator.serviceWorker.getRegistration().then((g) => g.getNotifications()).then((n) => n.some((x) => x.tag === 'pelluvia-hunger')),
    null, 'the hunger reminder shown by the page while the tab is open', 45000);
  log('reminder shown:', await page.evaluate(() => navigator.serviceWorker.getRegistration().then((g) => g.getNotifications()).then((n) => JSON.stringify(n.map((x) => [x.tag, x.title, x.body, x.timestamp - Date.now()])))));
  // A push as the server sends it: the service worker shows it.
  const worker = context.serviceWorkers()[0] || await context.waitForEvent('serviceworker');
  const swCdp = await context.newCDPSession(page);
  const { registrations } = await new Promise((resolve) => {
    swCdp.on('ServiceWorker.workerRegistrationUpdated', resolve);
    swCdp.send('ServiceWorker.enable');
  });
  const clears = () => page.evaluate(() => Module.gameEvents.filter((v) => v.event === 'notify_clear').length);
  const clearsBefore = await clears();
  await swCdp.send('ServiceWorker.deliverPushMessage', { origin: root, registrationId: registrations[0].registrationId,
    data: JSON.stringify({ title: 'Pelluvia', text: 'Pushed while away', kind: 'water' }) });
  await until(page, () => navigator.serviceWorker.getRegistration().then((g) => g.getNotifications()).then((n) => n.some((x) => x.body === 'Pushed while away' && x.tag === 'pelluvia-water')),
    null, 'the pushed reminder shown by the service worker').catch(async (e) => {
    // What was on screen instead, and whether the game cleared its reminders meanwhile (a clear
    // closes every one of the game's, the pushed one too).
    const shown = await page.evaluate(() => navigator.serviceWorker.getRegistration().then((g) => g.getNotifications())
      .then((n) => JSON.stringify(n.map((x) => [x.tag, x.body])))).catch((why) => String(why));
    const cleared = await clears().then((n) => n - clearsBefore).catch(() => '?');
    throw new Error(`${e.message}: shown ${shown}, ${cleared} clears since the push, ` +
      `${context.serviceWorkers().length} service workers running`);
  });
  check(worker.url().endsWith('/play/sw.js'), 'the service worker is the game\'s');
  await setHidden(page, false);
  await until(page, () => Module.gameEvents.some((e) => e.event === 'notify_clear' && e.frame > 10), null, 'the reminders cleared on coming back');
  await new Promise((r) => setTimeout(r, 500));
  check(pushes.length && pushes[pushes.length - 1].reminders.length === 0, 'the server told the schedule is empty');
  log('all checks passed');
}

let code = 0;
try {
  await main();
} catch (e) {
  console.error(`FAILED ${e.message}`);
  code = 1;
} finally {
  for (const c of contexts) await c.close().catch(() => {});
  if (server) server.kill('SIGTERM');
  rmSync(work, { recursive: true, force: true });
}
process.exit(code);
