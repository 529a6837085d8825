// What the studies' panels share: a panel beside the chart in place of the
// run's summary, and work done in slices so that the page keeps answering.
import { api } from "./api.js";
import { byId } from "./state.js";

// A study's panel in place of the run's summary, or the summary back (when
// there is a run); its menu item says which way it goes.
export function showStudyPanel(panelId, toggleId, label, on) {
  byId(panelId).hidden = !on;
  byId("run-summary").hidden = on;
  const summary = byId("summary");
  summary.classList.toggle("comparing", on);
  summary.hidden = on ? false : api.mode() < 0;
  byId(toggleId).textContent = on ? "Back to the run" : label;
}

// Calls advance() in slices of about 12 ms with the page answering in
// between, until it says it is done (anything but 0); a newer request
// (isCurrent() false) drops the rest.
export function inSlices(isCurrent, advance, onProgress, onDone) {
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
    nextTask(step);
  };
  step();
}

// The next slice as a task of its own, after whatever the page has to do
// (input, drawing), without the few milliseconds a timeout waits.
const slices = new MessageChannel();
const queued = [];
slices.port1.onmessage = () => queued.shift()();
function nextTask(callback) {
  queued.push(callback);
  slices.port2.postMessage(null);
}
