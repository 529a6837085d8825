// The window program's menu and keys on the page, and the page's own
// commands: one table of commands, the menus and the accelerators.
import { api } from "./api.js";
import { state, byId, MAIN, ONE_TIME, INTERMITTENT, SCALE, PLANNER, CARE, MODE_NONE, MODE_ONE_TIME,
         MODE_INTERMITTENT } from "./state.js";
import { draw, drawPrintChart, saveChartPng } from "./canvas.js";
import { downloadData, downloadDayTable } from "./files.js";
import { openDialog, showModal } from "./dialogs.js";
import { calculate, setView } from "./run.js";
import { saveScenario, copyLink } from "./scenario_files.js";
import { keepRun, setComparing, downloadComparisonCsv, saveScenarioSet, clearKept } from "./comparison.js";
import { setBanding, downloadBandCsv } from "./band.js";
import { openFitDialog } from "./fit.js";

const COMMANDS = {
  calculate: () => calculate(MODE_NONE),
  main: () => openDialog(MAIN, () => calculate(Math.max(api.mode(), MODE_NONE))),
  one_time: () => openDialog(ONE_TIME, () => calculate(MODE_ONE_TIME)),
  intermittent: () => openDialog(INTERMITTENT, () => calculate(MODE_INTERMITTENT)),
  scale: () => openDialog(SCALE, draw),
  planner: () => openDialog(PLANNER, () => calculate(Math.max(api.mode(), MODE_NONE))),
  care: () => openDialog(CARE, () => calculate(Math.max(api.mode(), MODE_NONE))),
  view_curves: () => setView("curves"),
  view_rt: () => setView("rt"),
  view_care: () => setView("care"),
  print: () => { drawPrintChart(); window.print(); },
  download: () => downloadData(),
  download_days: () => downloadDayTable(),
  open_scenario: () => byId("scenario-file").click(),
  save_scenario: () => saveScenario(),
  copy_link: () => copyLink(),
  keep: () => keepRun(),
  compare_view: () => setComparing(state.study !== "comparison"),
  comparison_csv: () => downloadComparisonCsv(),
  save_set: () => saveScenarioSet(),
  clear_kept: () => clearKept(),
  ranges_view: () => setBanding(state.study !== "band"),
  open_observed: () => byId("observed-file").click(),
  fit: () => openFitDialog(),
  band_csv: () => downloadBandCsv(),
  help: () => showModal(byId("dialog-help")),
  save_png: () => saveChartPng(),
};

export function command(name) {
  if (!state.ready || document.querySelector("dialog[open]")) return;
  closeMenus();
  COMMANDS[name]();
}

function closeSubmenus() {
  for (const menu of document.querySelectorAll(".menu.open")) menu.classList.remove("open");
}

function closeMenus() {
  closeSubmenus();
  byId("menu").classList.remove("open");
  byId("menu-button").setAttribute("aria-expanded", "false");
}

export function setUpMenus() {
  const menu = byId("menu");
  const button = byId("menu-button");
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

export function setUpKeys() {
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
