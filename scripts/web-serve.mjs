// Serves the browser build (build/web) on http://127.0.0.1:8080, gzip-compressed where the
// browser accepts it. Usage: node scripts/web-serve.mjs [folder] [port]
// Also a module: startServer({ root, port }) resolves to the listening http.Server (tests).
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".png": "image/png",
};

// Compressed copies, made once per file version (size and time).
const gzipCache = new Map();
function gzipped(file, stat) {
  const key = file + ":" + stat.size + ":" + stat.mtimeMs;
  let body = gzipCache.get(key);
  if (!body) {
    body = zlib.gzipSync(fs.readFileSync(file), { level: 9 });
    gzipCache.set(key, body);
  }
  return body;
}

export function startServer({ root, port = 8080, host = "127.0.0.1", quiet = false }) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
    } catch {
      res.writeHead(400).end("bad address");
      return;
    }
    if (pathname.endsWith("/")) pathname += "index.html";
    const file = path.resolve(base, "." + pathname);
    // Nothing outside the folder, whatever the address says.
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(403).end("outside the served folder");
      return;
    }
    fs.stat(file, (err, stat) => {
      if (err || !stat.isFile()) {
        res.writeHead(404, { "Content-Type": "text/plain" }).end("not found");
        return;
      }
      const headers = {
        "Content-Type": types[path.extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache",
        "X-Content-Type-Options": "nosniff",
      };
      const gzip = /\bgzip\b/.test(req.headers["accept-encoding"] || "");
      if (gzip) {
        const body = gzipped(file, stat);
        res.writeHead(200, { ...headers, "Content-Encoding": "gzip", "Content-Length": body.length });
        res.end(req.method === "HEAD" ? undefined : body);
      } else {
        res.writeHead(200, { ...headers, "Content-Length": stat.size });
        if (req.method === "HEAD") res.end();
        else fs.createReadStream(file).pipe(res);
      }
      if (!quiet) console.log(`${req.method} ${pathname} ${gzip ? "(gzip)" : ""}`);
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const root = process.argv[2] || path.join(here, "..", "build", "web");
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
