// Kept runs and their comparison: runs kept as scenario files, compared with
// the current one in a panel beside the comparison chart, saved as a set.
import { api } from "./api.js";
import { state, byId } from "./state.js";
import { draw } from "./canvas.js";
import { download, fileStem } from "./files.js";
import { showStatus } from "./dialogs.js";
import { number } from "./summary.js";
import { afterCalculate } from "./run.js";
import { showStudyPanel } from "./study_panels.js";
import { openScenarioText } from "./scenario_files.js";
import { setBanding } from "./band.js";

// With the current run the most a comparison shows: 8.
const MAX_KEPT = 7;
const kept = [];  // {name, toml}
let comparisonJson = "";

export const keptRuns = () => kept;
export const currentComparisonJson = () => comparisonJson;

function currentName() {
  return api.scenarioName() || "Current run";
}

export function keepRun() {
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
  if (state.study === "comparison") updateComparison();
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

function nameCell(run, index) {
  const cell = document.createElement("td");
  if (index === null) {
    cell.textContent = run.name;
    return cell;
  }
  const input = document.createElement("input");
  input.value = run.name;
  input.setAttribute("aria-label", "Name of the kept run");
  input.addEventListener("change", () => {
    kept[index].name = input.value.trim() || kept[index].name;
    updateComparison();
  });
  cell.append(input);
  return cell;
}

function removeCell(run, index) {
  const cell = document.createElement("td");
  if (index === null) return cell;
  const remove = document.createElement("button");
  remove.type = "button";
  remove.textContent = "Remove";
  remove.setAttribute("aria-label", `Remove ${run.name}`);
  remove.addEventListener("click", () => {
    kept.splice(index, 1);
    updateComparison();
  });
  cell.append(remove);
  return cell;
}

export function updateComparison() {
  const message = byId("comparison-message");
  const body = document.querySelector("#comparison-table tbody");
  body.replaceChildren();
  const refusal = addComparedRuns();
  const baseline = byId("compare-baseline").checked ? 1 : 0;
  const result = refusal || api.compareRun(baseline, Number(byId("compare-compartment").value));
  if (!result.startsWith("{")) {
    message.textContent = result;
    comparisonJson = "";
    draw();
    return;
  }
  message.textContent = "";
  comparisonJson = result;
  const figures = JSON.parse(result);
  // With care settings, the care figures too.
  const care = figures.runs.some((run) => "ward_peak" in run);
  for (const column of document.querySelectorAll("#comparison-table .care-column")) column.hidden = !care;
  let keptIndex = 0;
  for (const run of figures.runs) {
    const row = document.createElement("tr");
    const index = !run.baseline && keptIndex < kept.length ? keptIndex : null;
    row.append(nameCell(run, index));
    const cells = [[run.peak_infectious, 2], [run.peak_day, 2], [run.attack_rate, 4],
                   [run.infections_averted, 1], [run.peak_lowered_percent, 1], [run.peak_delayed, 2]];
    if (care) cells.push([run.ward_peak ?? null, 0], [run.ward_days_over ?? null, 0], [run.icu_days_over ?? null, 0]);
    for (const [value, decimals] of cells) {
      const cell = document.createElement("td");
      cell.textContent = number(value, decimals);
      row.append(cell);
    }
    row.append(removeCell(run, index));
    body.append(row);
    if (!run.baseline) keptIndex++;
  }
  draw();
}

export function setComparing(on) {
  if (on && state.study === "band") setBanding(false);
  state.study = on ? "comparison" : state.study === "comparison" ? null : state.study;
  showStudyPanel("comparison", "compare-toggle", "Show comparison", on);
  if (on) {
    updateComparison();
  } else {
    draw();
  }
}

export function downloadComparisonCsv() {
  if (state.study !== "comparison") setComparing(true);
  if (!comparisonJson) return;
  download(`${fileStem("valdoric")}-comparison.csv`, api.comparisonCsv(), "text/csv");
}

// The kept runs and the current one as one set of scenarios.
export function scenarioSetText() {
  const refusal = addComparedRuns();
  return refusal ? "" : api.compareSetText();
}

export function saveScenarioSet() {
  const text = scenarioSetText();
  if (text) download(`${fileStem("valdoric")}-set.toml`, text, "application/toml");
}

export function clearKept() {
  kept.length = 0;
  if (state.study === "comparison") updateComparison();
  showStatus("The kept runs are cleared.");
}

// A set of scenarios opened (a file or a link): all but the last are kept,
// the last becomes the current run, and the comparison is shown.
export function openScenarioSet(files, source) {
  kept.length = 0;
  const refusal = openScenarioText(files[files.length - 1].toml, source);
  if (refusal) return refusal;
  for (const file of files.slice(0, -1)) {
    kept.push({ name: file.name || `Run ${kept.length + 1}`, toml: file.toml });
  }
  setComparing(true);
  return "";
}

export function setUpComparison() {
  for (const id of ["compare-baseline", "compare-compartment"]) {
    byId(id).addEventListener("change", () => updateComparison());
  }
  afterCalculate.push(() => {
    if (state.study !== "comparison") return false;
    updateComparison();
    return true;
  });
}
