// Helpers of the picture tests (GDI under Wine, cairo natively): where to
// look for a curve's colour, and whether a colour lies near a pixel.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "chart/chart_mapping.h"
#include "chart/drawing_surface.h"
#include "engine/simulation_settings.h"

// The step (1 to steps - 2) where curve k lies farthest from the other three
// in logical units, so that no curve drawn after it can cover it there.
// map_y must hold the scales of the picture's draw.
inline int step_farthest_from_other_curves(int k, int steps)
{
    int best_step = 1;
    int best_gap = -1;
    for (int j = 1; j < steps - 1; ++j) {
        int gap = 1 << 30;
        for (int other = 0; other < 4; ++other) {
            if (other != k) {
                gap = std::min(gap, std::abs(map_y(state_value(ResultTable[j], k)) -
                                             map_y(state_value(ResultTable[j], other))));
            }
        }
        if (gap > best_gap) {
            best_gap = gap;
            best_step = j;
        }
    }
    return best_step;
}

// True when a pixel within reach of (x, y) has the colour; picture.at(x, y)
// gives a pixel as a Colour.
template <typename Picture>
bool colour_near(const Picture& picture, int width, int height, int x, int y, Colour colour,
                 int reach)
{
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const int px = x + dx;
            const int py = y + dy;
            if (px >= 0 && px < width && py >= 0 && py < height && picture.at(px, py) == colour) {
                return true;
            }
        }
    }
    return false;
}
