// Ranges: the band of the current scenario over ranges of its settings,
// computed a slice at a time as the ranges are edited, with its summary
// beside the band chart.
import { api } from "./api.js";
import { state, byId } from "./state.js";
import { draw } from "./canvas.js";
import { download, fileStem } from "./files.js";
import { FIGURE_LABELS, number, showSummary } from "./summary.js";
import { afterCalculate } from "./run.js";
import { showStudyPanel, inSlices } from "./study_panels.js";
import { setComparing } from "./comparison.js";

const ranges = [];  // {key, low, high} as typed
let bandJson = "";  // the band's summary (its JSON without the lines)
let bandGeneration = 0;
let bandTimer = null;
// Edits within this time (ms) start one band, not one each.
const BAND_DELAY = 150;
const BAND_FIGURE_KEYS = ["peak_infectious", "peak_day", "attack_rate", "days_under_reduction",
                          "rt_below_one_day", "ward_peak", "ward_days_over", "ward_excess_bed_days",
                          "icu_peak", "icu_days_over", "icu_excess_bed_days"];
const CHANCE_OVER = "7";

// The whole band as valdoric-cli band --json gives it.
export const currentBandJson = () => (bandJson ? api.bandJson(Number(byId("band-compartment").value), 1) : "");
export const bandShown = () => state.study === "band";

const rangesText = () => ranges.map((r) => `${r.key}=${r.low.trim()}:${r.high.trim()}`).join("\n");

// From 20% below to 20% above the current value, to three digits.
function suggestedRange(value) {
  const v = Number(value);
  if (!Number.isFinite(v) || v === 0) return [value, value];
  const ends = [v * 0.8, v * 1.2].map((e) => String(Number(e.toPrecision(3))));
  return v > 0 ? ends : ends.reverse();
}

function fillRangeKeys() {
  const select = byId("range-key");
  select.replaceChildren();
  for (const { key } of JSON.parse(api.bandKeys())) {
    if (ranges.some((r) => r.key === key)) continue;
    const option = document.createElement("option");
    option.value = option.textContent = key;
    select.append(option);
  }
  byId("range-add").disabled = select.options.length === 0;
}

function rangeRow(range, index) {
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
  return row;
}

function renderRanges() {
  const body = document.querySelector("#ranges-table tbody");
  body.replaceChildren(...ranges.map(rangeRow));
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

export function scheduleBand() {
  clearTimeout(bandTimer);
  bandGeneration++;  // a band still computing is dropped
  bandTimer = setTimeout(startBand, BAND_DELAY);
}

// The beds occupied and the chance over capacity are there with care
// settings only.
function offerCareQuantities() {
  const select = byId("band-compartment");
  const care = api.careOn() === 1;
  for (const option of select.querySelectorAll(".care-option")) {
    option.hidden = option.disabled = !care;
  }
  if (!care && select.selectedOptions[0]?.classList.contains("care-option")) select.value = "2";
}

// Computes the band a slice at a time, so that the page keeps answering; an
// edit meanwhile drops it and starts another.
function startBand() {
  bandTimer = null;
  const generation = ++bandGeneration;
  const message = byId("band-message");
  const progress = byId("band-progress");
  const started = performance.now();
  offerCareQuantities();
  const compartment = Number(byId("band-compartment").value);
  const refusal = ranges.length
    ? api.bandStart(api.saveScenario(), rangesText(), Number(byId("band-design").value),
                    Number(byId("band-count").value), compartment)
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
      bandJson = api.bandJson(compartment, 0);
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
    if (!(key in figures.summary)) continue;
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
  const ranged = `${figures.members} runs with ranges of ${figures.ranges.map((r) => r.key).join(", ")}`;
  const beds = { ward: ["ward beds occupied", figures.summary.ward_peak],
                 icu: ["ICU beds occupied", figures.summary.icu_peak] }[figures.compartment];
  const days = (key) => number(figures.summary[key]?.median ?? null, 0);
  byId("chart").setAttribute("aria-label", figures.compartment === "over"
    ? `Chance over capacity over ${ranged}, day by day: the median run is short of ward beds on ` +
      `${days("ward_days_over")} days and of ICU beds on ${days("icu_days_over")} days`
    : beds
      ? `Band of ${beds[0]} over ${ranged}: their peak from ${number(beds[1].p5, 0)} to ` +
        `${number(beds[1].p95, 0)} beds for the middle 90% of runs`
      : `Band of ${figures.compartment} over ${ranged}: ` +
        `peak I from ${number(peak.p5, 2)} to ${number(peak.p95, 2)} per 100K for the middle 90% of runs`);
}

export function setBanding(on) {
  if (on && state.study === "comparison") setComparing(false);
  state.study = on ? "band" : state.study === "band" ? null : state.study;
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

export function downloadBandCsv() {
  if (!bandJson) {
    setBanding(true);
    return;
  }
  download(`${fileStem("valdoric")}-band.csv`, api.bandCsv(), "text/csv");
}

export function bandLinkPart() {
  const parts = new URLSearchParams();
  parts.set("ranges", ranges.map((r) => `${r.key}=${r.low}:${r.high}`).join(";"));
  parts.set("design", byId("band-design").value);
  parts.set("count", byId("band-count").value);
  parts.set("compartment", byId("band-compartment").value);
  return `&${parts.toString()}`;
}

// A link with ranges opens the band view with them.
export function openLinkedBand(parts) {
  if (!parts.has("ranges")) return;
  ranges.length = 0;
  for (const text of parts.get("ranges").split(";")) {
    const match = /^([^=]+)=([^:]*):(.*)$/.exec(text);
    if (match) ranges.push({ key: match[1], low: match[2], high: match[3] });
  }
  for (const [name, id] of [["design", "band-design"], ["count", "band-count"], ["compartment", "band-compartment"]]) {
    if (parts.has(name)) byId(id).value = parts.get(name);
  }
  setBanding(true);
}

export function setUpBand() {
  for (const id of ["band-design", "band-count"]) {
    byId(id).addEventListener("input", () => scheduleBand());
  }
  // R(t)'s figures are computed only when asked for: switching to or from
  // them computes the band again.
  let shownCompartment = byId("band-compartment").value;
  byId("band-compartment").addEventListener("change", () => {
    const compartment = byId("band-compartment").value;
    const rt = (c) => c === "4";
    if (rt(compartment) !== rt(shownCompartment)) {
      shownCompartment = compartment;
      scheduleBand();
      return;
    }
    shownCompartment = compartment;
    if (!bandJson) return;
    bandJson = api.bandJson(Number(compartment), 0);
    showBandSummary();
    draw();
  });
  byId("range-add").addEventListener("click", () => addRange(byId("range-key").value));
  byId("ranges-close").addEventListener("click", () => setBanding(false));
  afterCalculate.push(() => {
    if (state.study !== "band") return false;
    scheduleBand();
    return true;
  });
}
