// The page: the window program's menu and keys, its parameter dialogs as the
// page's own modal dialogs, the chart on a canvas that fills the page area,
// the summary beside it, the run data file to download, and a print style
// sheet; the scenario files, the studies and the planner's units of the
// command-line program. Every rule of the dialogs and every number comes
// from the WebAssembly program (web_main.cpp); these modules only move
// texts and pixels between it and the page.
import { api, bindApi } from "./api.js";
import { state, byId } from "./state.js";
import { draw, drawPrintChart } from "./canvas.js";
import { labelFields, setUpDialogs } from "./dialogs.js";
import { setUpScenarioFiles, openLinkedScenario } from "./scenario_files.js";
import { setUpComparison, currentComparisonJson } from "./comparison.js";
import { setUpBand, currentBandJson } from "./band.js";
import { setUpFit, currentFitJson } from "./fit.js";
import { command, setUpMenus, setUpKeys } from "./commands.js";

function start() {
  bindApi(window.Module);
  labelFields();
  setUpScenarioFiles(() => state.ready);
  setUpMenus();
  setUpDialogs();
  setUpKeys();
  setUpFit();
  setUpComparison();
  setUpBand();
  new ResizeObserver(draw).observe(byId("page-area"));
  window.addEventListener("beforeprint", drawPrintChart);
  state.ready = true;
  draw();
  openLinkedScenario();
  document.body.dataset.ready = "true";
  // Offline after one visit: the page, its modules, style and WebAssembly
  // are kept by the service worker of the page's folder.
  if ("serviceWorker" in navigator) {
    navigator.serviceWorker.register("sw.js").catch((error) => console.warn(`no offline copy: ${error}`));
  }
}

// What the page's tests and its user's console may call.
window.Valdoric = {
  command,
  comparisonJson: currentComparisonJson,
  bandJson: currentBandJson,
  fitJson: currentFitJson,
  api,
};

// The emscripten program finds its settings in the global Module, and is
// loaded once they are there.
window.Module = {
  printErr: (text) => console.warn(text),
  onRuntimeInitialized: start,
};
const program = document.createElement("script");
program.src = "valdoric.js";
document.body.append(program);
