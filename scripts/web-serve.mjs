// Serves the browser build's site (build/web/site, or dist/web) on http://127.0.0.1:8080 as a
// static host should: files under content-hashed names (NAME.0123456789.EXT) as immutable, so a
// browser keeps them for good; everything else (the page, the service worker, the manifest)
// revalidated on each use with an ETag and Last-Modified, answered 304 when unchanged; brotli or
// gzip where the browser accepts it: the build's own compressed copy beside the file (NAME.br,
// NAME.gz) when there is one, else compressed here once per file version.
// Usage: node scripts/web-serve.mjs [folder] [port]
// Also a module: startServer({ root, port }) resolves to the listening http.Server (tests);
// server.setRoot(folder) serves another folder from then on, and server.requests lists what was
// asked ({ method, path, status, bytes }).
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import crypto from "node:crypto";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
};
// Already compressed: sent as they are.
const stored = new Set([".png"]);

// A file whose name carries the hash of its bytes never changes under that name.
export const hashedName = /\.[0-9a-f]{10}\.[a-z0-9]+$/;

// One entry per file version (path, size, time): its ETag and its compressed bodies, made once.
const versions = new Map();
function version(file, stat) {
  const key = file + ":" + stat.size + ":" + stat.mtimeMs;
  let v = versions.get(key);
  if (!v) {
    const bytes = fs.readFileSync(file);
    v = {
      bytes,
      etag: '"' + crypto.createHash("sha256").update(bytes).digest("base64url").slice(0, 22) + '"',
      bodies: {},
    };
    versions.set(key, v);
  }
  return v;
}
function body(file, v, encoding) {
  if (!v.bodies[encoding]) {
    const ready = file + (encoding === "br" ? ".br" : ".gz");
    const readyStat = fs.statSync(ready, { throwIfNoEntry: false });
    if (readyStat && readyStat.isFile()) {
      v.bodies[encoding] = fs.readFileSync(ready);
    } else {
      v.bodies[encoding] =
        encoding === "br"
          ? zlib.brotliCompressSync(v.bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 5 } })
          : zlib.gzipSync(v.bytes, { level: 9 });
    }
  }
  return v.bodies[encoding];
}

// The encoding to send: brotli, else gzip, else none (q=0 refuses one).
function chooseEncoding(header, ext) {
  if (stored.has(ext)) return null;
  const accepted = new Map();
  for (const part of (header || "").split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    accepted.set(name, q ? Number(q.slice(2)) : 1);
  }
  for (const e of ["br", "gzip"]) if (accepted.get(e) > 0) return e;
  return null;
}

function etagMatches(header, etag) {
  if (!header) return false;
  return header.split(",").some((t) => {
    const tag = t.trim().replace(/^W\//, "");
    return tag === "*" || tag === etag;
  });
}

export function startServer({ root, port = 8080, host = "127.0.0.1", quiet = false }) {
  let base = path.resolve(root);
  const requests = [];
  const server = http.createServer((req, res) => {
    const record = (status, bytes = 0) => {
      requests.push({ method: req.method, path: req.url, status, bytes });
      if (!quiet) console.log(`${req.method} ${req.url} ${status} ${bytes}`);
    };
    if (req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(405, { Allow: "GET, HEAD" }).end();
      record(405);
      return;
    }
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
    } catch {
      res.writeHead(400).end("bad address");
      record(400);
      return;
    }
    if (pathname.endsWith("/")) pathname += "index.html";
    const file = path.resolve(base, "." + pathname);
    // Nothing outside the folder, whatever the address says.
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(403).end("outside the served folder");
      record(403);
      return;
    }
    fs.stat(file, (err, stat) => {
      if (err || !stat.isFile()) {
        res.writeHead(404, { "Content-Type": "text/plain", "Cache-Control": "no-cache" }).end("not found");
        record(404);
        return;
      }
      const ext = path.extname(file);
      const v = version(file, stat);
      const headers = {
        "Content-Type": types[ext] || "application/octet-stream",
        "Cache-Control": hashedName.test(file) ? "public, max-age=31536000, immutable" : "no-cache",
        ETag: v.etag,
        "Last-Modified": stat.mtime.toUTCString(),
        Vary: "Accept-Encoding",
        "X-Content-Type-Options": "nosniff",
      };
      const since = Date.parse(req.headers["if-modified-since"] || "");
      const notModified = req.headers["if-none-match"]
        ? etagMatches(req.headers["if-none-match"], v.etag)
        : !Number.isNaN(since) && Math.floor(stat.mtimeMs / 1000) * 1000 <= since;
      if (notModified) {
        res.writeHead(304, headers).end();
        record(304);
        return;
      }
      const encoding = chooseEncoding(req.headers["accept-encoding"], ext);
      const payload = encoding ? body(file, v, encoding) : v.bytes;
      if (encoding) headers["Content-Encoding"] = encoding;
      res.writeHead(200, { ...headers, "Content-Length": payload.length });
      res.end(req.method === "HEAD" ? undefined : payload);
      record(200, req.method === "HEAD" ? 0 : payload.length);
    });
  });
  server.requests = requests;
  server.setRoot = (folder) => {
    base = path.resolve(folder);
  };
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const root = process.argv[2] || path.join(here, "..", "build", "web", "site");
  const port = Number(process.argv[3] || 8080);
  if (!fs.existsSync(path.join(root, "index.html"))) {
    console.error(`web-serve: no index.html in ${root}; build the web preset first (scripts/web.sh)`);
    process.exit(1);
  }
  startServer({ root, port, quiet: true }).then(
    () => console.log(`web-serve: Gobbledorf on http://127.0.0.1:${port}/ (Ctrl+C stops)`),
    (e) => {
      console.error(`web-serve: cannot listen on 127.0.0.1:${port}: ${e.message}`);
      process.exit(1);
    });
}
