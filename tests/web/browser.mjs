// Headless Chromium for the browser build's tests and screenshots: the system's chromium
// (CHROMIUM, else /usr/bin/chromium, else chromium on PATH) driven by puppeteer-core, with the
// build served from a local server on 127.0.0.1.
import fs from "node:fs";
import path from "node:path";
import os from "node:os";
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";
import { startServer } from "../../scripts/web-serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
// The site the browser build makes (app/web/site.mjs), and the build's own outputs it is made from.
export const webOutputs = path.join(here, "..", "..", "build", "web");
export const webBuild = process.env.GD_WEB_BUILD || path.join(webOutputs, "site");

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  if (fs.existsSync("/usr/bin/chromium")) return "/usr/bin/chromium";
  try {
    return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();
  } catch {
    return "";
  }
}

// Serves the build (or another site) on a free port; resolves to { server, url }.
export async function serveBuild(root = webBuild) {
  const server = await startServer({ root, port: 0, quiet: true });
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

export async function launch() {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "gd-chromium-"));
  const args = [
    "--headless=new",
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--mute-audio",
    "--autoplay-policy=no-user-gesture-required",
    // A hidden tab would stop its animation frames; tests decide visibility themselves.
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows",
    `--user-data-dir=${userDataDir}`,
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    args,
    defaultViewport: null,
    protocolTimeout: 120000,
  });
  // Chromium's last processes may still write to the profile for a moment after it disconnects.
  browser.once("disconnected", () => {
    fs.promises.rm(userDataDir, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 }).catch(() => {});
  });
  return browser;
}

// A page of the given size, collecting console messages and page errors into page.gdLog.
export async function openPage(browser, { width = 1280, height = 720, touch = false, deviceScaleFactor = 1 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, hasTouch: touch, isMobile: touch, deviceScaleFactor });
  page.gdLog = [];
  page.on("console", (m) => page.gdLog.push({ type: m.type(), text: m.text() }));
  page.on("pageerror", (e) => page.gdLog.push({ type: "pageerror", text: String(e) }));
  return page;
}

// Waits until the game's summary satisfies PRED (polled every 100 ms); returns the summary.
export async function waitForSummary(page, pred, timeoutMs = 30000, what = "the summary") {
  const start = Date.now();
  let last = null;
  while (Date.now() - start < timeoutMs) {
    last = await page.evaluate(() => (window.gobbledorf ? window.gobbledorf.summary() : null));
    if (last && pred(last)) return last;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}; last summary ${JSON.stringify(last)}`);
}
