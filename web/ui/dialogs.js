// The page's modal dialogs: messages, and the parameter dialogs filled and
// accepted by the dialogs' own logic in the WebAssembly program. Beyond the
// window program, a refused entry is named, and a day field shows its date
// when the run has a start date.
import { api } from "./api.js";
import { byId } from "./state.js";

// A modal dialog; focus goes back where it was when it closes.
export function showModal(dialog) {
  dialog.returnFocus = document.activeElement;
  dialog.showModal();
}

export function showMessage(title, text, link = null) {
  const dialog = byId("dialog-message");
  byId("message-title").textContent = title;
  byId("message-text").textContent = text;
  byId("message-link").hidden = link === null;
  byId("link-text").value = link || "";
  showModal(dialog);
  if (link !== null) byId("link-text").select();
}

export function showStatus(text) {
  const status = byId("status");
  status.textContent = text;
  clearTimeout(showStatus.timer);
  showStatus.timer = setTimeout(() => { status.textContent = ""; }, 4000);
}

// Each setting's field is the table's: its key, and its meaning, unit and
// default as the field's description. Fields of days get a place for their
// date.
export function labelFields() {
  for (const row of JSON.parse(api.settingsTable())) {
    const field = document.querySelector(`#dialog-${row.dialog} [data-id="${row.control}"]`);
    if (!field) {
      console.error(`no field for the setting ${row.key}`);
      continue;
    }
    field.dataset.key = row.key;
    field.title = `${row.help}${row.unit ? ` (${row.unit})` : ""}; default ${row.default || "none"}`;
    if (row.unit === "days" && row.key !== "t_max") {
      const date = document.createElement("span");
      date.className = "day-date";
      date.setAttribute("aria-live", "polite");
      field.after(date);
      field.addEventListener("input", () => showDayDate(field));
    }
  }
}

// The date of a day field's day, when the run has a start date.
function showDayDate(field) {
  const date = field.nextElementSibling;
  const day = field.value.trim() === "" ? NaN : Number(field.value);
  date.textContent = Number.isFinite(day) ? api.dateOfDay(day) : "";
}

// A dialog: filled by the dialog's own logic, its entries accepted or
// refused by it. Whether OK or Cancel ends it, then() follows, as in the
// window program (a cancelled dialog still leads to its run).
export function openDialog(number, then) {
  const dialog = byId(`dialog-${number}`);
  for (const line of api.fill(number).split("\n")) {
    if (!line) continue;
    const tab = line.indexOf("\t");
    const control = dialog.querySelector(`[data-id="${line.slice(0, tab)}"]`);
    if (control) control.value = line.slice(tab + 1);
  }
  for (const input of dialog.querySelectorAll("input")) {
    input.removeAttribute("aria-invalid");
    if (input.nextElementSibling?.classList.contains("day-date")) showDayDate(input);
  }
  dialog.querySelector(".refusal").textContent = "";
  dialog.then = then;
  showModal(dialog);
  dialog.querySelector("input").select();
}

function acceptDialog(dialog) {
  const number = Number(dialog.dataset.dialog);
  api.clearEntries();
  for (const input of dialog.querySelectorAll("input[data-id]")) {
    input.removeAttribute("aria-invalid");
    api.addEntry(Number(input.dataset.id), input.value);
  }
  if (api.accept(number)) {
    endDialog(dialog);
    return;
  }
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

export function setUpDialogs() {
  for (const dialog of document.querySelectorAll("dialog")) {
    dialog.addEventListener("close", () => {
      const back = dialog.returnFocus;
      dialog.returnFocus = null;
      if (back && back.isConnected && typeof back.focus === "function") back.focus();
    });
  }
  for (const dialog of document.querySelectorAll("dialog[data-dialog]")) {
    dialog.querySelector("form").addEventListener("submit", (event) => {
      event.preventDefault();
      acceptDialog(dialog);
    });
    dialog.querySelector(".cancel").addEventListener("click", () => endDialog(dialog));
    // The care dialog can also end the care outputs.
    dialog.querySelector(".no-care")?.addEventListener("click", () => {
      api.careOff();
      endDialog(dialog);
    });
    dialog.addEventListener("cancel", (event) => {  // Esc
      event.preventDefault();
      endDialog(dialog);
    });
    // Help does nothing, as in the window program.
  }
}
