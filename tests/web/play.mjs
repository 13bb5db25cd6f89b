// Plays the browser build (build-web/) in headless Chromium: the page loads, the game's
// first scene appears, a level starts, held keys drive the vehicle, the picture is not
// blank, and a level passed in one visit is still passed after a reload.
//
//   node tests/web/play.mjs [BUILD_DIR]      (CHROMIUM=/path/to/chromium to pick a browser)
import { createServer } from "node:http";
import { readFile, mkdtemp, rm, writeFile } from "node:fs/promises";
import { execFileSync } from "node:child_process";
import { tmpdir } from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(process.argv[2] ?? path.join(here, "../../build-web"));
const shots = process.env.SCREENSHOT_DIR ?? root;
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream", ".json": "application/json" };

// The one scenario the test needs: finish level 1 (index 0) on the persistent store.
const passLevel = JSON.stringify({
  level: 0,
  scene: "Gameplay",
  steps: [
    { trigger: "enter", on: "GamePlay.Player", tag: "Finish" },
    { run: 3.5 },
    { expect: { prefs: { levels0: 1 } } },
  ],
});

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try { return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim(); } catch {}
  }
  throw new Error("no Chromium on PATH (set CHROMIUM)");
}

function serve() {
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, "http://localhost");
    if (url.pathname === "/pass-level.json") {
      res.writeHead(200, { "content-type": "application/json" });
      return res.end(passLevel);
    }
    const file = path.join(root, path.normalize(url.pathname === "/" ? "/index.html" : url.pathname));
    if (!file.startsWith(root)) { res.writeHead(403); return res.end(); }
    try {
      const body = await readFile(file);
      res.writeHead(200, { "content-type": types[path.extname(file)] ?? "application/octet-stream" });
      res.end(body);
    } catch { res.writeHead(404); res.end(); }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
}

async function status(page) {
  return page.evaluate(() => {
    if (typeof Module === "undefined" || !Module.calledRun || !Module.ccall) return null;
    return JSON.parse(Module.ccall("sitedrive_status", "string", [], []));
  });
}

async function waitFor(page, what, predicate, seconds) {
  const end = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < end) {
    last = await status(page).catch(() => null);
    if (last && predicate(last)) return last;
    await new Promise((r) => setTimeout(r, 250));
  }
  check(false, `${what} within ${seconds} s (last status ${JSON.stringify(last)})`);
  return last;
}

// Distinct colours in a screenshot, counted in the page from the PNG itself.
async function distinctColours(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width; c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  }, png);
}

const server = await serve();
const base = `http://127.0.0.1:${server.address().port}/`;
const profile = await mkdtemp(path.join(tmpdir(), "sitedrive-web-"));
const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic",
              "--autoplay-policy=no-user-gesture-required", "--window-size=960,540"];
if (process.getuid?.() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, userDataDir: profile,
                                         args, defaultViewport: { width: 960, height: 540 } });
try {
  const page = await browser.newPage();
  page.on("pageerror", (e) => check(false, `no page error (${e.message})`));
  page.on("console", (m) => { if (m.type() === "error") console.log("console:", m.text()); });

  // 1. The game's first scene.
  await page.goto(base, { waitUntil: "load" });
  const first = await waitFor(page, "the first scene loads", (s) => s.scene, 90);
  check(first && (first.scene === "MainMenu" || first.scene === "Gameplay"), `game starts on its first scene (${first?.scene})`);
  check(first && first.passed.length === 0, "a new browser profile has no passed level");

  // 2. A level, driven with the keyboard.
  await page.goto(base + "?level=0", { waitUntil: "load" });
  await waitFor(page, "level 1 starts", (s) => s.scene === "Gameplay" && s.level === 0, 90);
  await page.click("canvas", { offset: { x: 5, y: 530 } });  // a corner where no control lies
  // As a player at a keyboard: OK on the first-start panel, START the engine, then hold Up.
  await page.keyboard.press("KeyO");
  await new Promise((r) => setTimeout(r, 500));
  await page.keyboard.press("KeyE");
  await new Promise((r) => setTimeout(r, 500));
  await page.keyboard.down("ArrowUp");
  const moving = await waitFor(page, "the truck speeds up under the Up key", (s) => s.speed_kmh > 5, 60);
  await page.keyboard.up("ArrowUp");
  check(moving && moving.speed_kmh > 5, `Up drives the truck (${moving?.speed_kmh?.toFixed(1)} km/h)`);
  const png = await page.screenshot({ encoding: "base64" });
  await writeFile(path.join(shots, "web-level1.png"), Buffer.from(png, "base64"));
  const colours = await distinctColours(page, png);
  check(colours > 50, `the picture is not blank (${colours} colours)`);

  // 3. A passed level survives a reload (the store lives in IndexedDB).
  await page.goto(base + "?headless&scenario=pass-level.json", { waitUntil: "load" });
  await page.waitForFunction(() => window.scenarioDone === true, { timeout: 120000 });
  await page.waitForFunction(() => window.savesPersisted === true, { timeout: 30000 });
  await page.goto(base, { waitUntil: "load" });
  const after = await waitFor(page, "the game starts again", (s) => s.scene, 90);
  check(after && after.passed.includes(0), `level 1 is still passed after a reload (${JSON.stringify(after?.passed)})`);
} finally {
  await browser.close();
  server.close();
  await rm(profile, { recursive: true, force: true });
}
if (failures.length) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
console.log("browser build: all checks held");
