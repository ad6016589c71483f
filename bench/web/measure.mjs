// Measures the browser version in headless Chromium (Debian's), served by the real pelluvia-server
// on loopback: the download (raw and as sent compressed), the time from navigation to the first
// frame on a first visit (empty profile) and on a return visit (the browser's cache and the saved
// game), and the CPU of the tab (its renderer and GPU processes) while the creature swims after a
// first launch, with each renderer.
//
// usage: node bench/web/measure.mjs [--runs N] [--seconds S] [--renderers LIST] [--scale K] [BUILD_DIR [BUILD_WEB_DIR]]
//   defaults: 3 runs, 20 s of swimming, accelerated,software, a device scale of 2, build/ and build-web/
// Chromium has no GPU here: WebGL runs on its software rasteriser (SwiftShader), which a player's
// GPU does not pay; the SDL software renderer ("software") shows the canvas with putImageData.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(join(resolve(new URL('.', import.meta.url).pathname), '../../tests/web/'));
const { chromium } = require('playwright-core');

const args = process.argv.slice(2);
const flag = (name, fallback) => {
  const i = args.indexOf(name);
  if (i < 0) return fallback;
  const v = args[i + 1];
  args.splice(i, 2);
  return v;
};
const runs = Number(flag('--runs', 3));
const seconds = Number(flag('--seconds', 20));
const renderers = flag('--renderers', 'accelerated,software').split(',');
const deviceScaleFactor = Number(flag('--scale', 2));  // the screen's pixels per CSS pixel
const build = resolve(args[0] || 'build');
const web = join(resolve(args[1] || 'build-web'), 'web');
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const work = mkdtempSync(join(tmpdir(), 'pelluvia-web-bench-'));
const ticks = 100;  // USER_HZ

function size(path) {
  return existsSync(path) ? statSync(path).size : 0;
}

function downloads() {
  const first = ['index.html', 'pelluvia.js', 'pelluvia.wasm', 'pelluvia.data', 'sw.js', 'manifest.webmanifest'];
  const later = ['fonts/NotoSansCJK-Regular.otf', 'fonts/NotoSansCJK-Bold.otf'];
  const fallback = JSON.parse(readFileSync(join(web, 'fonts/fallback/list.json'), 'utf8')).map((f) => 'fonts/fallback/' + f);
  const sum = (files) => files.reduce((t, f) => {
    const p = join(web, f);
    const raw = size(p);
    const best = Math.min(...[raw, size(p + '.gz') || raw, size(p + '.br') || raw]);
    return { raw: t.raw + raw, sent: t.sent + best };
  }, { raw: 0, sent: 0 });
  const each = Object.fromEntries(first.map((f) => [f, { raw: size(join(web, f)), br: size(join(web, f + '.br')), gz: size(join(web, f + '.gz')) }]));
  return { firstDownload: sum(first), each, fullFacesLater: sum(later), fallbackFacesLater: sum(fallback) };
}

async function freePort() {
  return new Promise((done) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => done(port));
    });
  });
}

// CPU ticks of a process and its descendants (Chromium's renderer and GPU processes), in all
// and by Chromium's process type (the page's renderer, the GPU process, the browser itself...).
function treeTicks(root) {
  return treeTicksByType(root).total;
}

function treeTicksByType(root) {
  const children = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const ppid = Number(fields[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push({ pid: Number(d), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch (e) { /* gone */ }
  }
  const byType = { browser: 0 };
  let total = 0;
  const typeOf = (pid) => {
    try {
      // Chromium rewrites its children's command lines into one string.
      const type = /--type=([\w-]+)/.exec(readFileSync(`/proc/${pid}/cmdline`, 'utf8'));
      return type ? type[1] : 'browser';
    } catch (e) {
      return 'gone';
    }
  };
  const walk = (pid) => (children.get(pid) || []).forEach((c) => {
    total += c.ticks;
    const type = typeOf(c.pid);
    byType[type] = (byType[type] || 0) + c.ticks;
    walk(c.pid);
  });
  walk(root);
  return { total, byType };
}

async function openBrowser(profile) {
  return chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args: ['--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport: { width: 405, height: 720 },
    deviceScaleFactor,
  });
}

async function firstFrame(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.firstFrameMs, null, { timeout: 60000 });
  return page.evaluate(() => Module.firstFrameMs);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function main() {
  const port = await freePort();
  const server = spawn(join(build, 'server/pelluvia-server'), ['--listen', `127.0.0.1:${port}`, '--db', join(work, 's.sqlite'),
    '--web', web, '--no-access-log'], { stdio: 'ignore' });
  const root = `http://127.0.0.1:${port}/play/`;
  for (let i = 0; i < 100 && !(await fetch(root).then((r) => r.ok, () => false)); i++) await new Promise((r) => setTimeout(r, 100));
  const result = { downloads: downloads(), firstFrameMs: { firstVisit: [], returnVisit: [] }, swimmingCpu: {} };
  try {
    for (let i = 0; i < runs; i++) {
      const context = await openBrowser(join(work, `p${i}`));
      const page = context.pages()[0];
      result.firstFrameMs.firstVisit.push(await firstFrame(page, root + '?lang=en'));
      await page.waitForTimeout(1500);
      result.firstFrameMs.returnVisit.push(await firstFrame(page, root + '?lang=en'));
      await context.close();
    }
    for (const renderer of renderers) {
      const samples = [];
      const byType = [];
      for (let i = 0; i < runs; i++) {
        const profile = join(work, `c${renderer}${i}`);
        const context = await openBrowser(profile);
        const page = context.pages()[0];
        await firstFrame(page, `${root}?lang=en&renderer=${renderer}`);
        for (let k = 0; k < 4 && (await page.evaluate(() => Module.dump().dialogs.length)); k++) {
          await page.locator('#canvas').focus();
          await page.keyboard.press('Enter');
          await page.waitForTimeout(300);
        }
        await page.waitForTimeout(2000);
        const browserPid = findChromium(profile);
        const t0 = treeTicksByType(browserPid);
        const w0 = Date.now();
        await page.waitForTimeout(seconds * 1000);
        const t1 = treeTicksByType(browserPid);
        const wall = (Date.now() - w0) / 1000;
        const percent = (n) => Math.round((1000 * n) / ticks / wall) / 10;  // of one core
        samples.push(percent(t1.total - t0.total));
        byType.push(Object.fromEntries(Object.keys(t1.byType).map((k) => [k, percent(t1.byType[k] - (t0.byType[k] || 0))])));
        await context.close();
      }
      result.swimmingCpu[renderer] = { percentOfOneCore: samples, median: median(samples), byProcessType: byType };
    }
    result.firstFrameMs.medianFirstVisit = median(result.firstFrameMs.firstVisit);
    result.firstFrameMs.medianReturnVisit = median(result.firstFrameMs.returnVisit);
  } finally {
    server.kill('SIGTERM');
    rmSync(work, { recursive: true, force: true });
  }
  console.log(JSON.stringify(result, null, 2));
}

// The browser process launched on `profile` (the one without a --type=): Debian's
// /usr/bin/chromium is a wrapper that starts /usr/lib/chromium/chromium, so it is found by its
// profile, never by the path it was started with. Without it the figures would be the machine's.
function findChromium(profile) {
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const argv = readFileSync(`/proc/${d}/cmdline`, 'utf8').split('\0');
      if (argv.includes(`--user-data-dir=${profile}`) && !argv.some((a) => a.startsWith('--type='))) return Number(d);
    } catch (e) { /* gone */ }
  }
  throw new Error(`no Chromium process with the profile ${profile}`);
}

await main();
