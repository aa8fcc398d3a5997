// Makes the browser build's site: the folder a static host serves as it is (build/web/site, and
// dist/web through scripts/package.sh). Every file the page loads gets a content-hashed name
// (NAME.0123456789.EXT: the first ten hex digits of its SHA-256), so hosts and browsers may keep
// it for good; the page (index.html), the service worker (sw.js) and the manifest keep their
// names and are revalidated. The page and the service worker learn the hashed names and the
// build's identity (a hash of all of it) from markers in their sources:
//   page.js    /* @build */ "" and /* @files */ {}  (the name map the page loads by)
//   sw.js      /* @build */ "" and /* @files */ []  (what the build's cache holds)
//   index.html, manifest.webmanifest   @page.js, @icons/NAME.png
// Beside each file that compresses, NAME.br and NAME.gz hold its brotli and gzip forms, for hosts
// that send those as they are (scripts/web-serve.mjs does).
//
// Usage: node app/web/site.mjs BUILD_DIR OUT_DIR [--label TEXT]
//   BUILD_DIR holds emscripten's gobbledorf.js, .wasm and .data and assets/icons/; the page's
//   sources are read from this folder. --label makes a build of its own from the same files
//   (the tests use it to stand for a newer build).
// Also a module: makeSite({ build, out, label, compress }) returns { build, files }; compress:
// false leaves out the .br and .gz copies.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import crypto from "node:crypto";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const ICONS = ["gobbledorf_32.png", "gobbledorf_192.png", "gobbledorf_512.png"];
const compressible = new Set([".html", ".js", ".wasm", ".data", ".webmanifest"]);

const digest = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex");

function hashedName(name, bytes) {
  const ext = path.extname(name);
  return name.slice(0, name.length - ext.length) + "." + digest(bytes).slice(0, 10) + ext;
}

// Replaces each marker by its value; a marker missing from the text is a mistake in the sources.
function fill(text, file, values) {
  for (const [marker, value] of Object.entries(values)) {
    if (!text.includes(marker)) throw new Error(`${file}: no ${marker}`);
    text = text.split(marker).join(value);
  }
  return text;
}

// Gives each @icons/NAME.png its hashed name.
function fillIcons(text, file, names) {
  return text.replace(/@icons\/([a-z0-9_]+\.png)/g, (marker, icon) => {
    if (!names["icons/" + icon]) throw new Error(`${file}: no icon ${icon} in the build`);
    return names["icons/" + icon];
  });
}

function compress(file) {
  const bytes = fs.readFileSync(file);
  fs.writeFileSync(file + ".gz", zlib.gzipSync(bytes, { level: 9 }));
  fs.writeFileSync(
    file + ".br",
    zlib.brotliCompressSync(bytes, {
      params: {
        [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
        [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
        [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    }),
  );
}

export function makeSite({ build, out, label = "", compress: withCompressed = true }) {
  const source = (name) => fs.readFileSync(path.join(here, name), "utf8");
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(path.join(out, "icons"), { recursive: true });
  const names = {}; // name the page asks for -> hashed name
  const put = (name, bytes) => {
    const hashed = hashedName(name, bytes);
    fs.writeFileSync(path.join(out, hashed), bytes);
    names[name] = hashed;
    return hashed;
  };

  for (const name of ["gobbledorf.js", "gobbledorf.wasm", "gobbledorf.data"]) {
    put(name, fs.readFileSync(path.join(build, name)));
  }
  for (const icon of ICONS) put("icons/" + icon, fs.readFileSync(path.join(build, "assets", "icons", icon)));

  // The page's script knows the names of the program's files; its own hash covers them.
  const loaded = Object.fromEntries(["gobbledorf.js", "gobbledorf.wasm", "gobbledorf.data"].map((n) => [n, names[n]]));
  // The build's identity covers everything the site is made of.
  const sources = ["page.js", "index.html", "sw.js", "manifest.webmanifest"].map(source);
  const buildId = digest([label, ...Object.values(names).sort(), ...sources].join("\n")).slice(0, 16);
  const page = fill(source("page.js"), "page.js", {
    '/* @build */ ""': JSON.stringify(buildId),
    "/* @files */ {}": JSON.stringify(loaded),
  });
  put("page.js", Buffer.from(page));

  const html = fillIcons(fill(source("index.html"), "index.html", { "@page.js": names["page.js"] }), "index.html", names);
  fs.writeFileSync(path.join(out, "index.html"), html);
  const manifest = fillIcons(source("manifest.webmanifest"), "manifest.webmanifest", names);
  fs.writeFileSync(path.join(out, "manifest.webmanifest"), manifest);

  // The site's own settings (its game server, say), read by the page at every start: an empty
  // set unless the site writes its own over it. The service worker keeps a copy like the page's,
  // so an offline start has it too and no request of the page goes unanswered.
  fs.writeFileSync(path.join(out, "settings.json"), "{}\n");
  const files = ["./", "manifest.webmanifest", "settings.json", ...Object.values(names).sort()];
  const worker = fill(source("sw.js"), "sw.js", {
    '/* @build */ ""': JSON.stringify(buildId),
    "/* @files */ []": JSON.stringify(files),
  });
  fs.writeFileSync(path.join(out, "sw.js"), worker);

  for (const name of ["index.html", "manifest.webmanifest", "sw.js", ...Object.values(names)]) {
    if (withCompressed && compressible.has(path.extname(name))) compress(path.join(out, name));
  }
  return { build: buildId, files };
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const args = process.argv.slice(2);
  const at = args.indexOf("--label");
  const label = at >= 0 ? args.splice(at, 2)[1] : "";
  if (args.length !== 2 || label === undefined) {
    console.error("usage: node app/web/site.mjs BUILD_DIR OUT_DIR [--label TEXT]");
    process.exit(2);
  }
  try {
    const site = makeSite({ build: args[0], out: args[1], label });
    console.log(`site: build ${site.build}, ${site.files.length} files in ${args[1]}`);
  } catch (e) {
    console.error(`site: ${e.message}`);
    process.exit(1);
  }
}
