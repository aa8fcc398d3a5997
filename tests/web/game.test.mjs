// The browser build in headless Chromium: start-up, real mouse and touch input, persistence
// across reloads, the autoplay and time-limit hooks, and remote documents from local servers.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import http from "node:http";
import { launch, openPage, serveBuild, waitForSummary } from "./browser.mjs";

const RUNNING = 1;
const PAUSED = 2;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let site;
let browser;
before(async () => {
  site = await serveBuild();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  site?.server.close();
});

// A fresh profile (storage included) per test.
async function freshPage(options = {}) {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, options);
  return { context, page };
}

const errorsIn = (page) => page.gdLog.filter((l) => l.type === "error" || l.type === "pageerror");

async function homeScreen(page, query = "") {
  await page.goto(site.url + query);
  return waitForSummary(page, (s) => s.scene === "Gobbledorf" && s.state === 0 && s.frames > 5, 60000,
                        "the home screen");
}

// Presses a point: a mouse click, or a tap on a touch page.
async function press(page, x, y, touch) {
  if (touch) {
    await page.touchscreen.touchStart(x, y);
    await sleep(150);
    await page.touchscreen.touchEnd();
  } else {
    await page.mouse.move(x, y);
    await page.mouse.down();
    await sleep(150);
    await page.mouse.up();
  }
}

// A swipe through the nearest flickable bird, following it as it moves: the pointer goes down
// beside it, crosses it over a few frames and leaves on the other side.
async function swipeNearestBird(page, touch) {
  const birds = await page.evaluate(() => gobbledorf.birds());
  if (!birds.length) return false;
  const vw = page.viewport().width;
  const reach = Math.max(60, vw * 0.08);
  const start = birds[0];
  const down = touch ? (x, y) => page.touchscreen.touchStart(x, y) : async (x, y) => {
    await page.mouse.move(x, y);
    await page.mouse.down();
  };
  const move = touch ? (x, y) => page.touchscreen.touchMove(x, y) : (x, y) => page.mouse.move(x, y);
  const up = touch ? () => page.touchscreen.touchEnd() : () => page.mouse.up();
  await down(start.x - reach, start.y);
  for (let i = 0; i <= 6; ++i) {
    await sleep(60);
    const now = (await page.evaluate(() => gobbledorf.birds()))[0] || start;
    await move(now.x - reach + (2 * reach * i) / 6, now.y);
  }
  await sleep(60);
  await up();
  return true;
}

test("the page reaches the home screen with no error in the console", async () => {
  const { context, page } = await freshPage();
  const began = Date.now();
  const s = await homeScreen(page);
  console.log(`home screen after ${Date.now() - began} ms`);
  assert.equal(s.best, 0);
  assert.equal(s.games, 0);
  const size = await page.evaluate(() => [canvas.width, canvas.height, innerWidth, innerHeight, devicePixelRatio]);
  assert.deepEqual(size.slice(0, 2), [Math.round(size[2] * size[4]), Math.round(size[3] * size[4])],
                   "the canvas fills the window at the device pixel ratio");
  // A resize (or a phone turned on its side) resizes the drawing buffer with it.
  await page.setViewport({ width: 900, height: 600, deviceScaleFactor: 2 });
  await page.waitForFunction(() => canvas.width === 1800 && canvas.height === 1200, { timeout: 10000 });
  assert.deepEqual(errorsIn(page), []);
  await context.close();
});

test("hiding the page pauses the application at once", async () => {
  const { context, page } = await freshPage();
  await homeScreen(page, "?verbose");
  await page.evaluate(() => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  const paused = () => page.gdLog.some((l) => l.text.includes("window: the player left; the application pauses"));
  for (let i = 0; i < 20 && !paused(); ++i) await sleep(100); // console messages arrive a little later
  assert.ok(paused(), "the pause was sent while the page was hidden");
  await context.close();
});

test("without WebGL 2 the page says so and loads nothing", async () => {
  const { context, page } = await freshPage();
  await page.evaluateOnNewDocument(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
      return type === "webgl2" ? null : getContext.call(this, type, ...rest);
    };
  });
  const requested = [];
  page.on("request", (r) => requested.push(new URL(r.url()).pathname));
  await page.goto(site.url);
  const text = await page.$eval("#message", (m) => (m.offsetParent ? m.textContent : ""));
  assert.match(text, /needs WebGL 2/);
  assert.ok(!requested.some((p) => p.startsWith("/gobbledorf.")), `nothing of the game was fetched: ${requested}`);
  await context.close();
});

for (const device of [
  { name: "mouse at 1280x720", width: 1280, height: 720, touch: false },
  { name: "touch at 390x844", width: 390, height: 844, touch: true, deviceScaleFactor: 2 },
]) {
  test(`real input by ${device.name}: Play, the tutorial, a flicked bird scores, back pauses`, async () => {
    const { context, page } = await freshPage(device);
    await homeScreen(page);
    const w = device.width, h = device.height;
    // The home screen's Play button sits at the middle, a little below the centre; the tutorial's
    // next button below its card. Both scale with the pillarboxed 4:3 canvas.
    // The buttons take a moment to come in, so Play and the tutorial's next button are pressed
    // in turn until the game runs (a press where the other screen has no button does nothing).
    const scale = Math.min(w * 0.75, h);
    const playY = h * 0.5 + scale * 0.1;
    const nextY = h * 0.5 + scale * 0.31;
    let s = await page.evaluate(() => gobbledorf.summary());
    for (let i = 0; i < 16 && s.state !== RUNNING; ++i) {
      await press(page, w / 2, i % 2 ? nextY : playY, device.touch);
      await sleep(700);
      s = await page.evaluate(() => gobbledorf.summary());
    }
    assert.equal(s.state, RUNNING, "the tutorial leads into a running game");
    const deadline = Date.now() + 90000;
    while (Date.now() < deadline) {
      s = await page.evaluate(() => gobbledorf.summary());
      if (s.flicks > 0 && s.score > 0) break;
      if (!(await swipeNearestBird(page, device.touch))) await sleep(200);
    }
    assert.ok(s.flicks > 0, `a swipe flicked a bird: ${JSON.stringify(s)}`);
    assert.ok(s.score > 0, `the flick scored: ${JSON.stringify(s)}`);
    // The back key pauses: Escape with a keyboard, the browser's back gesture on a phone.
    if (device.touch) await page.evaluate(() => history.back());
    else await page.keyboard.press("Escape");
    s = await waitForSummary(page, (x) => x.state === PAUSED, 10000, "the pause screen");
    assert.equal(s.state, PAUSED);
    assert.deepEqual(errorsIn(page), []);
    await context.close();
  });
}

test("an autoplay game with a seed plays to game over and its best score survives a reload", async () => {
  const { context, page } = await freshPage();
  await page.goto(site.url + "?autoplay&seed=7");
  const over = await waitForSummary(page, (s) => s.games >= 1, 240000, "the end of the autoplay game");
  assert.ok(over.best > 0, `the game scored: ${JSON.stringify(over)}`);
  assert.ok(over.birdsThrown > 0 && over.flicks > 0);
  // Reloaded without the player, the home screen shows the same best score.
  const again = await homeScreen(page);
  assert.equal(again.best, over.best);
  assert.equal(again.games, 0);
  assert.deepEqual(errorsIn(page), []);
  await context.close();
});

test("the seconds hook ends the run and the summary stays readable", async () => {
  const { context, page } = await freshPage();
  await page.goto(site.url + "?autoplay&seed=3&seconds=4");
  await page.waitForFunction(() => window.gobbledorf && window.gobbledorf.ended, { timeout: 60000 });
  const s = await page.evaluate(() => gobbledorf.summary());
  assert.equal(await page.evaluate(() => gobbledorf.exitCode), 0);
  assert.ok(s.seconds >= 4 && s.seconds < 6, JSON.stringify(s));
  assert.equal(s.scene, "Gobbledorf");
  // The page says the game has ended and offers to play again.
  assert.match(await page.$eval("#message", (m) => (m.offsetParent ? m.textContent : "")), /has ended/);
  assert.equal(await page.$eval("#again", (b) => (b.offsetParent ? b.textContent : "")), "Play again");
  await context.close();
});

// A document server on 127.0.0.1 that answers by path; "/stall" never answers.
async function documentServer(requests) {
  const server = http.createServer((req, res) => {
    requests.push(req.url);
    if (req.url.startsWith("/stall")) return; // holds the request open
    res.writeHead(200, { "Content-Type": "application/json", "Access-Control-Allow-Origin": "*" });
    if (req.url.startsWith("/ads")) res.end(JSON.stringify({ ads: "on" }));
    else res.end(JSON.stringify({ installed: true }));
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  return { server, base: `http://127.0.0.1:${server.address().port}` };
}

test("remote documents are read through fetch, and a stalled one does not hold up loading", async () => {
  const requests = [];
  const docs = await documentServer(requests);
  try {
    const { context, page } = await freshPage();
    await page.evaluateOnNewDocument((base) => {
      window.gobbledorfTestSettings = {
        adStatusUrl: base + "/ads/status.json",
        deviceStatusBaseUrl: base + "/response/",
        httpTotalTimeoutSeconds: 1.5,
      };
    }, docs.base);
    await homeScreen(page);
    // The ad status was processed (the game records it), and the device asked for its record.
    const stored = await page.evaluate(() => Object.entries(localStorage));
    const adsFlag = stored.find(([k]) => k.endsWith(":" + [..."GameAdsStatusUpdate"]
      .map((c) => c.charCodeAt(0).toString(16).padStart(2, "0")).join("")));
    assert.deepEqual(adsFlag?.[1], "i:1", "the ad status reply was read");
    const deviceRequest = () => requests.find((u) => u.startsWith("/response/"));
    await sleep(500);
    assert.ok(deviceRequest(), `the device status was asked for: ${JSON.stringify(requests)}`);
    const firstDevice = deviceRequest().split("/")[2];
    // After a reload the device identifier is the same.
    requests.length = 0;
    await homeScreen(page);
    await sleep(500);
    assert.equal(deviceRequest()?.split("/")[2], firstDevice, "the device identifier persists");
    await context.close();

    // The ad status address stalls: the loading scene gives up after the time-out.
    const stalled = await freshPage();
    await stalled.page.evaluateOnNewDocument((base) => {
      window.gobbledorfTestSettings = { adStatusUrl: base + "/stall/status.json", httpTotalTimeoutSeconds: 1.5 };
    }, docs.base);
    const began = Date.now();
    await homeScreen(stalled.page);
    assert.ok(requests.some((u) => u.startsWith("/stall")), "the stalling address was asked");
    console.log(`stalled ad status: home screen after ${Date.now() - began} ms`);
    await stalled.context.close();
  } finally {
    docs.server.closeAllConnections?.();
    docs.server.close();
  }
});
