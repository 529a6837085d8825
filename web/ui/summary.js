// The run's summary beside the chart (in persons of the population and with
// dates when the run has them), and the chart's text alternative.
import { api } from "./api.js";
import { byId, MAIN } from "./state.js";

// [key, label, decimals] of each figure the summary may hold, in order; a
// text figure (a date) has null decimals.
export const FIGURE_LABELS = [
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
  ["population", "Population", 0],
  ["peak_infectious_persons", "Peak I (persons)", 0],
  ["peak_date", "Date of peak I", null],
  ["rt_below_one_day", "R(t) below 1 from day", 0],
  ["rt_below_one_date", "R(t) below 1 from", null],
  ["admissions", "Admitted (persons)", 0],
  ["ward_peak", "Peak of ward beds", 0],
  ["ward_peak_date", "Date of that peak", null],
  ["ward_first_day_over", "Ward beds short from day", 0],
  ["ward_days_over", "Days short of ward beds", 0],
  ["ward_excess_bed_days", "Ward bed-days short", 0],
  ["icu_peak", "Peak of ICU beds", 0],
  ["icu_peak_date", "Date of that peak", null],
  ["icu_first_day_over", "ICU beds short from day", 0],
  ["icu_days_over", "Days short of ICU beds", 0],
  ["icu_excess_bed_days", "ICU bed-days short", 0],
];

// Figures of care that are not there (no beds given, no date) are left out
// rather than shown as "-".
const LEFT_OUT_WHEN_NULL = /^(ward|icu)_|_date$/;

const MODE_TEXTS = ["no intervention", "a one-time intervention", "an intermittent intervention"];

export const number = (value, decimals) => (value === null ? "-" : value.toFixed(decimals));

export function showSummary() {
  const figures = JSON.parse(api.summaryJson());
  const body = document.querySelector("#figures tbody");
  body.replaceChildren();
  for (const [key, label, decimals] of FIGURE_LABELS) {
    if (!(key in figures) || (figures[key] === null && LEFT_OUT_WHEN_NULL.test(key))) continue;
    const row = document.createElement("tr");
    const term = document.createElement("th");
    term.scope = "row";
    term.textContent = label;
    const value = document.createElement("td");
    value.dataset.key = key;
    value.textContent = decimals === null ? figures[key] ?? "-" : number(figures[key], decimals);
    row.append(term, value);
    body.append(row);
  }
  byId("summary").hidden = false;
  // What the chart shows, for those who cannot see it.
  const r0 = (/^205\t(.*)$/m.exec(api.fill(MAIN)) || ["", "?"])[1].trim();
  const peak = figures.peak_infectious === null ? "not a number" : figures.peak_infectious.toFixed(2);
  const day = figures.peak_day === null ? "?" : figures.peak_day.toFixed(2);
  byId("chart").setAttribute("aria-label",
    `Chart of S, E, I and R per 100K over time, with ${MODE_TEXTS[api.mode()] || "no intervention"}, ` +
    `R_0 ${r0}: peak I ${peak} per 100K on day ${day}` +
    (figures.peak_date ? ` (${figures.peak_date})` : ""));
}
