// The browser build as an installable web app in headless Chromium: Chromium's installability
// checks, a second visit that downloads nothing unchanged, offline play once the network is cut
// after the first visit, a new build that replaces the old one whole at the next visit, and the
// page shown once the game has ended.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { launch, openPage, serveBuild, waitForSummary, webOutputs } from "./browser.mjs";
import { makeSite } from "../../app/web/site.mjs";

let browser;
let scratch;
before(async () => {
  browser = await launch();
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), "gd-web-app-"));
});
after(async () => {
  await browser?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// A site of its own for a test, made from the build's outputs; `label` stands for another build.
// The server compresses what it sends itself.
function site(label) {
  const out = path.join(scratch, label);
  return { ...makeSite({ build: webOutputs, out, label, compress: false }), root: out };
}

const errorsIn = (page) => page.gdLog.filter((l) => l.type === "error" || l.type === "pageerror");

async function homeScreen(page, url) {
  await page.goto(url);
  return waitForSummary(page, (s) => s.scene === "Gobbledorf" && s.state === 0 && s.frames > 5, 60000,
                        "the home screen");
}

// Waits until the service worker of the running build controls the page and its cache holds the
// build whole; returns the names of the game's caches.
async function keptForOffline(page) {
  await page.waitForFunction(
    async () => navigator.serviceWorker.controller !== null && (await caches.has("gobbledorf-" + gobbledorf.build)),
    { timeout: 60000, polling: 200 });
  return page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith("gobbledorf-")));
}

// Every file the page asked for (served by the network, the HTTP cache or the service worker).
function loadsOf(page) {
  const urls = [];
  page.on("request", (r) => urls.push(new URL(r.url()).pathname));
  return urls;
}

// The network is cut: the server stops and drops its connections.
function cut(server) {
  server.closeAllConnections?.();
  server.close();
}

// Runs `body({ site, server, url, context })` with a site of its own served on a free port and a
// fresh browser profile (the default one when `incognito` is false), and cleans up after it.
async function withSite(label, body, { incognito = true } = {}) {
  const s = site(label);
  const { server, url } = await serveBuild(s.root);
  const context = incognito ? await browser.createBrowserContext() : browser.defaultBrowserContext();
  try {
    await body({ site: s, server, url, context });
  } finally {
    if (incognito) await context.close();
    cut(server);
  }
}

// Chromium installs nothing from an incognito profile, which the other tests use.
test("the web app passes Chromium's installability checks", () =>
  withSite("installable", async ({ url, context }) => {
    const page = await openPage(context);
    await homeScreen(page, url);
    await keptForOffline(page);
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, [], JSON.stringify(installabilityErrors));
    const { errors, data } = await cdp.send("Page.getAppManifest");
    assert.deepEqual(errors, []);
    const manifest = JSON.parse(data);
    assert.equal(manifest.name, "Gobbledorf");
    assert.equal(manifest.orientation, "any", "landscape and portrait");
    assert.equal(manifest.display, "fullscreen");
    assert.ok(manifest.background_color && manifest.theme_color);
    for (const icon of manifest.icons) {
      const answer = await page.evaluate(async (src) => (await fetch(src)).status, icon.src);
      assert.equal(answer, 200, icon.src);
    }
    assert.deepEqual(manifest.icons.map((i) => i.sizes), ["192x192", "512x512"]);
    assert.deepEqual(errorsIn(page), []);
    await page.close();
  }, { incognito: false }));

test("a second visit downloads nothing unchanged, with the service worker and without it", () =>
  withSite("revisit", async ({ server, url, context }) => {
    const page = await openPage(context);
    await homeScreen(page, url);
    await keptForOffline(page);
    const fetched = () => server.requests.filter((r) => r.status === 200).map((r) => r.path);

    server.requests.length = 0;
    await homeScreen(page, url);
    assert.deepEqual(fetched(), [], `downloaded again: ${JSON.stringify(server.requests)}`);
    assert.ok(server.requests.some((r) => r.path === "/" && r.status === 304), "the page was revalidated");

    // Without the service worker the browser's own cache does the same: the page and the
    // manifest revalidated, the files under hashed names not even asked for.
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.setBypassServiceWorker", { bypass: true });
    server.requests.length = 0;
    await homeScreen(page, url);
    assert.deepEqual(fetched(), [], `downloaded again: ${JSON.stringify(server.requests)}`);
    assert.ok(!server.requests.some((r) => /\.[0-9a-f]{10}\./.test(r.path)),
              `asked for a hashed file: ${JSON.stringify(server.requests)}`);
  }));

test("with the network cut after the first visit the game still starts and plays", () =>
  withSite("offline", async ({ site: s, server, url, context }) => {
    const first = await openPage(context);
    await homeScreen(first, url);
    await keptForOffline(first);
    await first.close();
    cut(server);

    const page = await openPage(context);
    await page.goto(url + "?autoplay&seed=7");
    const s1 = await waitForSummary(page, (x) => x.state === 1 && x.birdsThrown >= 2 && x.flicks >= 1, 120000,
                                    "a game in play");
    assert.equal(await page.evaluate(() => gobbledorf.build), s.build);
    assert.ok(s1.flicks >= 1);
    assert.deepEqual(errorsIn(page), []);
  }));

test("a new build replaces the old one whole at the next visit", async () => {
  const a = site("A");
  const b = site("B");
  assert.notEqual(a.build, b.build);
  const { server, url } = await serveBuild(a.root);
  const context = await browser.createBrowserContext();
  try {
    const page = await openPage(context);
    await homeScreen(page, url);
    assert.equal(await page.evaluate(() => gobbledorf.build), a.build);
    assert.deepEqual(await keptForOffline(page), ["gobbledorf-" + a.build]);

    // The host now serves build B. The next visit runs B, and only B's files.
    server.setRoot(b.root);
    server.requests.length = 0;
    const loads = loadsOf(page);
    await homeScreen(page, url);
    assert.equal(await page.evaluate(() => gobbledorf.build), b.build);
    const ofB = new Set(b.files.map((f) => "/" + f.replace(/^\.\//, "")));
    for (const p of loads.filter((p) => /\.[0-9a-f]{10}\./.test(p))) assert.ok(ofB.has(p), `${p} is not of build B`);
    // B's service worker takes over and its cache replaces A's; the files both builds share
    // come from A's cache, not the network.
    await page.waitForFunction(
      async (id) => (await caches.keys()).filter((k) => k.startsWith("gobbledorf-")).join() === "gobbledorf-" + id,
      { timeout: 60000, polling: 200 }, b.build);
    const shared = a.files.filter((f) => b.files.includes(f) && f !== "./");
    assert.ok(shared.length >= 3, "the program's files are the same in both builds");
    for (const f of shared) {
      assert.ok(!server.requests.some((r) => r.path === "/" + f && r.status === 200), `${f} downloaded again`);
    }

    // Offline, the next visit still runs B.
    cut(server);
    const offline = await openPage(context);
    await homeScreen(offline, url);
    assert.equal(await offline.evaluate(() => gobbledorf.build), b.build);
  } finally {
    await context.close();
    cut(server);
  }
});

test("leaving the game shows a page that says so, whose button plays again", () =>
  withSite("quit", async ({ url, context }) => {
    const page = await openPage(context);
    await homeScreen(page, url);
    // Escape on the home screen asks whether to quit (once its buttons have come in); the
    // question's Quit button sits on the left of its card (4:3, 60% of the screen's height,
    // centred). A press is held across a few frames: headless Chromium draws a handful a second.
    const { width: w, height: h } = page.viewport();
    const cardW = Math.min(h * 0.6 * (4 / 3), w * 0.9);
    const u = cardW / 640;
    const quitX = (w - cardW) / 2 + (76 + 115) * u;
    const quitY = (h - (cardW * 3) / 4) / 2 + (290 + 43) * u;
    const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
    for (let i = 0; i < 6 && !(await page.evaluate(() => gobbledorf.ended)); ++i) {
      await page.keyboard.press("Escape");
      await sleep(1500);
      await page.mouse.click(quitX, quitY, { delay: 500 });
      await sleep(700);
    }
    assert.equal(await page.evaluate(() => gobbledorf.exitCode), 0);
    const card = await page.evaluate(() => ({
      text: document.getElementById("message").offsetParent ? document.getElementById("message").textContent : "",
      button: document.getElementById("again").offsetParent ? document.getElementById("again").textContent : "",
    }));
    assert.match(card.text, /has ended/);
    assert.equal(card.button, "Play again");
    await Promise.all([page.waitForNavigation(), page.click("#again")]);
    await waitForSummary(page, (x) => x.scene === "Gobbledorf" && x.state === 0 && x.frames > 5, 60000,
                         "the home screen again");
    assert.deepEqual(errorsIn(page), []);
  }));
