// The web page in headless Chromium: typed values give the native build's
// data file, refused entries change nothing, the canvas shows the chart
// where the mapping puts it in the curves' colours at two sizes, the print
// media is one page with the chart at the top, and nothing goes to the
// console's errors or to any host but this one.
// Usage: node web_test.mjs PAGE_FOLDER NATIVE_CLI OUTPUT_FOLDER
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join, resolve, dirname } from "node:path";
import { createRequire } from "node:module";
import { servePage, CHROMIUM_ARGS } from "./page_server.mjs";

const [pageFolder, cliPath, outFolder] = process.argv.slice(2);
const cli = resolve(cliPath);
const AXE = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
mkdirSync(outFolder, { recursive: true });
let failures = 0;
const check = (ok, what, detail = "") => {
  if (ok) {
    console.log(`ok: ${what}`);
  } else {
    failures++;
    console.error(`FAIL: ${what} ${detail}`);
  }
};

const server = await servePage(pageFolder);
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: CHROMIUM_ARGS });
const consoleErrors = [];
const foreignRequests = [];

async function openPage(options = {}, url = server.url) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const page = await context.newPage();
  page.on("console", (message) => {
    if (message.type() === "error") consoleErrors.push(message.text());
  });
  page.on("pageerror", (error) => consoleErrors.push(String(error)));
  page.on("request", (request) => {
    const url = new URL(request.url());
    if (!["127.0.0.1", "localhost"].includes(url.hostname) && !["data:", "blob:"].includes(url.protocol)) {
      foreignRequests.push(request.url());
    }
  });
  await page.goto(url);
  await page.waitForSelector("body[data-ready=true]");
  return page;
}

const painted = (page) => page.evaluate(() => Number(document.body.dataset.painted || 0));

// A command by its key; waits for the repaint that follows.
async function keyCommand(page, key) {
  const before = await painted(page);
  await page.keyboard.press(key);
  return before;
}

async function waitPainted(page, before) {
  await page.waitForFunction((n) => Number(document.body.dataset.painted || 0) > n, before);
}

// Opens a dialog by its key, types entries (id -> text), presses Enter.
async function typeIntoDialog(page, key, number, entries = {}) {
  const before = await keyCommand(page, key);
  const dialog = `#dialog-${number}`;
  await page.waitForSelector(`${dialog}[open]`);
  for (const [id, text] of Object.entries(entries)) {
    await page.fill(`${dialog} [data-id="${id}"]`, text);
  }
  await page.focus(`${dialog} input`);
  await page.keyboard.press("Enter");
  await page.waitForFunction((selector) => !document.querySelector(selector).open, dialog);
  await waitPainted(page, before);
}

async function downloadData(page) {
  return (await downloadByMenu(page, "#download")).text;
}

async function downloadByMenu(page, item) {
  await page.click("text=File");
  const [download] = await Promise.all([page.waitForEvent("download"), page.click(item)]);
  return { name: download.suggestedFilename(), text: readFileSync(await download.path(), "utf8") };
}

// File → Copy link, and the link opened in a page of its own.
async function openCopiedLink(page, options = {}) {
  await page.click("text=File");
  await page.click("[data-command=copy_link]");
  await page.waitForFunction(() => location.hash.startsWith("#scenario="));
  if (await page.evaluate(() => document.getElementById("dialog-message").open)) {
    await page.click("#dialog-message .ok");
  }
  return openPage(options, await page.evaluate(() => location.href));
}

function nativeFile(args) {
  return execFileSync(cli, ["run", ...args, "--data", "-"], { encoding: "utf8", maxBuffer: 1 << 26 });
}

async function sameAsNative(page, what, args) {
  const web = await downloadData(page);
  const native = nativeFile(args);
  check(web === native, `${what}: ${web.split("\n").length - 1} lines the same as the native file`,
        web === native ? "" : `(first difference near: ${firstDifference(web, native)})`);
  return web;
}

function firstDifference(a, b) {
  let n = 0;
  while (n < a.length && a[n] === b[n]) n++;
  return JSON.stringify(a.slice(Math.max(0, n - 40), n + 40));
}

// --- data files of typed values, settings accumulating as in a session ---
{
  const page = await openPage();
  let before = await keyCommand(page, "Control+c");
  await waitPainted(page, before);
  await sameAsNative(page, "defaults without intervention", []);

  await typeIntoDialog(page, "Control+o", 1);
  await sameAsNative(page, "default one-time windows", ["--one-time", "0.8,10,70"]);

  await typeIntoDialog(page, "Control+i", 2);
  await sameAsNative(page, "default intermittent reduction", ["--intermittent", "0.8,350,50"]);

  const windows = ["--one-time", "0.5,30,20", "--one-time", "0.3,10,40", "--one-time", "0.2,35,50"];
  await typeIntoDialog(page, "Control+o", 1, { 220: "0.5", 221: "30", 222: "20", 223: "0.3",
    224: "10", 225: "40", 226: "0.2", 227: "35", 228: "50" });
  await sameAsNative(page, "windows put in order", windows);

  const main = ["--r0", "3.14159", "--t-max", "100.9", "--initial", "2.5,0.5,0"];
  await typeIntoDialog(page, "Control+m", 0, { 205: "3.14159", 208: "100.9", 211: "2.5", 212: "0.5" });
  await sameAsNative(page, "T_max with a fraction", [...main, ...windows]);

  await typeIntoDialog(page, "Control+i", 2, { 231: "0.6", 232: "20", 233: "50" });
  await sameAsNative(page, "on-threshold below the off-threshold", [...main, "--intermittent", "0.6,20,50"]);

  // Reopened, the main dialog shows R_0 as "  3.14", and OK stores what it shows.
  await typeIntoDialog(page, "Control+m", 0, { 208: "20000.5", 213: "99999" });
  const last = await sameAsNative(page, "T_max beyond the cap, R(0) beyond the population",
    ["--r0", "3.14", "--t-max", "20000.5", "--initial", "2.5,0.5,99999", "--intermittent", "0.6,20,50"]);

  // Every figure in its shortest exact form: the same doubles, bit for bit.
  await typeIntoDialog(page, "Control+m", 0, { 208: "3000", 213: "0" });
  const webFigures = await page.evaluate(() => Module.ccall("web_summary_json", "string", [], []));
  const nativeFigures = execFileSync(cli, ["run", "--r0", "3.14", "--t-max", "3000", "--initial",
    "2.5,0.5,0", "--intermittent", "0.6,20,50", "--json"], { encoding: "utf8" });
  check(webFigures === nativeFigures, "the summary's doubles are the native build's, bit for bit",
        `${webFigures} / ${nativeFigures}`);
    await typeIntoDialog(page, "Control+m", 0, { 208: "20000.5", 213: "99999" });

  // --- refused entries keep the form open and change nothing ---
  before = await keyCommand(page, "Control+m");
  await page.waitForSelector("#dialog-0[open]");
  for (const [id, text, what] of [[205, "", "an empty entry"], [205, "abc", "not a number"],
                                  [205, "nan", "nan"], [211, "-1", "a negative E(0)"],
                                  [206, "0", "a zero period"]]) {
    const shown = await page.inputValue(`#dialog-0 [data-id="${id}"]`);
    await page.fill(`#dialog-0 [data-id="${id}"]`, text);
    await page.click("#dialog-0 .ok");
    const open = await page.evaluate(() => document.getElementById("dialog-0").open);
    const marked = await page.getAttribute(`#dialog-0 [data-id="${id}"]`, "aria-invalid");
    check(open && marked === "true", `${what} refuses OK and the entry is marked`);
    await page.fill(`#dialog-0 [data-id="${id}"]`, shown);
  }
  await page.click("#dialog-0 .cancel");
  await waitPainted(page, before);
  check(await downloadData(page) === last, "after the refusals and Cancel the settings are unchanged");
  const summary = await page.textContent("#summary");
  check(summary.includes("Attack rate") && summary.includes("Switches"), "the summary figures are shown");
  await page.screenshot({ path: join(outFolder, "web-session.png") });
  await page.context().close();
}

// --- scenario files: opened, saved and shared as links ---
{
  const scenarios = [[], ["--one-time", "0.8,10,70"], ["--intermittent", "0.8,350,50"],
    ["--one-time", "0.5,30,20", "--one-time", "0.3,10,40", "--one-time", "0.2,35,50"],
    ["--intermittent", "0.6,20,50", "--t-max", "30"], ["--t-max", "100.9", "--initial", "2.5,0.5,0"],
    ["--t-max", "20000.5"], ["--r0", "2.456"], ["--initial", "2.5,0.5,99999", "--r0", "3.14"]];
  const page = await openPage();
  const file = join(outFolder, "scenario.toml");
  for (const args of scenarios) {
    const what = `scenario ${args.join(" ") || "of the defaults"}`;
    execFileSync(cli, ["run", ...args, "--save-scenario", file]);
    const native = nativeFile(args);
    const before = await painted(page);
    await page.setInputFiles("#scenario-file", file);
    await waitPainted(page, before);
    check(await downloadData(page) === native, `${what}: opened on the page, the same data file`);
    const saved = await downloadByMenu(page, "[data-command=save_scenario]");
    check(saved.text === readFileSync(file, "utf8") && saved.name === "scenario.toml",
          `${what}: Save scenario gives the command line's file`, saved.name);

    const shared = await openCopiedLink(page);
    check(await downloadData(shared) === native, `${what}: the copied link gives the same data file`);
    await shared.context().close();
  }

  // Every setting of the table has its field in its dialog.
  const unlabelled = await page.evaluate(() => JSON.parse(Module.ccall("web_settings_table", "string", [], []))
    .filter((row) => !document.querySelector(`#dialog-${row.dialog} [data-key="${row.key}"]`)).map((row) => row.key));
  check(unlabelled.length === 0, "every setting of the table has its form field", unlabelled.join(" "));

  // A name is shown as text, never as markup, and names the downloads.
  const named = join(outFolder, "named.toml");
  const hostile = "<script>window.hacked = 1</script><b>bold</b>";
  writeFileSync(named, `name = "${hostile.replace(/"/g, '\\"')}"\ndescription = "two\\nlines"\nr0 = 3\n`);
  let before = await painted(page);
  await page.setInputFiles("#scenario-file", named);
  await waitPainted(page, before);
  const shown = await page.evaluate(() => ({
    name: document.getElementById("scenario-name").textContent,
    elements: document.getElementById("scenario-about").querySelectorAll("*").length,
    description: document.getElementById("scenario-description").textContent,
    hacked: window.hacked, title: document.title }));
  check(shown.name === hostile && shown.elements === 2 && shown.hacked === undefined &&
        shown.description === "two\nlines" && shown.title.startsWith(hostile),
        "a name holding <script> is shown as text, in the title too", JSON.stringify(shown));
  await page.screenshot({ path: join(outFolder, "web-named-scenario.png") });
  const namedData = await downloadByMenu(page, "#download");
  check(namedData.name === "script_window.hacked_1_script_b_bold_b_.dat",
        "the data file's download carries the scenario's name", namedData.name);

  // Refused files: the command line's message, nothing changed.
  const last = namedData.text;
  const refused = [["malformed.toml", "r0 = = 3\n"], ["wrong-type.toml", "r0 = true\n"],
    ["unknown.toml", "r_0 = 3\n"], ["newer.toml", "format = 2\n"], ["refused.toml", "[initial]\nI = -1\n"],
    ["empty-list.toml", "one_time = []\n"]];
  for (const [name, text] of refused) {
    writeFileSync(join(outFolder, name), text);
    let message = "";
    try {
      execFileSync(cli, ["run", "--scenario", name], { cwd: outFolder, stdio: "pipe" });
    } catch (error) {
      message = String(error.stderr).replace(/^valdoric-cli: /, "").trimEnd();
    }
    await page.setInputFiles("#scenario-file", join(outFolder, name));
    await page.waitForSelector("#dialog-message[open]");
    const pageMessage = await page.textContent("#message-text");
    check(message !== "" && pageMessage === message, `${name}: the page shows the command line's message`,
          `${JSON.stringify(pageMessage)} / ${JSON.stringify(message)}`);
    if (name === "refused.toml") await page.screenshot({ path: join(outFolder, "web-refused-scenario.png") });
    await page.click("#dialog-message .ok");
  }
  check(await downloadData(page) === last, "after the refused files the settings are unchanged");
  await page.context().close();

  // A fragment that cannot be read: a message, and the defaults.
  for (const [fragment, what] of [["%%%", "not base64url"], ["_w", "not UTF-8"],
                                  [Buffer.from("latent = 0\n").toString("base64url"), "a refused value"]]) {
    const linked = await openPage({}, `${server.url}#scenario=${fragment}`);
    const message = await linked.textContent("#message-text");
    check(await linked.evaluate(() => document.getElementById("dialog-message").open) &&
          message.includes("cannot be opened") && (what !== "a refused value" || message.includes("link:1: latent")),
          `a link with ${what} says it cannot be opened`, message);
    await linked.click("#dialog-message .ok");
    before = await keyCommand(linked, "Control+c");
    await waitPainted(linked, before);
    check(await downloadData(linked) === nativeFile([]), `a link with ${what} keeps the defaults`);
    await linked.context().close();
  }
}

// --- kept runs compared: the same figures as valdoric-cli compare ---
{
  const page = await openPage({ viewport: { width: 1400, height: 800 } });
  let before = await keyCommand(page, "Control+c");
  await waitPainted(page, before);
  await page.keyboard.press("Control+k");
  await typeIntoDialog(page, "Control+o", 1, { 220: "0.6", 221: "30", 222: "90" });
  await page.keyboard.press("Control+k");
  await typeIntoDialog(page, "Control+m", 0, { 205: "3" });
  await page.keyboard.press("Control+k");
  await typeIntoDialog(page, "Control+i", 2);
  await page.click("text=Compare");
  before = await painted(page);
  await page.click("[data-command=compare_view]");
  await waitPainted(page, before);
  before = await painted(page);
  await page.check("#compare-baseline");
  await waitPainted(page, before);
  const webJson = await page.evaluate(() => Valdoric.comparisonJson());
  const rows = await page.locator("#comparison-table tbody tr").count();
  check(rows === 5, "the table has the baseline, 3 kept runs and the current one", String(rows));

  // Save scenario set is in the Compare menu.
  await page.click("text=Compare");
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("[data-command=save_set]")]);
  const setPath = join(outFolder, "compared-set.toml");
  writeFileSync(setPath, readFileSync(await download.path()));
  const cliJson = execFileSync(cli, ["compare", setPath, "--baseline", "--json"], { encoding: "utf8" });
  check(webJson !== "" && webJson === cliJson, "the page's comparison figures are valdoric-cli compare's, bit for bit",
        `${webJson.slice(0, 200)} / ${cliJson.slice(0, 200)}`);
  await page.click("text=Compare");
  const [csvDownload] = await Promise.all([page.waitForEvent("download"), page.click("[data-command=comparison_csv]")]);
  const cliCsv = execFileSync(cli, ["compare", setPath, "--baseline", "--csv", "-"], { encoding: "utf8" });
  check(readFileSync(await csvDownload.path(), "utf8") === cliCsv, "Download comparison CSV gives valdoric-cli's CSV");
  await page.screenshot({ path: join(outFolder, "web-comparison.png") });

  // A shared link reopens the same set, compared.
  const shared = await openCopiedLink(page, { viewport: { width: 1400, height: 800 } });
  await shared.check("#compare-baseline");
  const sharedJson = await shared.evaluate(() => Valdoric.comparisonJson());
  check(sharedJson === webJson, "a shared link reopens the same comparison", sharedJson.slice(0, 120));

  // Removing a kept run.
  await page.click("#comparison-table tbody tr:nth-child(2) button");
  check(await page.locator("#comparison-table tbody tr").count() === 4, "a kept run is removed");
  await shared.context().close();
  await page.context().close();
}

// --- ranges: the band's figures are valdoric-cli band's, recomputed as ranges are edited ---
{
  const page = await openPage({ viewport: { width: 1400, height: 800 } });
  const bandDone = () => page.evaluate(() => Number(document.body.dataset.bandDone || 0));
  const waitBand = (after) => page.waitForFunction((n) => Number(document.body.dataset.bandDone || 0) > n, after);
  let before = await keyCommand(page, "Control+c");
  await waitPainted(page, before);
  await page.click("text=Compare");
  await page.click("[data-command=ranges_view]");
  await waitBand(0);
  check(await page.locator("#ranges-table tbody tr").count() === 1, "the ranges start with one of R_0");
  // Editing: low and high typed, a second range added, Sobol points.
  let done = await bandDone();
  await page.fill('[data-range="r0.low"]', "2");
  await page.fill('[data-range="r0.high"]', "3");
  await page.selectOption("#range-key", "latent");
  await page.click("#range-add");
  await page.fill('[data-range="latent.low"]', "4");
  await page.fill('[data-range="latent.high"]', "6");
  await page.fill("#band-count", "300");
  await waitBand(done);
  const webJson = await page.evaluate(() => Valdoric.bandJson());
  const cliJson = execFileSync(cli, ["band", "--range", "r0=2:3", "--range", "latent=4:6", "--samples", "300", "--json"],
                               { encoding: "utf8" });
  check(webJson !== "" && webJson === cliJson, "the page's band figures are valdoric-cli band's, bit for bit",
        `${webJson.slice(0, 300)} / ${cliJson.slice(0, 300)}`);
  const median = await page.locator("#band-table tbody tr:first-child td:nth-child(4)").textContent();
  check(median === JSON.parse(cliJson).summary.peak_infectious.median.toFixed(2), "the summary ranges show the median peak", median);
  // The canvas shows the band: light red between P5 and P95 at the peak.
  const shaded = await page.evaluate(() => {
    const canvas = document.getElementById("chart");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let light = 0;
    for (let k = 0; k < data.length; k += 4) light += data[k] === 255 && data[k + 1] > 150 && data[k + 1] < 230 ? 1 : 0;
    return light;
  });
  check(shaded > 2000, "the band is shaded on the canvas", String(shaded));
  await page.screenshot({ path: join(outFolder, "web-band.png") });
  // A refused range says why and draws no band.
  done = await bandDone();
  await page.fill('[data-range="latent.low"]', "0");
  await page.waitForFunction(() => document.getElementById("band-message").textContent !== "");
  const refusal = await page.textContent("#band-message");
  check(/latent=0:6 "0": a period must not be zero/.test(refusal), "a refused range says which and why", refusal);
  await page.fill('[data-range="latent.low"]', "4");
  await waitBand(done);

  // Copy link carries the ranges: the link opens the same band.
  const shared = await openCopiedLink(page, { viewport: { width: 1400, height: 800 } });
  check(shared.url().includes("&ranges="), "the band's link carries its ranges");
  await shared.waitForFunction(() => Number(document.body.dataset.bandDone || 0) > 0);
  check(await shared.evaluate(() => Valdoric.bandJson()) === cliJson, "a shared link reopens the same band");
  await shared.context().close();

  // A band of 1000 members on the phone: the page fits, and answers while it computes.
  await page.context().close();
}
{
  const page = await openPage({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
  await page.evaluate(() => Valdoric.command("calculate"));
  await page.evaluate(() => Valdoric.command("ranges_view"));
  await page.waitForFunction(() => Number(document.body.dataset.bandDone || 0) > 0);
  const fits = await page.evaluate(() => document.documentElement.scrollWidth <= screen.width);
  check(fits, "phone: the ranges fit without horizontal scrolling");
  await page.addScriptTag({ path: AXE });
  const result = await page.evaluate(() => axe.run(document, { resultTypes: ["violations"] }));
  check(result.violations.length === 0, "axe-core: no violation with the ranges shown",
        result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target).join(" ")}`).join("; "));
  await page.screenshot({ path: join(outFolder, "web-band-phone.png"), fullPage: true });
  // The fit dialog's fields and buttons stay within the phone's width.
  await page.evaluate(() => Valdoric.command("ranges_view"));
  await page.evaluate(() => Valdoric.command("fit"));
  await page.waitForSelector("#dialog-fit[open]");
  const outside = await page.evaluate(() => [...document.querySelectorAll("#dialog-fit select, #dialog-fit input, #dialog-fit button")]
    .filter((part) => { const box = part.getBoundingClientRect(); return box.left < 0 || box.right > screen.width + 0.5; })
    .map((part) => part.id || part.value));
  check(outside.length === 0, "phone: the fit dialog's fields and buttons fit the width", outside.join(", "));
  await page.keyboard.press("Escape");
  // A range with a long key (a window's reduction) keeps its Remove button
  // on the screen, and the page its width.
  await page.evaluate(() => Valdoric.command("one_time"));
  await page.waitForSelector("#dialog-1[open]");
  await page.press('#dialog-1 [data-id="220"]', "Enter");
  await page.evaluate(() => Valdoric.command("ranges_view"));
  await page.selectOption("#range-key", "one_time.1.reduction");
  await page.click("#range-add");
  await page.waitForFunction(() => document.querySelectorAll("#ranges-table tbody tr").length === 2);
  const cut = await page.evaluate(() => [...document.querySelectorAll("#ranges button, #ranges input, #ranges select")]
    .filter((part) => { const box = part.getBoundingClientRect(); return box.right > screen.width + 0.5; })
    .map((part) => part.getAttribute("aria-label") || part.id || part.textContent));
  check(cut.length === 0, "phone: a range of a window's reduction leaves every button and field on the screen", cut.join(", "));
  // (A phone's browser widens its layout to what overflows: the screen's
  // width is the measure.)
  check(await page.evaluate(() => document.documentElement.scrollWidth <= screen.width),
        "phone: the ranges with a long key fit without horizontal scrolling",
        String(await page.evaluate(() => document.documentElement.scrollWidth)));
  await page.evaluate(() => Valdoric.command("ranges_view"));
  // The comparison of two kept runs fits too.
  await page.evaluate(() => { Valdoric.command("keep"); Valdoric.command("keep"); Valdoric.command("compare_view"); });
  await page.waitForFunction(() => Valdoric.comparisonJson() !== "");
  check(await page.evaluate(() => document.documentElement.scrollWidth <= screen.width),
        "phone: the comparison fits without horizontal scrolling",
        String(await page.evaluate(() => document.documentElement.scrollWidth)));
  await page.screenshot({ path: join(outFolder, "web-comparison-phone.png"), fullPage: true });
  await page.evaluate(() => Valdoric.command("compare_view"));
  // Every text of every view is drawn at least 11 CSS pixels high on the
  // phone (the window program's chart keeps its own sizes).
  for (const view of ["view_curves", "view_rt"]) {
    await page.evaluate((v) => Valdoric.command(v), view);
    const smallest = await page.evaluate(() => Module.valdoricSmallestText / devicePixelRatio);
    check(smallest >= 11 - 1e-9, `phone: the ${view.slice(5)} chart's smallest text is ${smallest.toFixed(1)} CSS px`);
  }
  await page.evaluate(() => Valdoric.command("view_curves"));
  await page.context().close();
}

// --- the planner's units: population, dates and R(t) as valdoric-cli gives them ---
{
  const page = await openPage({ viewport: { width: 1300, height: 800 } });
  let before = await painted(page);
  await page.evaluate(() => Valdoric.command("planner"));
  await page.waitForSelector("#dialog-4[open]");
  await page.fill('#dialog-4 [data-id="241"]', "250000");
  await page.fill('#dialog-4 [data-id="242"]', "2027-03-01");
  await page.press('#dialog-4 [data-id="242"]', "Enter");
  await waitPainted(page, before);
  // A window's days show their dates as they are typed.
  await page.evaluate(() => Valdoric.command("one_time"));
  await page.waitForSelector("#dialog-1[open]");
  await page.fill('#dialog-1 [data-id="221"]', "10");
  await page.fill('#dialog-1 [data-id="222"]', "45.5");
  check(await page.textContent('#dialog-1 [data-id="221"] + .day-date') === "2027-03-11" &&
        await page.textContent('#dialog-1 [data-id="222"] + .day-date') === "2027-04-15",
        "a day field shows its date beside it");
  before = await painted(page);
  await page.press('#dialog-1 [data-id="222"]', "Enter");
  await waitPainted(page, before);
  const args = ["--population", "250000", "--start-date", "2027-03-01", "--one-time", "0.8,10,45.5"];
  const webTable = (await downloadByMenu(page, "#download-days")).text;
  const cliTable = execFileSync(cli, ["run", ...args, "--table", "-"], { encoding: "utf8" });
  check(webTable === cliTable, "the page's day table is valdoric-cli run --table's, byte for byte",
        webTable === cliTable ? "" : firstDifference(webTable, cliTable));
  const summary = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll("#figures td")]
    .map((cell) => [cell.dataset.key, cell.textContent])));
  const cliSummary = JSON.parse(execFileSync(cli, ["run", ...args, "--json"], { encoding: "utf8" }));
  check(summary.population === "250000" && summary.peak_date === cliSummary.peak_date &&
        summary.rt_below_one_date === cliSummary.rt_below_one_date &&
        summary.peak_infectious_persons === cliSummary.peak_infectious_persons.toFixed(0),
        "the summary gives the population, the peak in persons and the dates", JSON.stringify(summary));
  // Both settings go with the scenario file and the link.
  const saved = await downloadByMenu(page, "[data-command=save_scenario]");
  check(saved.text.includes("population = 250000\n") && saved.text.includes("start_date = 2027-03-01\n"),
        "Save scenario keeps the population and the start date", saved.text.slice(0, 200));
  const shared = await openCopiedLink(page);
  check((await downloadByMenu(shared, "#download-days")).text === cliTable,
        "the copied link keeps both settings: the same day table");
  await shared.context().close();
  // The R(t) view, as the menu says.
  before = await painted(page);
  await page.evaluate(() => Valdoric.command("view_rt"));
  await waitPainted(page, before);
  check(await page.getAttribute('[data-view="rt"]', "aria-checked") === "true" &&
        (await page.getAttribute("#chart", "aria-label")).startsWith("Chart of R(t)"),
        "View → R(t) draws R(t) and says so");
  await page.screenshot({ path: join(outFolder, "web-rt.png") });
  await page.addScriptTag({ path: AXE });
  const result = await page.evaluate(() => axe.run(document, { resultTypes: ["violations"] }));
  check(result.violations.length === 0, "axe-core: no violation with the R(t) view and dates",
        result.violations.map((v) => `${v.id} (${v.impact})`).join("; "));
  await page.context().close();
}

// --- hospital care: the page's care outputs are valdoric-cli's ---
{
  const page = await openPage({ viewport: { width: 1300, height: 800 } });
  let before = await painted(page);
  await page.evaluate(() => Valdoric.command("planner"));
  await page.waitForSelector("#dialog-4[open]");
  await page.fill('#dialog-4 [data-id="241"]', "250000");
  await page.press('#dialog-4 [data-id="241"]', "Enter");
  await waitPainted(page, before);
  before = await painted(page);
  await page.evaluate(() => Valdoric.command("care"));
  await page.waitForSelector("#dialog-5[open]");
  await page.fill('#dialog-5 [data-id="256"]', "120");
  await page.fill('#dialog-5 [data-id="257"]', "12");
  await page.fill('#dialog-5 [data-id="260"]', "90");
  await page.fill('#dialog-5 [data-id="261"]', "180");
  await page.press('#dialog-5 [data-id="261"]', "Enter");
  await waitPainted(page, before);
  const args = ["--population", "250000", "--beds", "120,12", "--capacity", "90,180,"];
  const webTable = (await downloadByMenu(page, "#download-days")).text;
  const cliTable = execFileSync(cli, ["run", ...args, "--table", "-"], { encoding: "utf8" });
  check(webTable === cliTable && webTable.split("\n")[0].endsWith(",admissions,ward,icu,ward_beds,icu_beds"),
        "the page's day table with care is valdoric-cli's, byte for byte",
        webTable === cliTable ? "" : firstDifference(webTable, cliTable));
  const summary = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll("#figures td")]
    .map((cell) => [cell.dataset.key, cell.textContent])));
  const cliSummary = JSON.parse(execFileSync(cli, ["run", ...args, "--json"], { encoding: "utf8" }));
  check(summary.ward_days_over === cliSummary.ward_days_over.toFixed(0) &&
        summary.icu_excess_bed_days === cliSummary.icu_excess_bed_days.toFixed(0) &&
        summary.admissions === cliSummary.admissions.toFixed(0),
        "the summary gives the care figures valdoric-cli gives", JSON.stringify(summary));
  const saved = await downloadByMenu(page, "[data-command=save_scenario]");
  check(saved.text.includes("\n[care]\n") && saved.text.includes("hospital_beds = 120\n") &&
        saved.text.includes("\n[[care.capacity]]\nfrom = 90\nhospital_beds = 180\n"),
        "Save scenario holds the care table", saved.text);
  const shared = await openCopiedLink(page);
  check((await downloadByMenu(shared, "#download-days")).text === cliTable, "a link carries the care settings");
  await shared.context().close();
  before = await painted(page);
  await page.evaluate(() => Valdoric.command("view_care"));
  await waitPainted(page, before);
  check((await page.getAttribute("#chart", "aria-label")).startsWith("Chart of the ward and ICU beds"),
        "View → Care draws the beds occupied against the beds there are");
  await page.screenshot({ path: join(outFolder, "web-care.png") });
  // Kept and compared, the care figures come in the comparison's table.
  await page.evaluate(() => { Valdoric.command("keep"); Valdoric.command("compare_view"); });
  await page.waitForFunction(() => Valdoric.comparisonJson() !== "");
  check(await page.evaluate(() => !document.querySelector("#comparison-table .care-column").hidden &&
                                  document.querySelectorAll("#comparison-table tbody tr")[0].children.length === 11),
        "the comparison panel shows the care figures");
  check(await page.locator("#compare-compartment option").count() === 5,
        "the comparison offers only the quantities it draws (S, E, I, R, R(t))");
  await page.evaluate(() => Valdoric.command("compare_view"));
  // The band of the town: its beds occupied and its chance over capacity
  // are valdoric-cli band's.
  await page.evaluate(() => Valdoric.command("ranges_view"));
  await page.waitForFunction(() => Number(document.body.dataset.bandDone || 0) > 0);
  const bandArgs = ["band", ...args, "--range", "r0=2:3", "--samples", "200"];
  await page.click("text=Compare");
  const [bandCsv] = await Promise.all([page.waitForEvent("download"), page.click("[data-command=band_csv]")]);
  check(readFileSync(await bandCsv.path(), "utf8") === execFileSync(cli, [...bandArgs, "--csv", "-"], { encoding: "utf8" }),
        "the page's band CSV with care is valdoric-cli's, byte for byte");
  await page.selectOption("#band-compartment", "7");
  await page.waitForFunction(() => Valdoric.bandJson().includes('"compartment": "over"'));
  check(await page.evaluate(() => Valdoric.bandJson()) ===
        execFileSync(cli, [...bandArgs, "--compartment", "over", "--json"], { encoding: "utf8" }),
        "the page's chance over capacity is valdoric-cli's");
  check(/^Chance over capacity over 200 runs .*: the median run is short of ward beds on \d+ days/.test(
          await page.getAttribute("#chart", "aria-label")), "the chart says the chance over capacity",
        await page.getAttribute("#chart", "aria-label"));
  check(await page.locator("#band-table tbody th", { hasText: "Days short of ICU beds" }).count() === 1,
        "the band's summary has the days short of beds");
  await page.screenshot({ path: join(outFolder, "web-band-care.png") });
  await page.addScriptTag({ path: AXE });
  const result = await page.evaluate(() => axe.run(document, { resultTypes: ["violations"] }));
  check(result.violations.length === 0, "axe-core: no violation with the care view and its band",
        result.violations.map((v) => `${v.id} (${v.impact})`).join("; "));
  await page.evaluate(() => Valdoric.command("ranges_view"));
  // No care outputs: the day table is the one without care again.
  before = await painted(page);
  await page.evaluate(() => Valdoric.command("care"));
  await page.waitForSelector("#dialog-5[open]");
  await page.click("#dialog-5 .no-care");
  await waitPainted(page, before);
  check(!(await downloadByMenu(page, "#download-days")).text.split("\n")[0].includes("ward"),
        "No care outputs leaves the run without them");
  await page.context().close();
}

// --- observed cases and the fit: the page's fit is valdoric-cli fit's ---
{
  const casesPath = resolve(dirname(new URL(import.meta.url).pathname), "../../docs/examples/cases.csv");
  const page = await openPage({ viewport: { width: 1400, height: 900 } });
  let before = await keyCommand(page, "Control+c");
  await waitPainted(page, before);
  const blackPixels = () => page.evaluate(() => {
    const canvas = document.getElementById("chart");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let black = 0;
    for (let k = 0; k < data.length; k += 4) black += data[k] + data[k + 1] + data[k + 2] === 0 ? 1 : 0;
    return black;
  });
  const blackBefore = await blackPixels();
  before = await painted(page);
  await page.setInputFiles("#observed-file", casesPath);
  await waitPainted(page, before);
  check(await blackPixels() > blackBefore + 200, "the observations are drawn over the chart as markers");
  // The counts are of the scenario's population, set in its own dialog.
  before = await painted(page);
  await page.evaluate(() => Valdoric.command("planner"));
  await page.waitForSelector("#dialog-4[open]");
  await page.fill('#dialog-4 [data-id="241"]', "250000");
  await page.press('#dialog-4 [data-id="241"]', "Enter");
  await waitPainted(page, before);
  await page.evaluate(() => Valdoric.command("fit"));
  await page.waitForSelector("#dialog-fit[open]");
  check(await page.textContent("#fit-population") === "250000", "the fit's counts are of the scenario's population");
  await page.selectOption("#fit-kind", "1");
  await page.fill("#fit-day0", "2026-03-02");
  await page.press("#fit-day0", "Tab");
  await page.check('#fit-keys input[value="infectious"]');
  await page.click("#fit-start");
  await page.waitForFunction(() => document.body.dataset.fitDone);
  const webJson = await page.evaluate(() => Valdoric.fitJson());
  const cliJson = execFileSync(cli, ["fit", "--observed", casesPath, "--kind", "incidence", "--population", "250000",
                                     "--day0", "2026-03-02", "--fit", "r0,infectious", "--json"], { encoding: "utf8" });
  check(webJson !== "" && webJson === cliJson, "the page's fit is valdoric-cli fit's, bit for bit",
        `${webJson.slice(0, 300)} / ${cliJson.slice(0, 300)}`);
  await page.screenshot({ path: join(outFolder, "web-fit.png") });
  before = await painted(page);
  await page.click("#fit-apply");
  await waitPainted(page, before);
  const saved = await page.evaluate(() => Module.cwrap("web_save_scenario", "string", [])());
  const fitted = JSON.parse(cliJson).fitted[0].value;
  check(saved.includes(`r0 = ${fitted}\n`), "OK applies the fitted scenario", saved.slice(0, 120));
  await page.context().close();
}

// --- the canvas: frame corners and curve colours at two sizes ---
// (Canvases large enough for the chart's own text size: a smaller one makes
// room for larger text, tested with the phone.)
for (const [width, height, scale] of [[1300, 800, 1], [1500, 700, 2]]) {
  const page = await openPage({ viewport: { width, height }, deviceScaleFactor: scale });
  await page.keyboard.press("Control+c");
  await typeIntoDialog(page, "Control+s", 3, { 204: "100000" });
  const probe = await page.evaluate(() => {
    const canvas = document.getElementById("chart");
    const context = canvas.getContext("2d");
    const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const value = Module.cwrap("web_table_value", "number", ["number", "number"]);
    const steps = Module.cwrap("web_step_count", "number", [])();
    const s = Math.min(canvas.width / 2400, canvas.height / 1400);
    const device = (x, y) => [Math.floor((x + 200) * s + 0.5), Math.floor((1200 - y) * s + 0.5)];
    const pixel = (x, y) => {
      const i = 4 * (y * canvas.width + x);
      return [data[i], data[i + 1], data[i + 2]];
    };
    const near = (x, y, reach, test) => {
      for (let dy = -reach; dy <= reach; dy++) {
        for (let dx = -reach; dx <= reach; dx++) {
          const px = x + dx, py = y + dy;
          if (px >= 0 && py >= 0 && px < canvas.width && py < canvas.height && test(pixel(px, py))) return true;
        }
      }
      return false;
    };
    const dark = ([r, g, b]) => r < 90 && g < 90 && b < 90;
    const corners = [[0, 0], [2000, 0], [0, 1000], [2000, 1000]].map(([x, y]) => near(...device(x, y), 1, dark));
    const colours = [dark, ([r, g, b]) => b > 150 && r < 110 && g < 110, ([r, g, b]) => r > 150 && g < 110 && b < 110,
                     ([r, g, b]) => g > 150 && r < 110 && b < 110];
    const mapY = (v) => Math.trunc(v * (1000 / 100000) + 0.5);
    const mapX = (t) => Math.trunc(t * 10 + 0.5);
    const curves = [0, 1, 2, 3].map((k) => {
      let best = 1, bestGap = -1;
      for (let j = 1; j < steps - 1; j++) {
        let gap = Infinity;
        for (let other = 0; other < 4; other++) {
          if (other !== k) gap = Math.min(gap, Math.abs(mapY(value(j, k)) - mapY(value(j, other))));
        }
        if (gap > bestGap) { bestGap = gap; best = j; }
      }
      return near(...device(mapX(best * 0.25), mapY(value(best, k))), Math.ceil(2 * devicePixelRatio), colours[k]);
    });
    // Nothing right of the 12:7 picture when the area is wider than that.
    const right = Math.ceil(2400 * s) + 2;
    let blankRight = true;
    for (let y = 0; y < canvas.height && right < canvas.width; y += 7) {
      blankRight = blankRight && pixel(right, y).every((c) => c === 255);
    }
    return { corners, curves, blankRight, size: [canvas.width, canvas.height] };
  });
  const what = `${width}x${height} at ${scale}x (canvas ${probe.size.join("x")})`;
  check(probe.corners.every(Boolean), `${what}: the frame corners are where the mapping puts them`,
        JSON.stringify(probe.corners));
  check(probe.curves.every(Boolean), `${what}: each curve shows its colour`, JSON.stringify(probe.curves));
  check(probe.blankRight, `${what}: the 12:7 picture leaves the rest of the area blank`);
  await page.screenshot({ path: join(outFolder, `web-chart-${width}x${height}-${scale}x.png`) });

  if (scale === 1) {
    const pdf = join(outFolder, "web-print.pdf");
    await page.waitForFunction(() => document.body.dataset.printPainted === document.body.dataset.painted);
    await page.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
    const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
    check(/^Pages:\s+1$/m.test(info), "the printout is one page");
    // Ink of the page at 50 dots per inch: the chart's box.
    const pgm = execFileSync("pdftoppm", ["-r", "50", "-gray", pdf]);
    const header = pgm.toString("latin1", 0, 40).split(/\s+/);
    const [w, h] = [Number(header[1]), Number(header[2])];
    const pixels = pgm.subarray(pgm.length - w * h);
    let top = h, bottom = -1, left = w, rightInk = -1;
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        if (pixels[y * w + x] < 200) {
          top = Math.min(top, y); bottom = Math.max(bottom, y);
          left = Math.min(left, x); rightInk = Math.max(rightInk, x);
        }
      }
    }
    const inches = (n) => (n / 50).toFixed(2);
    // The chart's logical window leaves a margin above the caption: about a
    // third of an inch on an 8.2-inch picture, 4.78 inches high.
    check(top < 0.6 * 50 && bottom < 5.2 * 50, "the chart is at the top of the page",
          `ink from ${inches(top)} to ${inches(bottom)} inches`);
    const frameWidth = (rightInk - left) / 50;
    check(frameWidth > 6.5 && frameWidth <= 8.25, "the chart is about 8.2 inches wide",
          `ink ${frameWidth.toFixed(2)} inches wide`);
  }
  await page.context().close();
}

// --- phones and tablets: everything fits and works by tap ---
for (const [width, height, name] of [[390, 844, "phone"], [768, 1024, "tablet"]]) {
  const page = await openPage({ viewport: { width, height }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
  const fits = () => page.evaluate(() => document.documentElement.scrollWidth <= screen.width);
  check(await fits(), `${name}: no horizontal scrolling before a calculation`);
  // The title block is scaled to fit: nothing drawn beyond the canvas' right part.
  const before = await painted(page);
  if (await page.isVisible("#menu-button")) await page.tap("#menu-button");
  await page.tap("text=No intervention");
  await page.tap("[data-command=calculate]");
  await waitPainted(page, before);
  const layout = await page.evaluate(() => ({
    canvas: document.getElementById("chart").getBoundingClientRect().width, inner: window.innerWidth,
    scroll: document.documentElement.scrollWidth,
    summaryBelow: document.getElementById("summary").getBoundingClientRect().top >=
                  document.getElementById("chart").getBoundingClientRect().bottom - 1 }));
  check(layout.canvas >= 0.9 * layout.inner && layout.scroll <= layout.inner,
        `${name}: a tap on Calculate works, the chart is ${Math.round(layout.canvas)} of ${layout.inner} px wide, no horizontal scrolling`);
  if (width < 700) check(layout.summaryBelow, `${name}: the summary is below the chart`);
  await page.screenshot({ path: join(outFolder, `web-${name}-${width}x${height}.png`), fullPage: true });

  for (const [command, number] of [["main", 0], ["one_time", 1], ["intermittent", 2], ["scale", 3], ["planner", 4],
                                   ["care", 5]]) {
    await page.evaluate((c) => Valdoric.command(c), command);
    const dialog = `#dialog-${number}`;
    await page.waitForSelector(`${dialog}[open]`);
    const outside = await page.evaluate((selector) => {
      const inside = (box) => box.left >= 0 && box.top >= 0 && box.right <= screen.width + 0.5 &&
                              box.bottom <= window.innerHeight + 0.5 && box.width > 0;
      const parts = [document.querySelector(selector), ...document.querySelectorAll(`${selector} input, ${selector} button`)];
      return parts.filter((part) => !inside(part.getBoundingClientRect())).map((part) => part.dataset.id || part.textContent);
    }, dialog);
    check(outside.length === 0, `${name}: dialog ${number} fits the screen with all its fields and buttons`, outside.join(", "));
    if (number === 0) await page.screenshot({ path: join(outFolder, `web-${name}-dialog.png`) });
    const shown = await painted(page);
    await page.tap(`${dialog} .ok`);
    await page.waitForFunction((selector) => !document.querySelector(selector).open, dialog);
    if (number !== 3) await waitPainted(page, shown);
  }
  check(await fits(), `${name}: still no horizontal scrolling after the dialogs`);
  await page.context().close();
}

// --- accessibility: axe-core finds no violation ---
{
  const page = await openPage();
  const audit = async (what) => {
    await page.addScriptTag({ path: AXE });
    const result = await page.evaluate(() => axe.run(document, { resultTypes: ["violations"] }));
    check(result.violations.length === 0, `axe-core: no violation ${what}`,
          result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target).join(" ")}`).join("; "));
  };
  await audit("with the page idle");
  let before = await keyCommand(page, "Control+c");
  await waitPainted(page, before);
  await audit("after a calculation");
  const label = await page.getAttribute("#chart", "aria-label");
  check(/no intervention, R_0 2\.50: peak I 11966\.45 per 100K on day 99\.75/.test(label),
        "the chart's text alternative says the mode, R_0 and the peak", label);
  for (const [command, number] of [["main", 0], ["one_time", 1], ["intermittent", 2], ["scale", 3], ["planner", 4],
                                   ["care", 5]]) {
    await page.focus("#menu-list .menu-title");
    await page.evaluate((c) => Valdoric.command(c), command);
    await page.waitForSelector(`#dialog-${number}[open]`);
    await audit(`with dialog ${number} open`);
    const focusInside = await page.evaluate((n) => document.getElementById(`dialog-${n}`).contains(document.activeElement), number);
    check(focusInside, `dialog ${number} holds the focus`);
    await page.keyboard.press("Escape");
    await page.waitForFunction((n) => !document.getElementById(`dialog-${n}`).open, number);
    const back = await page.evaluate(() => document.activeElement && document.activeElement.classList.contains("menu-title"));
    check(back, `closing dialog ${number} gives the focus back`);
  }

  // Save chart as PNG: twice the screen's density, the frame's corners black.
  await page.click("text=File");
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("[data-command=save_png]")]);
  const png = readFileSync(await download.path());
  const [pngWidth, pngHeight] = [png.readUInt32BE(16), png.readUInt32BE(20)];
  const expected = await page.evaluate(() => {
    const canvas = document.getElementById("chart");
    return [Math.round(canvas.clientWidth * 2), Math.round(canvas.clientHeight * 2)];
  });
  check(png.subarray(1, 4).toString() === "PNG" && pngWidth === expected[0] && pngHeight === expected[1],
        `Save chart as PNG gives ${pngWidth}x${pngHeight} (expected ${expected.join("x")})`, download.suggestedFilename());
  const corners = await page.evaluate(async (base64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const s = Math.min(image.width / 2400, image.height / 1400);
    return [[0, 0], [2000, 0], [0, 1000], [2000, 1000]].map(([x, y]) => {
      const px = Math.floor((x + 200) * s + 0.5), py = Math.floor((1200 - y) * s + 0.5);
      const data = context.getImageData(px - 2, py - 2, 5, 5).data;
      for (let i = 0; i < data.length; i += 4) if (data[i] < 90 && data[i + 1] < 90 && data[i + 2] < 90) return true;
      return false;
    });
  }, png.toString("base64"));
  check(corners.every(Boolean), "the PNG's frame corners are black", JSON.stringify(corners));
  await page.context().close();
}

// --- offline after one visit ---
{
  const page = await openPage();
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve, { once: true }));
    }
  });
  const online = await (async () => {
    const before = await keyCommand(page, "Control+c");
    await waitPainted(page, before);
    return downloadData(page);
  })();
  await page.context().setOffline(true);
  await page.reload();
  await page.waitForSelector("body[data-ready=true]");
  const before = await keyCommand(page, "Control+c");
  await waitPainted(page, before);
  const offline = await downloadData(page);
  check(offline === online && offline === nativeFile([]), "offline, the page opens, calculates and downloads the same bytes");
  await page.context().close();
}

check(consoleErrors.length === 0, "no console errors", consoleErrors.join(" | "));
check(foreignRequests.length === 0, "no request leaves localhost", foreignRequests.join(" "));
await browser.close();
server.close();
if (failures > 0) {
  console.error(`${failures} web check(s) failed`);
  process.exit(1);
}
console.log("all web checks passed");
