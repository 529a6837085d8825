// The page: the window program's menu and keys, its four parameter dialogs
// as the page's own modal dialogs, the chart on a canvas that fills the page
// area, the summary beside it, the run data file to download, and a print
// style sheet. Every rule of the dialogs and every number comes from the
// WebAssembly program (web_main.cpp); this script only moves texts and
// pixels between it and the page.
"use strict";

var Module = {
  printErr: (text) => console.warn(text),
  onRuntimeInitialized: () => Valdoric.start(),
};

const Valdoric = (() => {
  const MAIN = 0, ONE_TIME = 1, INTERMITTENT = 2, SCALE = 3;
  const MODE_NONE = 0, MODE_ONE_TIME = 1, MODE_INTERMITTENT = 2;
  // The cell height of the title block's font in CSS pixels, as a window's.
  const DEFAULT_FONT_PX = 16;
  // The printed chart: 8.2 by 8.2 * 7 / 12 inches at 300 dots per inch.
  const PRINT_WIDTH = 2460, PRINT_HEIGHT = 1435;

  let api = null;
  let ready = false;

  function bind() {
    const f = (name, result, args) => Module.cwrap(name, result, args);
    api = {
      mode: f("web_mode", "number", []),
      calculate: f("web_calculate", "number", ["number"]),
      writeDataFile: f("web_write_data_file", "number", []),
      summaryJson: f("web_summary_json", "string", []),
      fill: f("web_fill", "string", ["number"]),
      clearEntries: f("web_clear_entries", null, []),
      addEntry: f("web_add_entry", null, ["number", "string"]),
      accept: f("web_accept", "number", ["number"]),
      refusedControl: f("web_refused_control", "number", []),
      refusalRule: f("web_refusal_rule", "string", []),
      draw: f("web_draw", null, ["number", "number", "number"]),
      settingsTable: f("web_settings_table", "string", []),
      openScenario: f("web_open_scenario", "string", ["string", "string"]),
      saveScenario: f("web_save_scenario", "string", []),
      scenarioName: f("web_scenario_name", "string", []),
      scenarioDescription: f("web_scenario_description", "string", []),
      readScenarioSet: f("web_read_scenario_set", "string", ["string", "string"]),
      compareClear: f("web_compare_clear", null, []),
      compareAdd: f("web_compare_add", "string", ["string", "string"]),
      compareRun: f("web_compare_run", "string", ["number", "number"]),
      comparisonCsv: f("web_comparison_csv", "string", []),
      compareSetText: f("web_compare_set_text", "string", []),
      drawComparison: f("web_draw_comparison", null, ["number", "number", "number"]),
      bandKeys: f("web_band_keys", "string", []),
      bandStart: f("web_band_start", "string", ["string", "string", "number", "number"]),
      bandAdvance: f("web_band_advance", "number", ["number"]),
      bandProgress: f("web_band_progress", "number", []),
      bandJson: f("web_band_json", "string", ["number"]),
      bandCsv: f("web_band_csv", "string", []),
      drawBand: f("web_draw_band", null, ["number", "number", "number"]),
      observedOpen: f("web_observed_open", "string", ["string", "string", "number", "number", "string"]),
      observedClose: f("web_observed_close", null, []),
      observedCount: f("web_observed_count", "number", []),
      fitStart: f("web_fit_start", "string", ["string", "string"]),
      fitAdvance: f("web_fit_advance", "number", []),
      fitError: f("web_fit_error", "string", []),
      fitKeys: f("web_fit_keys", "string", []),
      fitProgress: f("web_fit_progress", "number", []),
      fitJson: f("web_fit_json", "string", []),
      fitScenario: f("web_fit_scenario", "string", []),
    };
  }

  // The fixed-pitch face's metrics: the chart asks for a cell height, the
  // canvas for an em size.
  function measureFont(context) {
    context.font = '100px "DejaVu Sans Mono", monospace';
    const m = context.measureText("Hg");
    const ascent = m.fontBoundingBoxAscent || 76, descent = m.fontBoundingBoxDescent || 24;
    Module.valdoricEmPerCell = 100 / (ascent + descent);
    Module.valdoricAscentPerEm = ascent / 100;
  }

  function drawInto(canvas, width, height, defaultFont, drawer = api.draw) {
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext("2d");
    context.fillStyle = "white";
    context.fillRect(0, 0, width, height);
    measureFont(context);
    Module.valdoricCanvas = context;
    drawer(width, height, defaultFont);
    Module.valdoricCanvas = null;
  }

  // The title block's lines are as wide as its font makes them: on a canvas
  // narrower than this (CSS pixels) it is drawn this wide and scaled down.
  const TITLE_BLOCK_WIDTH = 820;

  // The page (or the comparison) into a canvas of width x height device
  // pixels at ratio device pixels per CSS pixel.
  function drawPage(canvas, width, height, ratio) {
    const drawer = comparing ? api.drawComparison : banding ? api.drawBand : api.draw;
    const font = Math.round(DEFAULT_FONT_PX * ratio);
    if (comparing || banding || api.mode() >= 0 || width >= TITLE_BLOCK_WIDTH * ratio) {
      drawInto(canvas, width, height, font, drawer);
      return;
    }
    const scale = width / (TITLE_BLOCK_WIDTH * ratio);
    const wide = document.createElement("canvas");
    drawInto(wide, Math.round(width / scale), Math.round(height / scale), font, drawer);
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext("2d");
    context.fillStyle = "white";
    context.fillRect(0, 0, width, height);
    context.drawImage(wide, 0, 0, width, height);
  }

  // The page area in device pixels, so that the chart is sharp on screens
  // of any density; the 12:7 fit is the chart's own.
  function draw() {
    if (!ready) return;
    const canvas = document.getElementById("chart");
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    drawPage(canvas, width, height, ratio);
    document.body.dataset.painted = String(Number(document.body.dataset.painted || 0) + 1);
    schedulePrintChart();
  }

  // The printed chart is drawn when the page is idle after a paint (or at
  // once when printing starts), so that it never delays what the user sees.
  let printChartStale = true;
  function drawPrintChart() {
    if (!ready || !printChartStale) return;
    printChartStale = false;
    drawInto(document.getElementById("print-chart"), PRINT_WIDTH, PRINT_HEIGHT,
             Math.round(PRINT_WIDTH / 8.2 / 6));
    document.body.dataset.printPainted = document.body.dataset.painted;
  }

  function schedulePrintChart() {
    printChartStale = true;
    const later = window.requestIdleCallback || ((callback) => setTimeout(callback, 50));
    later(drawPrintChart);
  }

  const FIGURE_LABELS = [
    ["peak_infectious", "Peak I (per 100K)", 2],
    ["peak_day", "Day of peak I", 2],
    ["peak_exposed", "Peak E (per 100K)", 2],
    ["final_S", "Final S", 2],
    ["final_E", "Final E", 2],
    ["final_I", "Final I", 2],
    ["final_R", "Final R", 2],
    ["attack_rate", "Attack rate", 6],
    ["days_under_reduction", "Days under reduction", 2],
    ["switches", "Switches", 0],
  ];

  const MODE_TEXTS = ["no intervention", "a one-time intervention", "an intermittent intervention"];

  function showSummary() {
    const figures = JSON.parse(api.summaryJson());
    const body = document.querySelector("#figures tbody");
    body.replaceChildren();
    for (const [key, label, decimals] of FIGURE_LABELS) {
      if (!(key in figures)) continue;
      const row = document.createElement("tr");
      const term = document.createElement("th");
      term.scope = "row";
      term.textContent = label;
      const value = document.createElement("td");
      value.dataset.key = key;
      value.textContent = figures[key] === null ? "-" : figures[key].toFixed(decimals);
      row.append(term, value);
      body.append(row);
    }
    document.getElementById("summary").hidden = false;
    // What the chart shows, for those who cannot see it.
    const r0 = (/^205\t(.*)$/m.exec(api.fill(MAIN)) || ["", "?"])[1].trim();
    const peak = figures.peak_infectious === null ? "not a number" : figures.peak_infectious.toFixed(2);
    const day = figures.peak_day === null ? "?" : figures.peak_day.toFixed(2);
    document.getElementById("chart").setAttribute("aria-label",
      `Chart of S, E, I and R per 100K over time, with ${MODE_TEXTS[api.mode()] || "no intervention"}, ` +
      `R_0 ${r0}: peak I ${peak} per 100K on day ${day}`);
  }

  // As the window's calculate: store the mode, run, repaint.
  function calculate(mode) {
    api.calculate(mode);
    showSummary();
    document.getElementById("download").disabled = false;
    if (comparing) {
      updateComparison();
    } else if (banding) {
      scheduleBand();
    } else {
      draw();
    }
  }

  function download(name, bytes, type) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // A file name from the scenario's name: letters, digits, dots, dashes
  // and underscores only.
  function fileStem(fallback) {
    const name = api.scenarioName().trim().replace(/[^\p{L}\p{N}._-]+/gu, "_").slice(0, 100);
    return name.replace(/^[._]+/, "") || fallback;
  }

  // The chart as on screen at twice the screen's pixel density.
  function saveChartPng() {
    const shown = document.getElementById("chart");
    const ratio = 2 * (window.devicePixelRatio || 1);
    const picture = document.createElement("canvas");
    drawPage(picture, Math.max(1, Math.round(shown.clientWidth * ratio)),
             Math.max(1, Math.round(shown.clientHeight * ratio)), ratio);
    picture.toBlob((blob) => download(`${fileStem("valdoric")}-chart.png`, blob, "image/png"), "image/png");
  }

  function downloadData() {
    api.writeDataFile();
    download(`${fileStem("temp")}.dat`, Module.FS.readFile("temp.dat"), "text/plain");
  }

  // --- scenario files and links ---

  // A modal dialog; focus goes back where it was when it closes.
  function showModal(dialog) {
    dialog.returnFocus = document.activeElement;
    dialog.showModal();
  }

  function showMessage(title, text, link = null) {
    const dialog = document.getElementById("dialog-message");
    document.getElementById("message-title").textContent = title;
    document.getElementById("message-text").textContent = text;
    document.getElementById("message-link").hidden = link === null;
    document.getElementById("link-text").value = link || "";
    showModal(dialog);
    if (link !== null) document.getElementById("link-text").select();
  }

  function showStatus(text) {
    const status = document.getElementById("status");
    status.textContent = text;
    clearTimeout(showStatus.timer);
    showStatus.timer = setTimeout(() => { status.textContent = ""; }, 4000);
  }

  // The scenario's name and description beside the summary (as text), and
  // in the page's title.
  function showScenarioAbout() {
    const name = api.scenarioName(), description = api.scenarioDescription();
    document.getElementById("scenario-name").textContent = name;
    document.getElementById("scenario-description").textContent = description;
    document.getElementById("scenario-about").hidden = !name && !description;
    document.title = name ? `${name} - Valdoric` : "Valdoric";
  }

  // Applies a scenario file's text through the scenario module and
  // calculates in its mode; a refused one changes nothing. Returns the
  // message, or "" when it was applied.
  function openScenarioText(text, source) {
    const refusal = api.openScenario(text, source);
    if (refusal) return refusal;
    showScenarioAbout();
    calculate(api.mode());
    return "";
  }

  async function openScenarioFile(file) {
    const MAX_BYTES = 1 << 20;
    const refusal = file.size > MAX_BYTES
      ? `${file.name}: a scenario file is at most ${MAX_BYTES} bytes`
      : openAnyScenarioText(await file.text(), file.name);
    if (refusal) showMessage("Scenario not opened", refusal);
  }

  function saveScenario() {
    download(`${fileStem("scenario")}.toml`, api.saveScenario(), "application/toml");
  }

  function toBase64Url(text) {
    let binary = "";
    for (const byte of new TextEncoder().encode(text)) binary += String.fromCharCode(byte);
    return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }

  // Throws when the code is not base64url of UTF-8 text.
  function fromBase64Url(code) {
    if (!/^[A-Za-z0-9_-]*$/.test(code) || code.length % 4 === 1) {
      throw new Error("it is not a scenario link's encoding");
    }
    const binary = atob(code.replace(/-/g, "+").replace(/_/g, "/"));
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    try {
      return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
    } catch {
      throw new Error("it is not text");
    }
  }

  const LINK_PREFIX = "#scenario=";

  // The current scenario, or with kept runs the whole set; with the ranges
  // of the band when it is shown.
  function scenarioLink() {
    const text = kept.length ? scenarioSetText() : api.saveScenario();
    return location.href.split("#")[0] + LINK_PREFIX + toBase64Url(text) + (banding ? bandLinkPart() : "");
  }

  async function copyLink() {
    const link = scenarioLink();
    history.replaceState(null, "", link);
    try {
      await navigator.clipboard.writeText(link);
      showStatus("Link copied: it opens this scenario.");
    } catch {
      showMessage("Copy link", "Copy this link: it opens this scenario.", link);
    }
  }

  // An address with a scenario in its fragment opens it; one that cannot be
  // read says so and keeps the defaults.
  function openLinkedScenario() {
    if (!location.hash.startsWith(LINK_PREFIX)) return;
    const [code, ...parts] = location.hash.slice(LINK_PREFIX.length).split("&");
    let refusal;
    try {
      refusal = openAnyScenarioText(fromBase64Url(code), "link");
    } catch (error) {
      refusal = `link: ${error.message}`;
    }
    if (refusal) {
      showMessage("Scenario not opened", `The link's scenario cannot be opened; the defaults are kept.\n${refusal}`);
      return;
    }
    openLinkedBand(new URLSearchParams(parts.join("&")));
  }

  function setUpScenarioFiles() {
    const input = document.getElementById("scenario-file");
    input.addEventListener("change", () => {
      const file = input.files[0];
      input.value = "";
      if (file) openScenarioFile(file);
    });
    document.addEventListener("dragover", (event) => {
      if (!event.dataTransfer.types.includes("Files")) return;
      event.preventDefault();
      document.body.classList.add("dragging");
    });
    document.addEventListener("dragleave", (event) => {
      if (!event.relatedTarget) document.body.classList.remove("dragging");
    });
    document.addEventListener("drop", (event) => {
      document.body.classList.remove("dragging");
      const file = event.dataTransfer.files[0];
      if (!file) return;
      event.preventDefault();
      if (!ready || document.querySelector("dialog[open]")) return;
      if (/\.csv$/i.test(file.name)) {
        openObservedFile(file);
      } else {
        openScenarioFile(file);
      }
    });
  }

  // Each setting's field is the table's: its key, and its meaning, unit and
  // default as the field's description.
  function labelFields() {
    for (const row of JSON.parse(api.settingsTable())) {
      const field = document.querySelector(`#dialog-${row.dialog} [data-id="${row.control}"]`);
      if (!field) {
        console.error(`no field for the setting ${row.key}`);
        continue;
      }
      field.dataset.key = row.key;
      field.title = `${row.help}${row.unit ? ` (${row.unit})` : ""}; default ${row.default}`;
    }
  }

  // A parameter dialog: filled by the dialog's own logic, its entries
  // accepted or refused by it. Whether OK or Cancel ends it, then() follows,
  // as in the window program (a cancelled dialog still leads to its run).
  function openDialog(number, then) {
    const dialog = document.getElementById(`dialog-${number}`);
    for (const line of api.fill(number).split("\n")) {
      if (!line) continue;
      const tab = line.indexOf("\t");
      const control = dialog.querySelector(`[data-id="${line.slice(0, tab)}"]`);
      if (control) control.value = line.slice(tab + 1);
    }
    for (const input of dialog.querySelectorAll("input")) input.removeAttribute("aria-invalid");
    dialog.querySelector(".refusal").textContent = "";
    dialog.then = then;
    showModal(dialog);
    dialog.querySelector("input").select();
  }

  function acceptDialog(dialog) {
    const number = Number(dialog.dataset.dialog);
    api.clearEntries();
    for (const input of dialog.querySelectorAll("input")) {
      input.removeAttribute("aria-invalid");
      api.addEntry(Number(input.dataset.id), input.value);
    }
    if (api.accept(number)) {
      endDialog(dialog);
      return;
    }
    // Beyond the window program: the page shows which entry was refused.
    const refused = dialog.querySelector(`[data-id="${api.refusedControl()}"]`);
    if (refused) {
      refused.setAttribute("aria-invalid", "true");
      refused.focus();
    }
    dialog.querySelector(".refusal").textContent = `Refused: ${api.refusalRule()}.`;
  }

  function endDialog(dialog) {
    dialog.close();
    const then = dialog.then;
    dialog.then = null;
    if (then) then();
  }

  function setUpDialogs() {
    for (const dialog of document.querySelectorAll("dialog")) {
      dialog.addEventListener("close", () => {
        const back = dialog.returnFocus;
        dialog.returnFocus = null;
        if (back && back.isConnected && typeof back.focus === "function") back.focus();
      });
    }
    for (const dialog of document.querySelectorAll("dialog[data-dialog]")) {
      dialog.querySelector("form").addEventListener("submit", (event) => {
        event.preventDefault();
        acceptDialog(dialog);
      });
      dialog.querySelector(".cancel").addEventListener("click", () => endDialog(dialog));
      dialog.addEventListener("cancel", (event) => {  // Esc
        event.preventDefault();
        endDialog(dialog);
      });
      // Help does nothing, as in the window program.
    }
  }

  // --- kept runs and their comparison ---

  // With the current run the most a comparison shows: 8.
  const MAX_KEPT = 7;
  const kept = [];  // {name, toml}
  let comparing = false;
  let comparisonJson = "";

  function currentName() {
    return api.scenarioName() || "Current run";
  }

  function keepRun() {
    if (api.mode() < 0) {
      showStatus("Calculate first: a run is kept once it is calculated.");
      return;
    }
    if (kept.length >= MAX_KEPT) {
      showStatus(`At most ${MAX_KEPT} runs are kept: with the current one, 8 are compared.`);
      return;
    }
    const name = api.scenarioName() || `Run ${kept.length + 1}`;
    kept.push({ name, toml: api.saveScenario() });
    showStatus(`Kept "${name}" (${kept.length} kept). Compare → Show comparison draws them.`);
    if (comparing) updateComparison();
  }

  // The kept runs and the current one, put into the comparison.
  function addComparedRuns() {
    api.compareClear();
    const runs = api.mode() >= 0 ? [...kept, { name: currentName(), toml: api.saveScenario() }] : [...kept];
    for (const run of runs) {
      const refusal = api.compareAdd(run.name, run.toml);
      if (refusal) return refusal;
    }
    return runs.length ? "" : "Nothing to compare yet: calculate, then keep runs with Ctrl+K.";
  }

  const number = (value, decimals) => (value === null ? "-" : value.toFixed(decimals));

  function updateComparison() {
    const message = document.getElementById("comparison-message");
    const body = document.querySelector("#comparison-table tbody");
    body.replaceChildren();
    const refusal = addComparedRuns();
    const baseline = document.getElementById("compare-baseline").checked ? 1 : 0;
    const result = refusal || api.compareRun(baseline, Number(document.getElementById("compare-compartment").value));
    if (!result.startsWith("{")) {
      message.textContent = result;
      comparisonJson = "";
      draw();
      return;
    }
    message.textContent = "";
    comparisonJson = result;
    const figures = JSON.parse(result);
    let keptIndex = 0;
    for (const run of figures.runs) {
      const row = document.createElement("tr");
      const nameCell = document.createElement("td");
      const isKept = !run.baseline && keptIndex < kept.length;
      if (isKept) {
        const index = keptIndex;
        const input = document.createElement("input");
        input.value = run.name;
        input.setAttribute("aria-label", "Name of the kept run");
        input.addEventListener("change", () => {
          kept[index].name = input.value.trim() || kept[index].name;
          updateComparison();
        });
        nameCell.append(input);
      } else {
        nameCell.textContent = run.name;
      }
      row.append(nameCell);
      for (const [value, decimals] of [[run.peak_infectious, 2], [run.peak_day, 2], [run.attack_rate, 4],
                                       [run.infections_averted, 1], [run.peak_lowered_percent, 1],
                                       [run.peak_delayed, 2]]) {
        const cell = document.createElement("td");
        cell.textContent = number(value, decimals);
        row.append(cell);
      }
      const removeCell = document.createElement("td");
      if (isKept) {
        const index = keptIndex;
        const remove = document.createElement("button");
        remove.type = "button";
        remove.textContent = "Remove";
        remove.setAttribute("aria-label", `Remove ${run.name}`);
        remove.addEventListener("click", () => {
          kept.splice(index, 1);
          updateComparison();
        });
        removeCell.append(remove);
      }
      row.append(removeCell);
      body.append(row);
      if (!run.baseline) keptIndex++;
    }
    draw();
  }

  // A study's panel beside the chart in place of the run's summary, or the
  // summary back (when there is a run); its menu item says which way it goes.
  function showStudyPanel(panelId, toggleId, label, on) {
    document.getElementById(panelId).hidden = !on;
    document.getElementById("run-summary").hidden = on;
    const summary = document.getElementById("summary");
    summary.classList.toggle("comparing", on);
    summary.hidden = on ? false : api.mode() < 0;
    document.getElementById(toggleId).textContent = on ? "Back to the run" : label;
  }

  // Calls advance() in slices of about 12 ms with the page answering in
  // between, until it says it is done; a newer request (isCurrent() false)
  // drops the rest.
  function inSlices(isCurrent, advance, onProgress, onDone) {
    const step = () => {
      if (!isCurrent()) return;
      const until = performance.now() + 12;
      let done = 0;
      while (!done && performance.now() < until) done = advance();
      if (done) {
        onDone();
        return;
      }
      onProgress();
      setTimeout(step, 0);
    };
    step();
  }

  function setComparing(on) {
    if (on && banding) setBanding(false);
    comparing = on;
    showStudyPanel("comparison", "compare-toggle", "Show comparison", on);
    if (on) {
      updateComparison();
    } else {
      draw();
    }
  }

  function downloadComparisonCsv() {
    if (!comparing) setComparing(true);
    if (!comparisonJson) return;
    download(`${fileStem("valdoric")}-comparison.csv`, api.comparisonCsv(), "text/csv");
  }

  // The kept runs and the current one as one set of scenarios.
  function scenarioSetText() {
    const refusal = addComparedRuns();
    return refusal ? "" : api.compareSetText();
  }

  function saveScenarioSet() {
    const text = scenarioSetText();
    if (text) download(`${fileStem("valdoric")}-set.toml`, text, "application/toml");
  }

  function clearKept() {
    kept.length = 0;
    if (comparing) updateComparison();
    showStatus("The kept runs are cleared.");
  }

  // A set of scenarios opened (a file or a link): all but the last are kept,
  // the last becomes the current run, and the comparison is shown.
  function openScenarioSet(files, source) {
    kept.length = 0;
    const refusal = openScenarioText(files[files.length - 1].toml, source);
    if (refusal) return refusal;
    for (const file of files.slice(0, -1)) {
      kept.push({ name: file.name || `Run ${kept.length + 1}`, toml: file.toml });
    }
    setComparing(true);
    return "";
  }

  // A scenario file or a set: "" when opened, else the message.
  function openAnyScenarioText(text, source) {
    const result = api.readScenarioSet(text, source);
    if (!result.startsWith("[")) return result;
    const files = JSON.parse(result);
    return files.length > 1 ? openScenarioSet(files, source) : openScenarioText(text, source);
  }

  // --- ranges: the band of the current scenario ---

  const ranges = [];  // {key, low, high} as typed
  let banding = false;
  let bandJson = "";
  let bandGeneration = 0;
  let bandTimer = null;
  // Edits within this time (ms) start one band, not one each.
  const BAND_DELAY = 150;
  const BAND_FIGURE_KEYS = ["peak_infectious", "peak_day", "attack_rate", "days_under_reduction"];

  const rangesText = () => ranges.map((r) => `${r.key}=${r.low.trim()}:${r.high.trim()}`).join("\n");

  // From 20% below to 20% above the current value, to three digits.
  function suggestedRange(value) {
    const v = Number(value);
    if (!Number.isFinite(v) || v === 0) return [value, value];
    const ends = [v * 0.8, v * 1.2].map((e) => String(Number(e.toPrecision(3))));
    return v > 0 ? ends : ends.reverse();
  }

  function fillRangeKeys() {
    const select = document.getElementById("range-key");
    select.replaceChildren();
    for (const { key } of JSON.parse(api.bandKeys())) {
      if (ranges.some((r) => r.key === key)) continue;
      const option = document.createElement("option");
      option.value = option.textContent = key;
      select.append(option);
    }
    document.getElementById("range-add").disabled = select.options.length === 0;
  }

  function renderRanges() {
    const body = document.querySelector("#ranges-table tbody");
    body.replaceChildren();
    ranges.forEach((range, index) => {
      const row = document.createElement("tr");
      const name = document.createElement("td");
      name.textContent = range.key;
      row.append(name);
      for (const end of ["low", "high"]) {
        const cell = document.createElement("td");
        const input = document.createElement("input");
        input.value = range[end];
        input.inputMode = "decimal";
        input.autocomplete = "off";
        input.dataset.range = `${range.key}.${end}`;
        input.setAttribute("aria-label", `${end === "low" ? "Low" : "High"} end of ${range.key}`);
        input.addEventListener("input", () => {
          range[end] = input.value;
          scheduleBand();
        });
        cell.append(input);
        row.append(cell);
      }
      const removeCell = document.createElement("td");
      const remove = document.createElement("button");
      remove.type = "button";
      remove.textContent = "Remove";
      remove.setAttribute("aria-label", `Remove the range of ${range.key}`);
      remove.addEventListener("click", () => {
        ranges.splice(index, 1);
        renderRanges();
        scheduleBand();
      });
      removeCell.append(remove);
      row.append(removeCell);
      body.append(row);
    });
    fillRangeKeys();
  }

  function addRange(key, low, high) {
    if (!key || ranges.some((r) => r.key === key)) return;
    const current = JSON.parse(api.bandKeys()).find((k) => k.key === key);
    const [suggestedLow, suggestedHigh] = suggestedRange(current ? current.value : "0");
    ranges.push({ key, low: low ?? suggestedLow, high: high ?? suggestedHigh });
    renderRanges();
    scheduleBand();
  }

  function scheduleBand() {
    clearTimeout(bandTimer);
    bandGeneration++;  // a band still computing is dropped
    bandTimer = setTimeout(startBand, BAND_DELAY);
  }

  // Computes the band a slice at a time, so that the page keeps answering;
  // an edit meanwhile drops it and starts another.
  function startBand() {
    bandTimer = null;
    const generation = ++bandGeneration;
    const message = document.getElementById("band-message");
    const progress = document.getElementById("band-progress");
    const started = performance.now();
    const refusal = ranges.length
      ? api.bandStart(api.saveScenario(), rangesText(), Number(document.getElementById("band-design").value),
                      Number(document.getElementById("band-count").value))
      : "Add a range: choose a setting and press Add range.";
    if (refusal) {
      message.textContent = refusal;
      progress.textContent = "";
      bandJson = "";
      showBandSummary();
      draw();
      return;
    }
    message.textContent = "";
    inSlices(() => generation === bandGeneration, () => api.bandAdvance(8),
      () => { progress.textContent = `Computing: ${Math.floor(api.bandProgress() * 100)}%`; },
      () => {
        progress.textContent = "";
        bandJson = api.bandJson(Number(document.getElementById("band-compartment").value));
        showBandSummary();
        draw();
        document.body.dataset.bandMs = String(Math.round(performance.now() - started));
        document.body.dataset.bandDone = String(generation);
      });
  }

  function showBandSummary() {
    const body = document.querySelector("#band-table tbody");
    body.replaceChildren();
    if (!bandJson) return;
    const figures = JSON.parse(bandJson);
    for (const key of BAND_FIGURE_KEYS) {
      const [, label, decimals] = FIGURE_LABELS.find(([k]) => k === key);
      const row = document.createElement("tr");
      const term = document.createElement("th");
      term.scope = "row";
      term.textContent = label;
      row.append(term);
      for (const name of ["min", "p5", "median", "p95", "max"]) {
        const cell = document.createElement("td");
        if (name === "min" || name === "max") cell.className = "extreme";
        cell.textContent = number(figures.summary[key][name], decimals);
        row.append(cell);
      }
      body.append(row);
    }
    const peak = figures.summary.peak_infectious;
    document.getElementById("chart").setAttribute("aria-label",
      `Band of ${figures.compartment} over ` +
      `${figures.members} runs with ranges of ${figures.ranges.map((r) => r.key).join(", ")}: ` +
      `peak I from ${number(peak.p5, 2)} to ${number(peak.p95, 2)} per 100K for the middle 90% of runs`);
  }

  function setBanding(on) {
    if (on && comparing) setComparing(false);
    banding = on;
    showStudyPanel("ranges", "ranges-toggle", "Ranges (band)…", on);
    if (on) {
      if (!ranges.length) addRange("r0");
      else scheduleBand();
      renderRanges();
    } else {
      bandGeneration++;
      clearTimeout(bandTimer);
      if (api.mode() >= 0) showSummary();
      draw();
    }
  }

  function downloadBandCsv() {
    if (!bandJson) {
      setBanding(true);
      return;
    }
    download(`${fileStem("valdoric")}-band.csv`, api.bandCsv(), "text/csv");
  }

  function bandLinkPart() {
    const parts = new URLSearchParams();
    parts.set("ranges", ranges.map((r) => `${r.key}=${r.low}:${r.high}`).join(";"));
    parts.set("design", document.getElementById("band-design").value);
    parts.set("count", document.getElementById("band-count").value);
    parts.set("compartment", document.getElementById("band-compartment").value);
    return `&${parts.toString()}`;
  }

  // A link with ranges opens the band view with them.
  function openLinkedBand(parts) {
    if (!parts.has("ranges")) return;
    ranges.length = 0;
    for (const text of parts.get("ranges").split(";")) {
      const match = /^([^=]+)=([^:]*):(.*)$/.exec(text);
      if (match) ranges.push({ key: match[1], low: match[2], high: match[3] });
    }
    for (const [name, id] of [["design", "band-design"], ["count", "band-count"], ["compartment", "band-compartment"]]) {
      if (parts.has(name)) document.getElementById(id).value = parts.get(name);
    }
    setBanding(true);
  }

  // --- observed cases and the fit ---

  let observedFile = null;  // {name, text}
  let fitJson = "";
  let fitGeneration = 0;

  // The kind, population and day 0 of the Fit dialog, as the scenario
  // module takes them.
  function observedOptions() {
    const population = document.getElementById("fit-population").value.trim();
    return [Number(document.getElementById("fit-kind").value), population === "" ? 0 : Number(population),
            document.getElementById("fit-day0").value.trim()];
  }

  // Reads the observed file with the dialog's options: "" when read.
  function readObserved() {
    if (!observedFile) return "Open observed data first: File → Open observed data.";
    const [kind, population, day0] = observedOptions();
    if (!Number.isFinite(population)) return "The population must be a number.";
    const refusal = api.observedOpen(observedFile.text, observedFile.name, kind, population, day0);
    showObservedFile();
    return refusal;
  }

  function showObservedFile() {
    const count = api.observedCount();
    document.getElementById("fit-observed").textContent = observedFile
      ? `${observedFile.name}: ${count ? `${count} observations` : "not read"}`
      : "No observed data yet: File → Open observed data.";
  }

  async function openObservedFile(file) {
    const MAX_BYTES = 1 << 20;
    if (file.size > MAX_BYTES) {
      showMessage("Observed data not opened", `${file.name}: observed data are at most ${MAX_BYTES} bytes`);
      return;
    }
    // The file is kept even when its rows are refused as the dialog reads
    // them: what the counts are (incidence, the population, day 0) is set
    // in Fit to observed data…, which reads it again.
    observedFile = { name: file.name, text: await file.text() };
    const refusal = readObserved();
    if (refusal) {
      api.observedClose();
      showObservedFile();
      draw();
      showMessage("Observed data not shown", `${refusal}\nSet what the counts are in Compare → Fit to observed data…`);
      return;
    }
    showStatus(`${file.name}: ${api.observedCount()} observations over the chart.`);
    draw();
  }

  function fillFitKeys() {
    const box = document.getElementById("fit-keys");
    if (box.querySelector("input")) return;
    for (const key of JSON.parse(api.fitKeys())) {
      const label = document.createElement("label");
      const input = document.createElement("input");
      input.type = "checkbox";
      input.value = key;
      input.checked = key === "r0";
      label.append(input, ` ${key}`);
      box.append(label);
    }
  }

  function openFitDialog() {
    fillFitKeys();
    showObservedFile();
    document.getElementById("fit-message").textContent = "";
    showModal(document.getElementById("dialog-fit"));
  }

  // Runs the fit a step at a time (each start, then each end of each
  // interval), so that the page keeps answering.
  function startFit() {
    const generation = ++fitGeneration;
    const message = document.getElementById("fit-message");
    const progress = document.getElementById("fit-progress");
    const apply = document.getElementById("fit-apply");
    document.querySelector("#fit-table tbody").replaceChildren();
    document.getElementById("fit-rmse").textContent = "";
    apply.disabled = true;
    fitJson = "";
    const keys = [...document.querySelectorAll("#fit-keys input:checked")].map((input) => input.value);
    let refusal = readObserved();
    if (!refusal && !keys.length) refusal = "Choose at least one setting to fit.";
    if (!refusal) refusal = api.fitStart(api.saveScenario(), keys.join(","));
    message.textContent = refusal;
    if (refusal) return;
    draw();
    let outcome = 0;
    inSlices(() => generation === fitGeneration, () => (outcome = api.fitAdvance()),
      () => { progress.textContent = `Fitting: ${Math.floor(api.fitProgress() * 100)}%`; },
      () => {
        progress.textContent = "";
        document.body.dataset.fitDone = String(generation);
        if (outcome < 0) {
          message.textContent = api.fitError();
          return;
        }
        fitJson = api.fitJson();
        showFit(JSON.parse(fitJson));
        apply.disabled = false;
        document.body.dataset.fitDone = String(generation);
      });
  }

  function showFit(fit) {
    const body = document.querySelector("#fit-table tbody");
    body.replaceChildren();
    for (const value of fit.fitted) {
      const row = document.createElement("tr");
      const name = document.createElement("th");
      name.scope = "row";
      name.textContent = value.key;
      row.append(name);
      for (const [number, mark] of [[value.value, ""], [value.low, value.low_at_bound ? "*" : ""],
                                    [value.high, `${value.high_at_bound ? "*" : ""}${value.split ? " ~" : ""}`]]) {
        const cell = document.createElement("td");
        cell.textContent = number === null ? "-" : `${Number(number.toPrecision(6))}${mark}`;
        row.append(cell);
      }
      body.append(row);
    }
    const bound = fit.fitted.some((v) => v.low_at_bound || v.high_at_bound)
      ? " * the interval reaches the search bound: the data do not set this end." : "";
    const split = fit.fitted.some((v) => v.split)
      ? " ~ values beyond the interval fit within the threshold too: this is the piece that holds the fit." : "";
    const jumps = fit.measure_jumps
      ? " With an intermittent intervention the measure jumps wherever a switch moves by a step: this is the best fit of a wide search, and values close to it may fit a little better." : "";
    document.getElementById("fit-rmse").textContent =
      `${fit.observations} observations (${fit.kind}), RMSE of log(1 + x) ${Number(fit.rmse.toPrecision(6))}, ` +
      `${fit.runs} model runs. OK applies the fitted values.${bound}${split}${jumps}`;
  }

  function setUpFit() {
    const input = document.getElementById("observed-file");
    input.addEventListener("change", () => {
      const file = input.files[0];
      input.value = "";
      if (file) openObservedFile(file);
    });
    const dialog = document.getElementById("dialog-fit");
    dialog.querySelector("form").addEventListener("submit", (event) => {
      event.preventDefault();
      if (!fitJson) return;
      fitGeneration++;
      dialog.close();
      const refusal = openScenarioText(api.fitScenario(), "fit");
      if (refusal) showMessage("Fit not applied", refusal);
    });
    const end = () => {
      fitGeneration++;
      dialog.close();
    };
    dialog.querySelector(".cancel").addEventListener("click", end);
    dialog.addEventListener("cancel", (event) => {
      event.preventDefault();
      end();
    });
    document.getElementById("fit-start").addEventListener("click", startFit);
    for (const id of ["fit-kind", "fit-population", "fit-day0"]) {
      document.getElementById(id).addEventListener("change", () => {
        const refusal = observedFile ? readObserved() : "";
        document.getElementById("fit-message").textContent = refusal;
        if (!refusal) draw();
      });
    }
  }

  const COMMANDS = {
    calculate: () => calculate(MODE_NONE),
    main: () => openDialog(MAIN, () => calculate(Math.max(api.mode(), MODE_NONE))),
    one_time: () => openDialog(ONE_TIME, () => calculate(MODE_ONE_TIME)),
    intermittent: () => openDialog(INTERMITTENT, () => calculate(MODE_INTERMITTENT)),
    scale: () => openDialog(SCALE, draw),
    print: () => { drawPrintChart(); window.print(); },
    download: () => downloadData(),
    open_scenario: () => document.getElementById("scenario-file").click(),
    save_scenario: () => saveScenario(),
    copy_link: () => copyLink(),
    keep: () => keepRun(),
    compare_view: () => setComparing(!comparing),
    comparison_csv: () => downloadComparisonCsv(),
    save_set: () => saveScenarioSet(),
    clear_kept: () => clearKept(),
    ranges_view: () => setBanding(!banding),
    open_observed: () => document.getElementById("observed-file").click(),
    fit: () => openFitDialog(),
    band_csv: () => downloadBandCsv(),
    help: () => showModal(document.getElementById("dialog-help")),
    save_png: () => saveChartPng(),
  };

  function command(name) {
    if (!ready || document.querySelector("dialog[open]")) return;
    closeMenus();
    COMMANDS[name]();
  }

  function closeSubmenus() {
    for (const menu of document.querySelectorAll(".menu.open")) menu.classList.remove("open");
  }

  function closeMenus() {
    closeSubmenus();
    document.getElementById("menu").classList.remove("open");
    document.getElementById("menu-button").setAttribute("aria-expanded", "false");
  }

  function setUpMenus() {
    const menu = document.getElementById("menu");
    const button = document.getElementById("menu-button");
    button.addEventListener("click", () => {
      const open = !menu.classList.contains("open");
      menu.classList.toggle("open", open);
      button.setAttribute("aria-expanded", String(open));
    });
    for (const title of document.querySelectorAll(".menu > .menu-title")) {
      title.addEventListener("click", () => {
        const menu = title.parentElement;
        const open = !menu.classList.contains("open");
        closeSubmenus();
        menu.classList.toggle("open", open);
      });
    }
    for (const item of document.querySelectorAll("[data-command]")) {
      item.addEventListener("click", () => command(item.dataset.command));
    }
    document.addEventListener("click", (event) => {
      if (!event.target.closest(".menu") && !event.target.closest("#menu-button")) closeMenus();
    });
  }

  // The window program's accelerators that a browser lets a page have.
  const KEYS = { c: "calculate", m: "main", o: "one_time", i: "intermittent", s: "scale", p: "print",
                 k: "keep" };

  function setUpKeys() {
    document.addEventListener("keydown", (event) => {
      if (document.querySelector("dialog[open]")) return;
      let name = null;
      if (event.key === "F1") {
        name = "help";
      } else if (event.ctrlKey && !event.altKey && !event.metaKey) {
        name = KEYS[event.key.toLowerCase()] || null;
      }
      if (name) {
        event.preventDefault();
        command(name);
      }
    });
  }

  function start() {
    bind();
    labelFields();
    setUpScenarioFiles();
    setUpMenus();
    setUpDialogs();
    setUpKeys();
    setUpFit();
    for (const id of ["compare-baseline", "compare-compartment"]) {
      document.getElementById(id).addEventListener("change", () => updateComparison());
    }
    for (const id of ["band-design", "band-count"]) {
      document.getElementById(id).addEventListener("input", () => scheduleBand());
    }
    document.getElementById("band-compartment").addEventListener("change", () => {
      if (!bandJson) return;
      bandJson = api.bandJson(Number(document.getElementById("band-compartment").value));
      showBandSummary();
      draw();
    });
    document.getElementById("range-add").addEventListener("click", () => addRange(document.getElementById("range-key").value));
    document.getElementById("ranges-close").addEventListener("click", () => setBanding(false));
    new ResizeObserver(draw).observe(document.getElementById("page-area"));
    window.addEventListener("beforeprint", drawPrintChart);
    ready = true;
    draw();
    openLinkedScenario();
    document.body.dataset.ready = "true";
    // Offline after one visit: the page, its script, style and WebAssembly
    // are kept by the service worker of the page's folder.
    if ("serviceWorker" in navigator) {
      navigator.serviceWorker.register("sw.js").catch((error) => console.warn(`no offline copy: ${error}`));
    }
  }

  return { start, command, comparisonJson: () => comparisonJson, bandJson: () => bandJson, fitJson: () => fitJson };
})();
