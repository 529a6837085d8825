// Observed cases and the fit: a CSV of cases drawn over the chart, and a fit
// of chosen settings to them a step at a time, whose OK applies the fitted
// scenario.
import { api } from "./api.js";
import { byId } from "./state.js";
import { draw } from "./canvas.js";
import { showModal, showMessage, showStatus } from "./dialogs.js";
import { inSlices } from "./study_panels.js";
import { openScenarioText } from "./scenario_files.js";

let observedFile = null;  // {name, text}
let fitJson = "";
let fitGeneration = 0;

export const currentFitJson = () => fitJson;

// Reads the observed file with the dialog's kind and day 0 (the counts are
// of the scenario's population): "" when read.
function readObserved() {
  if (!observedFile) return "Open observed data first: File → Open observed data.";
  const refusal = api.observedOpen(observedFile.text, observedFile.name, Number(byId("fit-kind").value),
                                   byId("fit-day0").value.trim());
  showObservedFile();
  return refusal;
}

function showObservedFile() {
  const count = api.observedCount();
  byId("fit-observed").textContent = observedFile
    ? `${observedFile.name}: ${count ? `${count} observations` : "not read"}`
    : "No observed data yet: File → Open observed data.";
  const population = (/^241\t(.*)$/m.exec(api.fill(4)) || ["", "100000"])[1].trim();
  byId("fit-population").textContent = population;
}

export async function openObservedFile(file) {
  const MAX_BYTES = 1 << 20;
  if (file.size > MAX_BYTES) {
    showMessage("Observed data not opened", `${file.name}: observed data are at most ${MAX_BYTES} bytes`);
    return;
  }
  // The file is kept even when its rows are refused as the dialog reads
  // them: what the counts are (incidence, day 0) is set in Fit to observed
  // data…, which reads it again.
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
  const box = byId("fit-keys");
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

export function openFitDialog() {
  fillFitKeys();
  showObservedFile();
  byId("fit-message").textContent = "";
  showModal(byId("dialog-fit"));
}

// Runs the fit a step at a time, so that the page keeps answering.
function startFit() {
  const generation = ++fitGeneration;
  const message = byId("fit-message");
  const progress = byId("fit-progress");
  const apply = byId("fit-apply");
  document.querySelector("#fit-table tbody").replaceChildren();
  byId("fit-rmse").textContent = "";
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
    for (const [figure, mark] of [[value.value, ""], [value.low, value.low_at_bound ? "*" : ""],
                                  [value.high, `${value.high_at_bound ? "*" : ""}${value.split ? " ~" : ""}`]]) {
      const cell = document.createElement("td");
      cell.textContent = figure === null ? "-" : `${Number(figure.toPrecision(6))}${mark}`;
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
  byId("fit-rmse").textContent =
    `${fit.observations} observations (${fit.kind}), RMSE of log(1 + x) ${Number(fit.rmse.toPrecision(6))}, ` +
    `${fit.runs} model runs. OK applies the fitted values.${bound}${split}${jumps}`;
}

export function setUpFit() {
  const input = byId("observed-file");
  input.addEventListener("change", () => {
    const file = input.files[0];
    input.value = "";
    if (file) openObservedFile(file);
  });
  const dialog = byId("dialog-fit");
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
  byId("fit-start").addEventListener("click", startFit);
  for (const id of ["fit-kind", "fit-day0"]) {
    byId(id).addEventListener("change", () => {
      const refusal = observedFile ? readObserved() : "";
      byId("fit-message").textContent = refusal;
      if (!refusal) draw();
    });
  }
}
