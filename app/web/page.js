// The page's side of the browser build: checks WebGL 2, turns the query into the program's
// command line, reads the site's settings file, shows download progress, keeps the user data folder
// in IndexedDB, handles the fullscreen button and the back gesture, passes the safe-area insets,
// puts the name card's text field over the canvas, says so with a button to play again once the
// game has ended, registers the service worker that keeps the game for offline play (sw.js), and
// offers the test hooks (window.gobbledorf).
"use strict";

(function () {
  // This build and its files under their content-hashed names; app/web/site.mjs fills them in.
  const build = /* @build */ "";
  const files = /* @files */ {};
  const fileName = (name) => files[name] || name;

  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const bar = document.querySelector("#bar > div");
  const statusLine = document.getElementById("status");
  const message = document.getElementById("message");
  const fullscreenButton = document.getElementById("fullscreen");
  const againButton = document.getElementById("again");
  let nameField = null; // the name card's input while it is open

  // The folder userDataFolder() names (XDG_DATA_HOME/gobbledorf): the device identifier and the
  // service events file live there, kept in IndexedDB across reloads.
  const dataRoot = "/data";

  function fail(text) {
    loading.style.display = "flex";
    document.getElementById("bar").style.display = "none";
    statusLine.textContent = "";
    message.style.display = "block";
    message.textContent = text;
  }

  // The game has ended (a quit, the end of a timed run, a failure): the card says so over the
  // last frame, and its button starts the game again.
  function ended(text) {
    fail(text);
    fullscreenButton.style.display = "none";
    againButton.style.display = "block";
    againButton.focus();
  }
  againButton.addEventListener("click", () => location.reload());

  const hooks = {
    build,
    started: false,
    ended: false,
    exitCode: null,
    error: "",
    // The same object as the desktop's --summary line.
    summary() {
      if (!hooks.started) return null;
      return JSON.parse(Module.ccall("gd_web_summary", "string", [], []));
    },
    // The birds that can be flicked now, in CSS pixels from the page's top-left corner, nearest
    // (smallest z) first: [{ x, y, z }].
    birds() {
      if (!hooks.started) return [];
      const scale = canvas.width / canvas.clientWidth || 1;
      return JSON.parse(Module.ccall("gd_web_birds", "string", [], []))
        .map((b) => ({ x: b.x / scale, y: b.y / scale, z: b.z }))
        .sort((a, b) => a.z - b.z);
    },
  };
  window.gobbledorf = hooks;

  const probe = document.createElement("canvas");
  if (!probe.getContext("webgl2")) {
    fail("Gobbledorf needs WebGL 2, which this browser does not offer or has turned off. " +
         "Try a current Chrome, Edge, Firefox or Safari, and check that hardware acceleration is on.");
    hooks.error = "no WebGL 2";
    return;
  }

  // Query -> command line: ?autoplay&seed=7&seconds=30
  const query = new URLSearchParams(location.search);
  const args = [];
  if (query.has("autoplay") && query.get("autoplay") !== "0") args.push("--autoplay");
  for (const name of ["seed", "seconds"]) {
    if (query.has(name)) args.push("--" + name, query.get(name));
  }
  if (query.has("verbose")) args.push("--verbose");
  // The site may set settings in a file beside the page, settings.json (its server, for online
  // play: {"serverBaseUrl": "https://scores.example"}), and tests (which control the page before
  // it loads) over those, as --settings does on the desktop. Nothing in an address can.
  const testSettings = window.gobbledorfTestSettings;
  const settingsPath = "/page-settings.json";
  let pageSettings = null;

  // The user data folder goes to IndexedDB shortly after each file in it is written, renamed or
  // removed (one save at a time; a change during a save brings another).
  let syncing = false;
  let dirty = false;
  let saveTimer = 0;
  let saveFailures = 0; // saves that failed in a row
  function saveData() {
    saveTimer = 0;
    if (!dirty) return;
    if (syncing) {
      saveTimer = setTimeout(saveData, 100);
      return;
    }
    dirty = false;
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (!err) {
        saveFailures = 0;
        return;
      }
      // A file that went while it was being saved (a run sent and removed) fails the save: the
      // folder is saved again a moment later, so what is on it now is what the next load finds
      // (a few times in a row; a lasting failure waits for the next change).
      console.warn("gobbledorf: the user data folder could not be saved: " + err);
      if (++saveFailures > 5) return;
      dirty = true;
      if (!saveTimer) saveTimer = setTimeout(saveData, 500);
    });
  }
  function dataChanged(p) {
    if (typeof p !== "string" || !p.startsWith(dataRoot + "/")) return;
    dirty = true;
    if (!saveTimer) saveTimer = setTimeout(saveData, 50);
  }
  function watchDataFolder() {
    for (const name of ["close", "rename", "unlink"]) {
      const original = FS[name];
      FS[name] = function (...a) {
        const result = original.apply(this, a);
        if (name === "close") dataChanged(a[0] && a[0].path);
        else for (const p of a) dataChanged(p);
        return result;
      };
    }
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    locateFile: (name) => fileName(name),
    preRun: [() => {
      if (pageSettings) FS.writeFile(settingsPath, JSON.stringify(pageSettings));
      ENV.XDG_DATA_HOME = dataRoot;
      FS.mkdir(dataRoot);
      FS.mount(IDBFS, {}, dataRoot);
      watchDataFolder();
      addRunDependency("gd-user-data");
      FS.syncfs(true, (err) => {
        if (err) console.warn("gobbledorf: the saved user data could not be read (" + err + "); starting without it");
        removeRunDependency("gd-user-data");
      });
    }],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      // "Downloading data... (loaded/total)" while the packed files arrive.
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) {
        bar.style.width = Math.min(100, (100 * Number(m[1])) / Number(m[2])).toFixed(1) + "%";
        statusLine.textContent = "Downloading… " + (Number(m[2]) / 1048576).toFixed(1) + " MB";
      } else if (text) {
        statusLine.textContent = text.replace("...", "…");
      }
    },
    onProgramStart: () => {
      hooks.started = true;
      bar.style.width = "100%";
      loading.style.display = "none";
      fullscreenButton.style.display = document.fullscreenEnabled ? "block" : "none";
      canvas.focus();
      keepForOffline();
      sendInsets();
    },
    onProgramEnd: (code, why) => {
      hooks.ended = true;
      hooks.exitCode = code;
      hooks.error = why;
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      ended(code === 0 ? "Gobbledorf has ended. Thanks for playing!"
                       : "The game stopped: " + (why || "exit code " + code) + ".");
    },
    // The name card's field: an input over the card (x, y, w, h in drawable pixels), so that a
    // phone's keyboard can type into it; its text goes to the card as it changes, Enter submits,
    // Escape cancels. The game's own keys stay out of it.
    onNameField: (x, y, w, h, text) => {
      if (!nameField) {
        nameField = document.createElement("input");
        nameField.id = "name-field";
        nameField.type = "text";
        nameField.maxLength = 16;
        nameField.autocomplete = "nickname";
        nameField.spellcheck = false;
        nameField.addEventListener("input", () =>
          Module.ccall("gd_web_name_text", null, ["string"], [nameField.value]));
        for (const type of ["keydown", "keypress", "keyup"]) {
          nameField.addEventListener(type, (e) => {
            e.stopPropagation();
            if (type !== "keydown") return;
            if (e.key === "Enter") {
              e.preventDefault();
              Module.ccall("gd_web_name_submit", null, ["string"], [nameField.value]);
            } else if (e.key === "Escape") {
              e.preventDefault();
              Module.ccall("gd_web_name_cancel", null, [], []);
            }
          });
        }
        document.body.appendChild(nameField);
      }
      const box = canvas.getBoundingClientRect();
      const scale = box.width / canvas.width || 1;
      Object.assign(nameField.style, {
        left: box.left + x * scale + "px", top: box.top + y * scale + "px",
        width: w * scale + "px", height: h * scale + "px", fontSize: Math.round(h * scale * 0.45) + "px",
      });
      nameField.value = text;
      nameField.focus();
      nameField.select();
    },
    onNameFieldClose: () => {
      if (!nameField) return;
      nameField.remove();
      nameField = null;
      canvas.focus();
    },
    onAbort: (what) => {
      hooks.ended = true;
      hooks.error = String(what);
      ended("The game stopped: " + what + ".");
    },
  };

  // Once the game runs (its files are all in the browser's HTTP cache by then, so nothing is
  // downloaded twice), the service worker keeps this build for offline play and later visits,
  // and looks for a newer build (sw.js revalidated through the HTTP cache: a 304 when there is
  // none), which it installs for the next visit.
  function keepForOffline() {
    if (!build || !("serviceWorker" in navigator)) return;
    navigator.serviceWorker.register("sw.js", { updateViaCache: "all" })
      .then((registration) => registration.update())
      .catch((e) => console.warn("gobbledorf: the game cannot be kept for offline play: " + e));
  }


  // No page scroll, zoom or context menu under the finger or the mouse.
  for (const type of ["touchstart", "touchmove", "touchend", "gesturestart", "dblclick"]) {
    canvas.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());

  // Hiding the page counts as losing focus: the game hears of it at once.
  document.addEventListener("visibilitychange", () => {
    if (document.hidden && hooks.started && !hooks.ended) Module.ccall("gd_web_hidden", null, [], []);
  });

  // The notch and rounded corners: the page's env(safe-area-inset-*), read off a hidden probe, go to
  // the game in drawable pixels at the start and after every resize or turn of the phone.
  const insetProbe = document.createElement("div");
  insetProbe.style.cssText = "position:fixed;visibility:hidden;pointer-events:none;" +
    "padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)";
  document.body.appendChild(insetProbe);
  function sendInsets() {
    if (!hooks.started || hooks.ended) return;
    const style = getComputedStyle(insetProbe);
    const scale = canvas.width / canvas.clientWidth || window.devicePixelRatio || 1;
    const sides = ["Top", "Right", "Bottom", "Left"].map((s) => (parseFloat(style["padding" + s]) || 0) * scale);
    Module.ccall("gd_web_safe_area", null, ["number", "number", "number", "number"], sides);
  }
  window.addEventListener("resize", () => requestAnimationFrame(sendInsets));

  fullscreenButton.addEventListener("click", () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch((e) => console.warn("fullscreen refused: " + e));
    canvas.focus();
  });

  // The back gesture: one history entry stands in front of the page; going back from it is the
  // game's back key. It is put back only after the player touches the game again, so two backs
  // in a row always leave the page.
  let backArmed = false;
  function armBack() {
    if (backArmed) return;
    history.pushState({ gobbledorf: true }, "");
    backArmed = true;
  }
  window.addEventListener("popstate", () => {
    if (!backArmed) return;
    backArmed = false;
    if (hooks.started && !hooks.ended) Module.ccall("gd_web_back", null, [], []);
  });
  canvas.addEventListener("pointerdown", armBack);

  // The module and the packed files start downloading now, beside the script that asks for
  // them once it runs.
  for (const name of ["gobbledorf.wasm", "gobbledorf.data"]) {
    const link = document.createElement("link");
    link.rel = "preload";
    link.as = "fetch";
    link.crossOrigin = "anonymous";
    link.href = fileName(name);
    document.head.appendChild(link);
  }
  // The site's settings first (none is fine), then the game.
  fetch("settings.json", { cache: "no-store", credentials: "omit" })
    .then((r) => (r.ok ? r.json() : null))
    .catch(() => null)
    .then((site) => {
      const merged = Object.assign({}, site && typeof site === "object" && !Array.isArray(site) ? site : {},
                                   testSettings && typeof testSettings === "object" ? testSettings : {});
      if (Object.keys(merged).length) {
        pageSettings = merged;
        args.push("--settings", settingsPath);
      }
      const script = document.createElement("script");
      script.src = fileName("gobbledorf.js");
      script.onerror = () => fail("The game's files could not be downloaded. Check the connection and reload the page.");
      document.body.appendChild(script);
    });
})();
