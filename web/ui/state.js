// What the page's parts share: whether the program has started, the view
// of the chart, and which study (if any) is shown in place of the run.
export const MAIN = 0, ONE_TIME = 1, INTERMITTENT = 2, SCALE = 3, PLANNER = 4, CARE = 5;
export const MODE_NONE = 0, MODE_ONE_TIME = 1, MODE_INTERMITTENT = 2;
// The views of the run's chart, as web_draw numbers them.
export const VIEWS = { curves: 0, rt: 1, care: 2 };

export const state = {
  ready: false,
  view: "curves",
  study: null,  // null, "comparison" or "band"
};

export const byId = (id) => document.getElementById(id);
