// Joins the segments that the chart draws one at a time, each with a pen of
// its own, into polylines of one colour, so a surface can hand a whole run
// of segments to its device at once. The chart code is not changed by it:
// it still asks for a pen, a move and a line per segment.
#pragma once

#include <vector>

#include "chart/drawing_surface.h"

struct ChartPoint {
    int x;
    int y;
};

class PolylineGatherer {
public:
    // Adds the segment from -> to in colour. When it does not continue the
    // pending polyline (another colour, or it starts elsewhere than where
    // that one ends), the pending one is handed to draw first.
    template <typename Draw>
    void add_segment(ChartPoint from, ChartPoint to, Colour colour, Draw&& draw)
    {
        if (!continues(from, colour)) {
            flush(draw);
            points_.push_back(from);
            colour_ = colour;
        }
        points_.push_back(to);
    }

    // Hands the pending polyline, if any, to draw(points, count, colour).
    template <typename Draw>
    void flush(Draw&& draw)
    {
        if (points_.size() >= 2) {
            draw(points_.data(), static_cast<int>(points_.size()), colour_);
        }
        points_.clear();
    }

private:
    bool continues(ChartPoint from, Colour colour) const
    {
        return !points_.empty() && colour == colour_ && points_.back().x == from.x &&
               points_.back().y == from.y;
    }

    std::vector<ChartPoint> points_;
    Colour colour_ = 0;
};
