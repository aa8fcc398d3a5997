// The web app's service worker: keeps one build of the game in the browser's cache so that it
// starts and plays with no network, and replaces it whole by the next build.
//
// Each build has its own cache, "gobbledorf-BUILD", holding the page and every file it loads;
// app/web/site.mjs writes BUILD and FILES below. The other files have content-hashed names, so a
// page only ever loads the files of its own build, and a file of that name is the same wherever
// it comes from: installing a new build copies the files it shares with the one before from that
// cache and downloads only the others. The page, the manifest and the site's settings are asked of
// the network first (revalidated: a 304 when unchanged), so a visit while online gets the newest
// build; without a network, or when the network gives no answer in time, the installed build's
// copies are used.
"use strict";

const BUILD = /* @build */ "";
const FILES = /* @files */ [];
const CACHE = "gobbledorf-" + BUILD;
const PAGE = new URL("./", self.registration.scope).href;
// A page that does not come within this time is taken from the cache.
const FRESH_TIMEOUT_MS = 4000;

const isHashed = (url) => /\.[0-9a-f]{10}\.[a-z0-9]+$/.test(new URL(url).pathname);

async function findInCaches(url) {
  for (const name of await caches.keys()) {
    if (!name.startsWith("gobbledorf-")) continue;
    const hit = await (await caches.open(name)).match(url);
    if (hit) return hit;
  }
  return undefined;
}

self.addEventListener("install", (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE);
      for (const file of FILES) {
        const url = new URL(file, self.registration.scope).href;
        let response = isHashed(url) ? await findInCaches(url) : undefined;
        if (!response) {
          // The page and the manifest are revalidated; hashed files may come from the HTTP cache.
          response = await fetch(url, { cache: isHashed(url) ? "default" : "no-cache" });
          if (!response.ok) throw new Error(`${file}: ${response.status}`);
        }
        await cache.put(url, response);
      }
      // The build is whole: it takes over now. A page of the old build that is running has all
      // its files already; the next visit gets this one.
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) {
        if (name.startsWith("gobbledorf-") && name !== CACHE) await caches.delete(name);
      }
      await self.clients.claim();
    })(),
  );
});

// A file without a hashed name (the page, the manifest): the network's answer, else (no
// network, an error, or no answer in time) this build's cached copy of `key`.
async function fresh(request, key) {
  const cached = () => caches.open(CACHE).then((c) => c.match(key));
  try {
    const response = await Promise.race([
      fetch(request),
      new Promise((_, reject) => setTimeout(() => reject(new Error("no answer in time")), FRESH_TIMEOUT_MS)),
    ]);
    if (response.ok) return response;
    return (await cached()) || response;
  } catch (e) {
    const hit = await cached();
    if (hit) return hit;
    throw e;
  }
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || !request.url.startsWith(self.registration.scope)) return;
  const url = new URL(request.url);
  url.search = "";
  url.hash = "";
  if (isHashed(url.href)) {
    event.respondWith(findInCaches(url.href).then((hit) => hit || fetch(request)));
  } else if (request.mode === "navigate" && (url.href === PAGE || url.href === PAGE + "index.html")) {
    event.respondWith(fresh(request, PAGE));
  } else {
    event.respondWith(fresh(request, url.href));
  }
});
