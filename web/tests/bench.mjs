// Timings in headless Chromium: a 40000-step run in WebAssembly (with its
// data file in the page's memory and the summary), and a calculation at
// 40000 steps from the key press to the painted frame. Medians of 15.
// Usage: node bench.mjs PAGE_FOLDER
import { chromium } from "playwright-core";
import { servePage, CHROMIUM_ARGS } from "./page_server.mjs";

const server = await servePage(process.argv[2]);
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: CHROMIUM_ARGS });
const page = await browser.newPage({ viewport: { width: 1000, height: 700 } });
await page.goto(server.url);
await page.waitForSelector("body[data-ready=true]");

async function dialog(key, number, entries) {
  await page.keyboard.press(key);
  await page.waitForSelector(`#dialog-${number}[open]`);
  for (const [id, text] of Object.entries(entries)) await page.fill(`#dialog-${number} [data-id="${id}"]`, text);
  await page.focus(`#dialog-${number} input`);
  await page.keyboard.press("Enter");
  await page.waitForFunction((n) => !document.getElementById(`dialog-${n}`).open, number);
}
await dialog("Control+m", 0, { 208: "10000" });
await dialog("Control+s", 3, { 202: "10000", 204: "100000" });

const figures = await page.evaluate(async () => {
  const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
  const calculate = Module.cwrap("web_calculate", "number", ["number"]);
  const writeFile = Module.cwrap("web_write_data_file", "number", []);
  const runs = [];
  for (let n = 0; n < 15; n++) {
    calculate(2);  // intermittent, as the native benchmark's run
    const start = performance.now();
    writeFile();
    runs.push(performance.now() - start);
  }
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  const painted = [];
  for (let n = 0; n < 15; n++) {
    await frame();
    const start = performance.now();
    document.dispatchEvent(new KeyboardEvent("keydown", { key: "c", ctrlKey: true, bubbles: true }));
    await frame();
    painted.push(performance.now() - start);
  }
  return { run: median(runs), painted: median(painted) };
});
console.log(`wasm: run_simulation, 40000 steps with its data file: ${figures.run.toFixed(2)} ms`);
console.log(`wasm: Ctrl+C at 40000 steps over 10000 days to the painted frame: ${figures.painted.toFixed(2)} ms`);

// The band: an edited range to the redrawn band of 1000 runs (the band's
// own time, after the page's 150 ms wait for more typing).
await dialog("Control+m", 0, { 208: "200" });
await page.evaluate(() => Valdoric.command("ranges_view"));
await page.waitForFunction(() => Number(document.body.dataset.bandDone || 0) > 0);
await page.fill("#band-count", "1000");
const bandTimes = [];
for (let n = 0; n < 7; n++) {
  const done = await page.evaluate(() => Number(document.body.dataset.bandDone || 0));
  await page.fill('[data-range="r0.high"]', String(3 + n / 10));
  await page.waitForFunction((d) => Number(document.body.dataset.bandDone || 0) > d, done);
  bandTimes.push(await page.evaluate(() => Number(document.body.dataset.bandMs)));
}
bandTimes.sort((a, b) => a - b);
console.log(`wasm: band of 1000 runs of 800 steps, edited range to redrawn band: ${bandTimes[3]} ms (after a 150 ms pause for typing)`);
await browser.close();
server.close();
