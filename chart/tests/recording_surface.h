// A drawing surface that keeps every call, for checking what the chart draws
// without a device. Lines are kept with the colour of the pen in force.
#pragma once

#include <string>
#include <vector>

#include "chart/drawing_surface.h"

struct RecordedSegment {
    int x0, y0, x1, y1;
    Colour colour;
    bool operator==(const RecordedSegment& o) const
    {
        return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1 && colour == o.colour;
    }
};

struct RecordedText {
    int x, y;
    std::string text;
    bool operator==(const RecordedText& o) const
    {
        return x == o.x && y == o.y && text == o.text;
    }
};

class RecordingSurface : public DrawingSurface {
public:
    // The colour recorded for lines drawn with the context's default pen,
    // apart from every real colour (which has a zero high byte).
    static constexpr Colour DEFAULT_PEN = 0xFF000000u;

    explicit RecordingSurface(int text_height = 30);

    SurfaceObject device_default_font() override;
    SurfaceObject select_object(SurfaceObject object) override;
    void delete_object(SurfaceObject object) override;
    void set_isotropic_mapping() override;
    void set_window_extent(int width, int height) override;
    void set_viewport_extent(int width, int height) override;
    void set_window_origin(int x, int y) override;
    SurfaceObject create_chart_font() override;
    int text_height() override { return text_height_; }
    SurfaceObject create_solid_pen(Colour colour) override;
    SurfaceObject create_styled_pen(const LineStyle& style) override;
    void fill_polygon(const SurfacePoint* points, int count, const FillStyle& fill) override;
    void move_to(int x, int y) override;
    void line_to(int x, int y) override;
    void text_out(int x, int y, const char* text, int length) override;

    // Every call in order, as "name args" ("line 0 0 2000 0", "text 0 1100 ...").
    std::vector<std::string> calls;
    std::vector<RecordedSegment> segments;
    std::vector<RecordedText> texts;
    std::vector<LineStyle> styles;  // of every styled pen created, in order
    struct Fill {
        std::vector<SurfacePoint> points;
        FillStyle style;
    };
    std::vector<Fill> fills;
    int objects_created() const { return static_cast<int>(objects_.size()); }
    int objects_deleted = 0;
    bool deleted_while_selected = false;

    // Segments drawn in one colour, in order.
    std::vector<RecordedSegment> segments_in(Colour colour) const;

private:
    struct Object {
        bool is_pen;
        Colour colour;
    };
    SurfaceObject add_object(bool is_pen, Colour colour);

    SurfaceObject current_pen_;   // the context's default pen at first
    SurfaceObject current_font_;  // the context's own font at first
    int text_height_;
    std::vector<Object> objects_;  // handle n is objects_[n - 1]
    int x_ = 0;
    int y_ = 0;
};
