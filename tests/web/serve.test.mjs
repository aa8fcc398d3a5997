// The site's server (scripts/web-serve.mjs) as a static host should answer: hashed files
// immutable, the rest revalidated with a 304 when unchanged, the build's own compressed copies,
// and nothing outside the served folder.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import http from "node:http";
import zlib from "node:zlib";
import { startServer } from "../../scripts/web-serve.mjs";

let root;
let server;
let port;
before(async () => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), "gd-web-serve-"));
  fs.writeFileSync(path.join(root, "index.html"), "<!doctype html><title>page</title>");
  fs.writeFileSync(path.join(root, "game.0123456789.js"), "console.log('game');".repeat(50));
  // A compressed copy of the build's own, which is sent as it is.
  fs.writeFileSync(path.join(root, "game.0123456789.js.br"), zlib.brotliCompressSync("console.log('game');".repeat(50)));
  fs.writeFileSync(path.join(os.tmpdir(), "gd-web-serve-secret.txt"), "outside");
  server = await startServer({ root, port: 0, quiet: true });
  port = server.address().port;
});
after(() => {
  server?.close();
  fs.rmSync(root, { recursive: true, force: true });
  fs.rmSync(path.join(os.tmpdir(), "gd-web-serve-secret.txt"), { force: true });
});

// One request; resolves to { status, headers, body } with the body as sent (not decompressed).
function ask(pathname, { method = "GET", headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: "127.0.0.1", port, path: pathname, method, headers }, (res) => {
      const parts = [];
      res.on("data", (d) => parts.push(d));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    });
    req.on("error", reject);
    req.end();
  });
}

test("files under hashed names are immutable, the page is revalidated and answered 304 when unchanged", async () => {
  const hashed = await ask("/game.0123456789.js");
  assert.equal(hashed.status, 200);
  assert.match(hashed.headers["cache-control"], /immutable/);
  assert.match(hashed.headers["content-type"], /javascript/);

  const page = await ask("/");
  assert.equal(page.status, 200);
  assert.equal(page.headers["cache-control"], "no-cache");
  assert.ok(page.headers.etag && page.headers["last-modified"]);
  for (const headers of [{ "If-None-Match": page.headers.etag }, { "If-None-Match": `W/${page.headers.etag}, "x"` },
                         { "If-Modified-Since": page.headers["last-modified"] }]) {
    const again = await ask("/", { headers });
    assert.equal(again.status, 304, JSON.stringify(headers));
    assert.equal(again.body.length, 0);
  }
  assert.equal((await ask("/", { headers: { "If-None-Match": '"other"' } })).status, 200);
});

test("compression: the build's brotli copy, gzip made here, none when refused", async () => {
  const text = "console.log('game');".repeat(50);
  const br = await ask("/game.0123456789.js", { headers: { "Accept-Encoding": "gzip, br" } });
  assert.equal(br.headers["content-encoding"], "br");
  assert.equal(zlib.brotliDecompressSync(br.body).toString(), text);
  const gz = await ask("/game.0123456789.js", { headers: { "Accept-Encoding": "gzip, br;q=0" } });
  assert.equal(gz.headers["content-encoding"], "gzip");
  assert.equal(zlib.gunzipSync(gz.body).toString(), text);
  const plain = await ask("/game.0123456789.js", { headers: { "Accept-Encoding": "identity" } });
  assert.equal(plain.headers["content-encoding"], undefined);
  assert.equal(plain.body.toString(), text);
  const head = await ask("/game.0123456789.js", { method: "HEAD" });
  assert.equal(head.status, 200);
  assert.equal(head.body.length, 0);
});

test("nothing outside the folder, nothing but GET and HEAD", async () => {
  // The address's own dot segments are resolved inside the folder; an encoded slash is not a
  // way out either.
  for (const [p, status] of [["/../gd-web-serve-secret.txt", 404], ["/..%2fgd-web-serve-secret.txt", 403],
                             ["/%2e%2e%2fgd-web-serve-secret.txt", 403], ["/missing.js", 404], ["/%E0%A4%A", 400]]) {
    assert.equal((await ask(p)).status, status, p);
  }
  assert.equal((await ask("/", { method: "POST" })).status, 405);
  assert.ok(server.requests.some((r) => r.status === 403));
});
