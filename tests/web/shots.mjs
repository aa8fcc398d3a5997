// Screenshots and figures of the browser build in headless Chromium: the home screen, mid-game
// and game over at 1280x720 (mouse) and 390x844 (touch, 2x), the time from asking for the page to
// the home screen on a first visit (the median of five), the frame rate mid-game, and the
// download size as served (gzip and brotli).
// Usage: node tests/web/shots.mjs [folder for the PNGs, default build/web-shots]
import fs from "node:fs";
import path from "node:path";
import { launch, openPage, serveBuild, waitForSummary, webBuild } from "./browser.mjs";

const out = path.resolve(process.argv[2] || path.join(webBuild, "..", "web-shots"));
fs.mkdirSync(out, { recursive: true });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// What a first visit downloads: the page and every file it loads, as sent gzip- or
// brotli-compressed (the site's own .gz and .br copies; pictures as they are).
const sizes = {};
const total = { bytes: 0, gzip: 0, br: 0 };
const loaded = fs.readdirSync(webBuild, { recursive: true })
  .filter((f) => /^(index\.html|manifest\.webmanifest|page\..*\.js|gobbledorf\..*\.(js|wasm|data)|icons\/gobbledorf_32\..*\.png)$/.test(f));
for (const f of loaded.sort()) {
  const file = path.join(webBuild, f);
  const bytes = fs.statSync(file).size;
  const packed = (ext) => (fs.existsSync(file + ext) ? fs.statSync(file + ext).size : bytes);
  sizes[f] = { bytes, gzip: packed(".gz"), br: packed(".br") };
  for (const k of Object.keys(total)) total[k] += sizes[f][k];
}
const mib = (n) => (n / 1048576).toFixed(2) + " MiB";
console.log(`download: ${mib(total.gzip)} gzip, ${mib(total.br)} brotli (${mib(total.bytes)} as files)`, JSON.stringify(sizes));

const site = await serveBuild();
const browser = await launch();
const home = (s) => s.scene === "Gobbledorf" && s.state === 0;
// The time from asking for the page to the home screen, in a fresh profile (nothing cached).
async function firstVisit(device) {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, device);
  const began = Date.now();
  await page.goto(site.url);
  await waitForSummary(page, home, 60000);
  const ms = Date.now() - began;
  await context.close();
  return ms;
}
try {
  // The first page of a freshly started browser also waits for its GPU process to start, which
  // a player's running browser has done long before: it is timed on its own.
  const coldMs = await firstVisit({ width: 1280, height: 720 });
  console.log(`first page of a fresh browser: home screen after ${coldMs} ms`);
  for (const device of [
    { name: "1280x720", width: 1280, height: 720 },
    { name: "390x844-touch", width: 390, height: 844, touch: true, deviceScaleFactor: 2 },
  ]) {
    const runs = [];
    for (let i = 0; i < 5; ++i) runs.push(await firstVisit(device));
    const homeMs = [...runs].sort((a, b) => a - b)[2];
    const context = await browser.createBrowserContext();
    const page = await openPage(context, device);
    await page.goto(site.url);
    await waitForSummary(page, home, 60000);
    await sleep(2500);
    await page.screenshot({ path: path.join(out, `${device.name}-home.png`) });

    await page.goto(site.url + "?autoplay&seed=7");
    await waitForSummary(page, (s) => s.state === 1 && s.birdsThrown >= 4, 120000);
    const a = await page.evaluate(() => gobbledorf.summary());
    const t = Date.now();
    await sleep(5000);
    const b = await page.evaluate(() => gobbledorf.summary());
    const fps = (b.frames - a.frames) / ((Date.now() - t) / 1000);
    await page.screenshot({ path: path.join(out, `${device.name}-mid-game.png`) });
    await waitForSummary(page, (s) => s.state === 4, 300000, "game over");
    // The game-over card fades in; the autoplay player waits 2 s before it plays again.
    await sleep(1300);
    await page.screenshot({ path: path.join(out, `${device.name}-game-over.png`) });
    console.log(`${device.name}: home screen after ${homeMs} ms (median of ${JSON.stringify(runs)}); mid-game ${fps.toFixed(1)} frames/s`);
    await context.close();
  }
} finally {
  await browser.close();
  site.server.close();
}
console.log("screenshots in", out);
