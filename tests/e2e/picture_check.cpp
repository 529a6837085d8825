// Checks screenshots of the main window's client area (binary PPM files)
// against the layout the page is drawn with.
//
//   picture_check title FILE   three text lines at x 3h and y 6h, 9h, 12h
//   picture_check chart FILE   frame where the isotropic mapping puts it,
//                              curves in their colours, nothing below the
//                              12:7 picture
//   picture_check page DPI FILE  a printed page rendered at DPI: the chart
//                              8.2 inches wide and 4.78 high at the top, in
//                              its colours
// Prints what it measured; exit code 0 when the picture is right.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    unsigned colour(int x, int y) const
    {
        const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
        return (rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
    }
    bool white(int x, int y) const { return colour(x, y) == 0xFFFFFF; }
};

bool read_ppm(const char* path, Picture& picture)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max_value = 0;
    in >> magic >> picture.width >> picture.height >> max_value;
    in.get();
    if (magic != "P6" || max_value != 255) {
        return false;
    }
    picture.rgb.resize(static_cast<std::size_t>(3) * picture.width * picture.height);
    in.read(reinterpret_cast<char*>(picture.rgb.data()),
            static_cast<std::streamsize>(picture.rgb.size()));
    return static_cast<bool>(in);
}

bool row_has_ink(const Picture& p, int y)
{
    for (int x = 0; x < p.width; ++x) {
        if (!p.white(x, y)) {
            return true;
        }
    }
    return false;
}

// Three bands of text rows whose tops are 3h apart, starting just below 6h,
// the ink starting just right of 3h.
int check_title(const Picture& p)
{
    std::vector<int> band_tops;
    bool in_band = false;
    for (int y = 0; y < p.height; ++y) {
        const bool ink = row_has_ink(p, y);
        if (ink && !in_band) {
            band_tops.push_back(y);
        }
        in_band = ink;
    }
    int left = p.width;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (!p.white(x, y)) {
                left = std::min(left, x);
            }
        }
    }
    std::printf("bands:");
    for (int top : band_tops) {
        std::printf(" %d", top);
    }
    std::printf("  leftmost ink: %d\n", left);
    if (band_tops.size() != 3) {
        std::printf("want 3 bands of text\n");
        return 1;
    }
    const int h = (band_tops[1] - band_tops[0]) / 3;
    const bool spaced = band_tops[1] - band_tops[0] == 3 * h && band_tops[2] - band_tops[1] == 3 * h;
    const bool top_ok = band_tops[0] >= 6 * h && band_tops[0] < 7 * h;
    const bool left_ok = left >= 3 * h && left < 4 * h;
    std::printf("text height %d: spacing %s, first line %s, left edge %s\n", h,
                spaced ? "ok" : "WRONG", top_ok ? "ok" : "WRONG", left_ok ? "ok" : "WRONG");
    return spaced && top_ok && left_ok ? 0 : 1;
}

bool colour_near(const Picture& p, int x, int y, unsigned colour, int reach)
{
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const int px = x + dx;
            const int py = y + dy;
            if (px >= 0 && py >= 0 && px < p.width && py < p.height && p.colour(px, py) == colour) {
                return true;
            }
        }
    }
    return false;
}

int count_colour(const Picture& p, unsigned colour)
{
    int n = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            n += p.colour(x, y) == colour;
        }
    }
    return n;
}

int check_chart(const Picture& p)
{
    // The 2400 x 1400 logical window, corner (-200, 1200), fitted isotropically.
    const double scale = std::min(p.width / 2400.0, p.height / 1400.0);
    auto device_x = [&](int x) { return static_cast<int>((x + 200) * scale); };
    auto device_y = [&](int y) { return static_cast<int>((1200 - y) * scale); };
    int failures = 0;
    const int corners[4][2] = {{0, 0}, {2000, 0}, {0, 1000}, {2000, 1000}};
    for (const auto& c : corners) {
        const bool ok = colour_near(p, device_x(c[0]), device_y(c[1]), 0x000000, 1);
        std::printf("frame corner (%d, %d) at pixel (%d, %d): %s\n", c[0], c[1], device_x(c[0]),
                    device_y(c[1]), ok ? "ok" : "MISSING");
        failures += !ok;
    }
    const struct { const char* name; unsigned colour; } curves[] = {
        {"blue (Exposed)", 0x0000FF}, {"red (Infectious)", 0xFF0000}, {"green (Recovered)", 0x00FF00}};
    for (const auto& curve : curves) {
        const int n = count_colour(p, curve.colour);
        std::printf("%s pixels: %d\n", curve.name, n);
        failures += n < 20;
    }
    // Below (or right of) the picture the client area stays white.
    const int picture_bottom = static_cast<int>(1400 * scale);
    const int picture_right = static_cast<int>(2400 * scale);
    int stray = 0;
    for (int y = picture_bottom + 2; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            stray += !p.white(x, y);
        }
    }
    for (int y = 0; y < p.height; ++y) {
        for (int x = picture_right + 2; x < p.width; ++x) {
            stray += !p.white(x, y);
        }
    }
    std::printf("picture %d x %d of %d x %d, ink outside it: %d\n", picture_right, picture_bottom,
                p.width, p.height, stray);
    failures += stray != 0;
    return failures == 0 ? 0 : 1;
}

int longest_run(const Picture& p, int fixed, bool vertical)
{
    int best = 0;
    int run = 0;
    const int length = vertical ? p.height : p.width;
    for (int i = 0; i < length; ++i) {
        const bool black = vertical ? p.colour(fixed, i) == 0 : p.colour(i, fixed) == 0;
        run = black ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// The frame is the outermost pair of long black lines each way; its size
// gives the picture's (the frame spans 2000 of the 2400 x 1400 logical units).
int check_page(const Picture& p, int dpi)
{
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int x = 0; x < p.width; ++x) {
        if (longest_run(p, x, true) >= 2.5 * dpi) {
            if (left < 0) left = x;
            right = x;
        }
    }
    for (int y = 0; y < p.height; ++y) {
        if (longest_run(p, y, false) >= 5 * dpi) {
            if (top < 0) top = y;
            bottom = y;
        }
    }
    if (left < 0 || top < 0) {
        std::printf("no frame found\n");
        return 1;
    }
    const double frame_width = (right - left) / static_cast<double>(dpi);
    const double frame_height = (bottom - top) / static_cast<double>(dpi);
    const double picture_width = frame_width * 2400 / 2000;
    const double picture_height = frame_height * 1400 / 1000;
    const double frame_top = top / static_cast<double>(dpi);
    std::printf("frame %.3f x %.3f in, top at %.3f in: picture %.3f x %.3f in\n", frame_width,
                frame_height, frame_top, picture_width, picture_height);
    int failures = 0;
    failures += std::abs(picture_width - 8.2) > 0.05;
    failures += std::abs(picture_height - 4.783) > 0.05;
    failures += frame_top > 1.5;  // at the top of the page, below the printer's margin
    const struct { const char* name; unsigned colour; } curves[] = {
        {"blue", 0x0000FF}, {"red", 0xFF0000}, {"green", 0x00FF00}};
    for (const auto& curve : curves) {
        const int n = count_colour(p, curve.colour);
        std::printf("%s pixels: %d\n", curve.name, n);
        failures += n < 20;
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: picture_check title|chart|page [DPI] FILE.ppm\n");
        return 2;
    }
    Picture picture;
    if (!read_ppm(argv[argc - 1], picture)) {
        std::fprintf(stderr, "cannot read %s as a binary PPM\n", argv[argc - 1]);
        return 2;
    }
    const std::string what = argv[1];
    if (what == "title") {
        return check_title(picture);
    }
    if (what == "chart") {
        return check_chart(picture);
    }
    if (what == "page" && argc == 4) {
        return check_page(picture, std::atoi(argv[2]));
    }
    return 2;
}
