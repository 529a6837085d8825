// A calculation as the window's: the mode stored, the run made, the summary
// shown and the page repainted (or the study shown recomputed); and the
// view of the run's chart.
import { api } from "./api.js";
import { state, byId } from "./state.js";
import { draw } from "./canvas.js";
import { showSummary } from "./summary.js";

// Studies shown in place of the run follow a calculation: they add their
// update here.
export const afterCalculate = [];

export function calculate(mode) {
  api.calculate(mode);
  showSummary();
  byId("download").disabled = false;
  byId("download-days").disabled = false;
  describeView();
  for (const update of afterCalculate) {
    if (update()) return;
  }
  draw();
}

// The chart's view of the run: the curves or R(t).
export function setView(view) {
  state.view = view;
  for (const item of document.querySelectorAll("[data-view]")) {
    item.setAttribute("aria-checked", String(item.dataset.view === view));
  }
  describeView();
  draw();
}

const VIEW_TEXTS = {
  rt: "Chart of R(t), the reproduction number in force, over time, with the line R = 1 and " +
      "the times a reduction is in force shaded",
  care: "Chart of the ward and ICU beds occupied over time against the beds there are, the " +
        "occupancy above them shaded",
};

function describeView() {
  if (!VIEW_TEXTS[state.view] || api.mode() < 0) return;
  if (state.view === "care" && !api.careOn()) {
    byId("chart").setAttribute("aria-label", "No care settings: set them in View → Hospital care…");
    return;
  }
  byId("chart").setAttribute("aria-label", VIEW_TEXTS[state.view]);
}
