// Files the page gives the user: a download under a name from the
// scenario's, the run data file and the day table.
import { api } from "./api.js";

export function download(name, bytes, type) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// A file name from the scenario's name: letters, digits, dots, dashes and
// underscores only.
export function fileStem(fallback) {
  const name = api.scenarioName().trim().replace(/[^\p{L}\p{N}._-]+/gu, "_").slice(0, 100);
  return name.replace(/^[._]+/, "") || fallback;
}

export function downloadData() {
  api.writeDataFile();
  download(`${fileStem("temp")}.dat`, window.Module.FS.readFile("temp.dat"), "text/plain");
}

// One row per whole day in persons of the population, as valdoric-cli run
// --table writes it.
export function downloadDayTable() {
  if (api.mode() < 0) return;
  download(`${fileStem("valdoric")}-days.csv`, api.dayTableCsv(), "text/csv");
}
