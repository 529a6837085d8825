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
      summaryJson: f("web_summary_json", "string", []),
      fill: f("web_fill", "string", ["number"]),
      clearEntries: f("web_clear_entries", null, []),
      addEntry: f("web_add_entry", null, ["number", "string"]),
      accept: f("web_accept", "number", ["number"]),
      refusedControl: f("web_refused_control", "number", []),
      refusalRule: f("web_refusal_rule", "string", []),
      draw: f("web_draw", null, ["number", "number", "number"]),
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

  function drawInto(canvas, width, height, defaultFont) {
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext("2d");
    context.fillStyle = "white";
    context.fillRect(0, 0, width, height);
    measureFont(context);
    Module.valdoricCanvas = context;
    api.draw(width, height, defaultFont);
    Module.valdoricCanvas = null;
  }

  // The page area in device pixels, so that the chart is sharp on screens
  // of any density; the 12:7 fit is the chart's own.
  function draw() {
    if (!ready) return;
    const canvas = document.getElementById("chart");
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    drawInto(canvas, width, height, Math.round(DEFAULT_FONT_PX * ratio));
    drawInto(document.getElementById("print-chart"), PRINT_WIDTH, PRINT_HEIGHT,
             Math.round(PRINT_WIDTH / 8.2 / 6));
    document.body.dataset.painted = String(Number(document.body.dataset.painted || 0) + 1);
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

  function showSummary() {
    const figures = JSON.parse(api.summaryJson());
    const list = document.getElementById("figures");
    list.replaceChildren();
    for (const [key, label, decimals] of FIGURE_LABELS) {
      if (!(key in figures)) continue;
      const term = document.createElement("dt");
      term.textContent = label;
      const value = document.createElement("dd");
      value.dataset.key = key;
      value.textContent = figures[key] === null ? "-" : figures[key].toFixed(decimals);
      list.append(term, value);
    }
    document.getElementById("summary").hidden = false;
  }

  // As the window's calculate: store the mode, run, repaint.
  function calculate(mode) {
    api.calculate(mode);
    showSummary();
    document.getElementById("download").disabled = false;
    draw();
  }

  function downloadData() {
    const bytes = Module.FS.readFile("temp.dat");
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
    link.download = "temp.dat";
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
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
    dialog.showModal();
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

  const COMMANDS = {
    calculate: () => calculate(MODE_NONE),
    main: () => openDialog(MAIN, () => calculate(Math.max(api.mode(), MODE_NONE))),
    one_time: () => openDialog(ONE_TIME, () => calculate(MODE_ONE_TIME)),
    intermittent: () => openDialog(INTERMITTENT, () => calculate(MODE_INTERMITTENT)),
    scale: () => openDialog(SCALE, draw),
    print: () => window.print(),
    download: () => downloadData(),
    help: () => document.getElementById("dialog-help").showModal(),
  };

  function command(name) {
    if (!ready || document.querySelector("dialog[open]")) return;
    closeMenus();
    COMMANDS[name]();
  }

  function closeMenus() {
    for (const menu of document.querySelectorAll(".menu.open")) menu.classList.remove("open");
  }

  function setUpMenus() {
    for (const title of document.querySelectorAll(".menu > .menu-title")) {
      title.addEventListener("click", () => {
        const menu = title.parentElement;
        const open = !menu.classList.contains("open");
        closeMenus();
        menu.classList.toggle("open", open);
      });
    }
    for (const item of document.querySelectorAll("[data-command]")) {
      item.addEventListener("click", () => command(item.dataset.command));
    }
    document.addEventListener("click", (event) => {
      if (!event.target.closest(".menu")) closeMenus();
    });
  }

  // The window program's accelerators that a browser lets a page have.
  const KEYS = { c: "calculate", m: "main", o: "one_time", i: "intermittent", s: "scale", p: "print" };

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
    setUpMenus();
    setUpDialogs();
    setUpKeys();
    new ResizeObserver(draw).observe(document.getElementById("page-area"));
    ready = true;
    draw();
    document.body.dataset.ready = "true";
  }

  return { start, command };
})();
