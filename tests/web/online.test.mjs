// Online play in the browser build: the site's settings.json points the game at a game server (a
// small one of the test's own, on another origin, so every request goes through fetch and CORS);
// the install registers, later requests carry its token, and the name card's HTML field over the
// canvas changes the player's name.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { launch, openPage, serveBuild, waitForSummary, webBuild } from "./browser.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const TOKEN = "ab".repeat(32);

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// The game server's API as far as this test goes (docs/server-api.md): players, runs, boards.
async function gameServer(requests) {
  const server = http.createServer((req, res) => {
    let body = "";
    req.on("data", (c) => (body += c));
    req.on("end", () => {
      const cors = {
        "Access-Control-Allow-Origin": "*",
        "Access-Control-Allow-Methods": "GET, POST, PATCH, PUT, DELETE, OPTIONS",
        "Access-Control-Allow-Headers": "Authorization, Content-Type",
      };
      if (req.method === "OPTIONS") {
        res.writeHead(204, cors);
        return res.end();
      }
      requests.push({ method: req.method, url: req.url, body, authorization: req.headers.authorization || "" });
      const reply = (status, value) => {
        res.writeHead(status, { ...cors, "Content-Type": "application/json" });
        res.end(JSON.stringify(value));
      };
      if (req.url === "/v1/players") return reply(201, { playerId: "00112233445566ff", token: TOKEN, name: "Player 0042" });
      if (req.url === "/v1/players/me") return reply(200, { playerId: "00112233445566ff", name: JSON.parse(body).name });
      if (req.url.startsWith("/v1/boards/"))
        return reply(200, { board: "all", total: 1, top: [{ rank: 1, name: "Ada", score: 900, playerId: "0123456789abcdef" }] });
      if (req.url.startsWith("/v1/docs/")) return reply(200, null);
      return reply(404, { error: "not_found", reason: "not here" });
    });
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  return { server, base: `http://127.0.0.1:${server.address().port}` };
}

// The built site with a settings.json of its own beside the page.
function siteWith(settings) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "gd-site-"));
  fs.cpSync(webBuild, root, { recursive: true });
  fs.writeFileSync(path.join(root, "settings.json"), JSON.stringify(settings));
  return root;
}

test("the site's settings point the game at its server; the name field over the card renames the player", async () => {
  const requests = [];
  const api = await gameServer(requests);
  const root = siteWith({ serverBaseUrl: api.base, httpTotalTimeoutSeconds: 2 });
  const site = await serveBuild(root);
  const context = await browser.createBrowserContext();
  try {
    const page = await openPage(context);
    await page.goto(site.url);
    await waitForSummary(page, (s) => s.scene === "Gobbledorf" && s.state === 0 && s.frames > 5, 60000, "the home screen");
    for (let i = 0; i < 100 && !requests.some((r) => r.url === "/v1/players"); i++) await sleep(100);
    const registration = requests.find((r) => r.url === "/v1/players");
    assert.ok(registration, JSON.stringify(requests));
    assert.match(JSON.parse(registration.body).deviceId, /^[0-9a-f]{32}$/);
    assert.equal(registration.authorization, "", "no token before there is one");
    for (let i = 0; i < 100 && !requests.some((r) => r.url === "/v1/runs"); i++) await sleep(100);
    assert.equal(requests.find((r) => r.url === "/v1/runs")?.authorization, "Bearer " + TOKEN);
    await sleep(1500); // the home screen settles

    // The leaderboard card (home screen, its button), then CHANGE under its name line.
    const click = async (x, y) => {
      await page.mouse.move(x, y);
      await page.mouse.down();
      await sleep(150);
      await page.mouse.up();
    };
    await click(705, 639);
    await sleep(1500);
    await click(821, 625);
    const field = await page.waitForSelector("#name-field", { timeout: 20000 });
    assert.equal(await field.evaluate((f) => f.value), "Player 0042", "the name the server gave, to keep");
    await field.click({ clickCount: 3 });
    await page.keyboard.type("Web Ada");
    await page.keyboard.press("Enter");
    for (let i = 0; i < 100 && !requests.some((r) => r.url === "/v1/players/me"); i++) await sleep(100);
    const rename = requests.find((r) => r.url === "/v1/players/me");
    assert.ok(rename, JSON.stringify(requests.map((r) => r.url)));
    assert.deepEqual(JSON.parse(rename.body), { name: "Web Ada" });
    assert.equal(rename.authorization, "Bearer " + TOKEN);
    assert.equal(await page.$("#name-field"), null, "the field goes with the card");
  } finally {
    await context.close();
    site.server.close();
    api.server.closeAllConnections?.();
    api.server.close();
    fs.rmSync(root, { recursive: true, force: true });
  }
});
