/*
 * Picks what a page shows from the settings' intervention mode, the title block or the chart, and
 * gives the printed page's extent from a printer's resolution.
 */
#include "chart/page.h"

#include <cstring>

#include "chart/chart_drawing.h"
#include "engine/simulation_settings.h"

void draw_title_block(WindowHandle /*window*/, DrawingSurface& surface, int /*left*/,
                      int /*top*/, int /*right*/, int /*bottom*/)
{
    static const char* const lines[] = {
        "--- Simulation for Transmission Dynamics of Valdoric (v.3) ---",
        "       Simple SEIR model",
        "       2020.06.06   by Corvane",
    };
    // Relies on a fresh context: device units, y downward, default font.
    const int height = surface.text_height();
    // The lines sit 3 text heights in, at 6, 9 and 12 heights down; with a 20-unit font the first
    // starts at (60, 120).
    for (int n = 0; n < 3; ++n) {
        surface.text_out(3 * height, (6 + 3 * n) * height, lines[n],
                         static_cast<int>(std::strlen(lines[n])));
    }
}

void draw_page(WindowHandle window, DrawingSurface& surface, int left, int top, int right,
               int bottom)
{
    // Any negative mode gives the title block; zero and above give the chart.
    if (SimulationSettings.intervention_mode < 0) {
        draw_title_block(window, surface, left, top, right, bottom);
    } else {
        draw_chart(window, surface, left, top, right, bottom);
    }
}

PageRectangle printed_page_rectangle(int pixels_per_inch_x, int pixels_per_inch_y)
{
    // At 600 pixels per inch this is 600 * 82 / 10 = 4920 across and -600 * 116 / 10 = -6960 down.
    return PageRectangle{0, 0, pixels_per_inch_x * 82 / 10, (-pixels_per_inch_y * 116) / 10};
}
