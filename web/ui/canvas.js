// The chart on the page's canvas, the printed chart and the chart as a PNG:
// the WebAssembly program draws into a 2D context set up here.
import { api } from "./api.js";
import { state, byId, VIEWS } from "./state.js";
import { download, fileStem } from "./files.js";

// The cell height of the title block's font in CSS pixels, as a window's.
const DEFAULT_FONT_PX = 16;
// The smallest text of a chart in CSS pixels: a phone's chart makes room for
// it rather than shrink it.
const MINIMUM_TEXT_PX = 11;
// The printed chart: 8.2 by 8.2 * 7 / 12 inches at 300 dots per inch.
const PRINT_WIDTH = 2460, PRINT_HEIGHT = 1435;
// The title block's lines are as wide as its font makes them: on a canvas
// narrower than this (CSS pixels) it is drawn this wide and scaled down,
// never below the smallest text.
const TITLE_BLOCK_WIDTH = 820;

// The fixed-pitch face's metrics: the chart asks for a cell height, the
// canvas for an em size.
function measureFont(context) {
  context.font = '100px "DejaVu Sans Mono", monospace';
  const m = context.measureText("Hg");
  const ascent = m.fontBoundingBoxAscent || 76, descent = m.fontBoundingBoxDescent || 24;
  window.Module.valdoricEmPerCell = 100 / (ascent + descent);
  window.Module.valdoricAscentPerEm = ascent / 100;
}

function drawInto(canvas, width, height, defaultFont, minimumText, drawer) {
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  context.fillStyle = "white";
  context.fillRect(0, 0, width, height);
  measureFont(context);
  window.Module.valdoricCanvas = context;
  window.Module.valdoricSmallestText = Infinity;
  drawer(width, height, defaultFont, minimumText);
  window.Module.valdoricCanvas = null;
}

// What the canvas shows: a study in place of the run, or the run in its view.
function drawer() {
  if (state.study === "comparison") return api.drawComparison;
  if (state.study === "band") return api.drawBand;
  return (width, height, font, minimum) => api.draw(width, height, font, minimum, VIEWS[state.view]);
}

// The page (or a study) into a canvas of width x height device pixels at
// ratio device pixels per CSS pixel; the printed chart has no minimum.
export function drawPage(canvas, width, height, ratio, minimumText = MINIMUM_TEXT_PX * ratio) {
  const font = Math.round(DEFAULT_FONT_PX * ratio);
  if (state.study || api.mode() >= 0 || width >= TITLE_BLOCK_WIDTH * ratio) {
    drawInto(canvas, width, height, font, minimumText, drawer());
    return;
  }
  const scale = Math.max(width / (TITLE_BLOCK_WIDTH * ratio), Math.min(1, minimumText / font));
  const wide = document.createElement("canvas");
  drawInto(wide, Math.round(width / scale), Math.round(height / scale), font, minimumText, drawer());
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  context.fillStyle = "white";
  context.fillRect(0, 0, width, height);
  context.drawImage(wide, 0, 0, width, height);
}

// The page area in device pixels, so that the chart is sharp on screens of
// any density; the fit of the chart is its own.
export function draw() {
  if (!state.ready) return;
  const canvas = byId("chart");
  const ratio = window.devicePixelRatio || 1;
  const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
  const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
  drawPage(canvas, width, height, ratio);
  document.body.dataset.painted = String(Number(document.body.dataset.painted || 0) + 1);
  schedulePrintChart();
}

// The printed chart is drawn when the page is idle after a paint (or at
// once when printing starts), so that it never delays what the user sees.
let printChartStale = true;
export function drawPrintChart() {
  if (!state.ready || !printChartStale) return;
  printChartStale = false;
  drawInto(byId("print-chart"), PRINT_WIDTH, PRINT_HEIGHT, Math.round(PRINT_WIDTH / 8.2 / 6), 0,
           drawer());
  document.body.dataset.printPainted = document.body.dataset.painted;
}

function schedulePrintChart() {
  printChartStale = true;
  const later = window.requestIdleCallback || ((callback) => setTimeout(callback, 50));
  later(drawPrintChart);
}

// The chart as on screen at twice the screen's pixel density.
export function saveChartPng() {
  const shown = byId("chart");
  const ratio = 2 * (window.devicePixelRatio || 1);
  const picture = document.createElement("canvas");
  drawPage(picture, Math.max(1, Math.round(shown.clientWidth * ratio)),
           Math.max(1, Math.round(shown.clientHeight * ratio)), ratio);
  picture.toBlob((blob) => download(`${fileStem("valdoric")}-chart.png`, blob, "image/png"), "image/png");
}
