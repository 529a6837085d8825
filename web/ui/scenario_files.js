// Scenario files and links: open (picker, drop or link), save, copy a link
// that opens the scenario (with the kept runs and the band's ranges).
import { api } from "./api.js";
import { byId } from "./state.js";
import { download, fileStem } from "./files.js";
import { showMessage, showStatus } from "./dialogs.js";
import { calculate } from "./run.js";
import { keptRuns, openScenarioSet, scenarioSetText } from "./comparison.js";
import { bandLinkPart, openLinkedBand, bandShown } from "./band.js";
import { openObservedFile } from "./fit.js";

const MAX_BYTES = 1 << 20;
const LINK_PREFIX = "#scenario=";

// The scenario's name and description beside the summary (as text), and in
// the page's title.
function showScenarioAbout() {
  const name = api.scenarioName(), description = api.scenarioDescription();
  byId("scenario-name").textContent = name;
  byId("scenario-description").textContent = description;
  byId("scenario-about").hidden = !name && !description;
  document.title = name ? `${name} - Valdoric` : "Valdoric";
}

// Applies a scenario file's text through the scenario module and calculates
// in its mode; a refused one changes nothing. Returns the message, or ""
// when it was applied.
export function openScenarioText(text, source) {
  const refusal = api.openScenario(text, source);
  if (refusal) return refusal;
  showScenarioAbout();
  calculate(api.mode());
  return "";
}

// A scenario file or a set: "" when opened, else the message.
export function openAnyScenarioText(text, source) {
  const result = api.readScenarioSet(text, source);
  if (!result.startsWith("[")) return result;
  const files = JSON.parse(result);
  return files.length > 1 ? openScenarioSet(files, source) : openScenarioText(text, source);
}

async function openScenarioFile(file) {
  const refusal = file.size > MAX_BYTES
    ? `${file.name}: a scenario file is at most ${MAX_BYTES} bytes`
    : openAnyScenarioText(await file.text(), file.name);
  if (refusal) showMessage("Scenario not opened", refusal);
}

export function saveScenario() {
  download(`${fileStem("scenario")}.toml`, api.saveScenario(), "application/toml");
}

function toBase64Url(text) {
  let binary = "";
  for (const byte of new TextEncoder().encode(text)) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

// Throws when the code is not base64url of UTF-8 text.
function fromBase64Url(code) {
  if (!/^[A-Za-z0-9_-]*$/.test(code) || code.length % 4 === 1) {
    throw new Error("it is not a scenario link's encoding");
  }
  const binary = atob(code.replace(/-/g, "+").replace(/_/g, "/"));
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    throw new Error("it is not text");
  }
}

// The current scenario, or with kept runs the whole set; with the ranges of
// the band when it is shown.
function scenarioLink() {
  const text = keptRuns().length ? scenarioSetText() : api.saveScenario();
  return location.href.split("#")[0] + LINK_PREFIX + toBase64Url(text) + (bandShown() ? bandLinkPart() : "");
}

export async function copyLink() {
  const link = scenarioLink();
  history.replaceState(null, "", link);
  try {
    await navigator.clipboard.writeText(link);
    showStatus("Link copied: it opens this scenario.");
  } catch {
    showMessage("Copy link", "Copy this link: it opens this scenario.", link);
  }
}

// An address with a scenario in its fragment opens it; one that cannot be
// read says so and keeps the defaults.
export function openLinkedScenario() {
  if (!location.hash.startsWith(LINK_PREFIX)) return;
  const [code, ...parts] = location.hash.slice(LINK_PREFIX.length).split("&");
  let refusal;
  try {
    refusal = openAnyScenarioText(fromBase64Url(code), "link");
  } catch (error) {
    refusal = `link: ${error.message}`;
  }
  if (refusal) {
    showMessage("Scenario not opened", `The link's scenario cannot be opened; the defaults are kept.\n${refusal}`);
    return;
  }
  openLinkedBand(new URLSearchParams(parts.join("&")));
}

export function setUpScenarioFiles(isReady) {
  const input = byId("scenario-file");
  input.addEventListener("change", () => {
    const file = input.files[0];
    input.value = "";
    if (file) openScenarioFile(file);
  });
  document.addEventListener("dragover", (event) => {
    if (!event.dataTransfer.types.includes("Files")) return;
    event.preventDefault();
    document.body.classList.add("dragging");
  });
  document.addEventListener("dragleave", (event) => {
    if (!event.relatedTarget) document.body.classList.remove("dragging");
  });
  document.addEventListener("drop", (event) => {
    document.body.classList.remove("dragging");
    const file = event.dataTransfer.files[0];
    if (!file) return;
    event.preventDefault();
    if (!isReady() || document.querySelector("dialog[open]")) return;
    if (/\.csv$/i.test(file.name)) {
      openObservedFile(file);
    } else {
      openScenarioFile(file);
    }
  });
}
