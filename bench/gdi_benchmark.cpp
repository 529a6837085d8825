// Timings under Wine (Google Benchmark is not built for Windows here, so
// each figure is the median of repeated runs timed with a steady clock):
//   - draw_page on an 800 x 600 GDI memory bitmap at the defaults and at
//     40000 steps shown over 10000 days, through the program's surface
//     (pens per colour, segments gathered into Polylines) and segment by
//     segment with a pen each, as the chart asks for them;
//   - in the real main window: the calculate command at 40000 steps up to
//     the end of the paint that follows, and a resize repaint.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/gdi_surface.h"
#include "app/tests/direct_gdi_surface.h"
#include "app/main_window.h"
#include "app/resource.h"
#include "chart/chart_drawing.h"
#include "chart/page.h"
#include "engine/simulation_run.h"

namespace {

double median_ms(int repeats, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int n = 0; n < repeats; ++n) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(
                            std::chrono::steady_clock::now() - start)
                            .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void prepare(int step_count, double x_max)
{
    SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
    SimulationSettings.step_count = step_count;
    SimulationSettings.x_max = x_max;
    SimulationSettings.intervention_mode = MODE_NONE;
    run_simulation(MODE_NONE);
}

void bitmap_figures()
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(GetDC(nullptr), 800, 600);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const struct { int steps; double x_max; const char* name; } cases[] = {
        {800, 200, "defaults (800 steps)"}, {40000, 10000, "40000 steps, x_max 10000"}};
    for (const auto& c : cases) {
        prepare(c.steps, c.x_max);
        const double gathered = median_ms(15, [&] {
            GdiSurface surface(dc);
            draw_page(nullptr, surface, 0, 0, 800, 600);
            surface.finish();
            GdiFlush();
        });
        const double per_segment = median_ms(15, [&] {
            DirectGdiSurface surface(dc);
            draw_page(nullptr, surface, 0, 0, 800, 600);
            GdiFlush();
        });
        std::printf("draw_page on a GDI bitmap, %s: %.2f ms (segment by segment: %.2f ms)\n",
                    c.name, gathered, per_segment);
    }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

void window_figures()
{
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = main_window_proc;
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    window_class.lpszClassName = "ValdoricBenchmark";
    RegisterClassA(&window_class);
    HWND window = CreateWindowExA(0, "ValdoricBenchmark", "Valdoric benchmark",
                                  WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                                  window_class.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);

    SimulationSettings = DEFAULT_SIMULATION_SETTINGS;
    SimulationSettings.step_count = 40000;
    SimulationSettings.x_max = 10000;
    const double calculate = median_ms(9, [&] {
        SendMessageA(window, WM_COMMAND, IDM_CALCULATE, 0);
        UpdateWindow(window);  // the paint that the command queued
    });
    int size = 0;
    const double resize = median_ms(9, [&] {
        size = 1 - size;
        SetWindowPos(window, nullptr, 0, 0, 800 + 40 * size, 600 + 30 * size,
                     SWP_NOMOVE | SWP_NOZORDER);
        UpdateWindow(window);
    });
    std::printf("window: calculate at 40000 steps to the end of its paint: %.2f ms\n", calculate);
    std::printf("window: resize repaint at 40000 steps, x_max 10000: %.2f ms\n", resize);
    DestroyWindow(window);
}

}  // namespace

int main()
{
    const auto folder = std::filesystem::temp_directory_path() / "valdoric-gdi-benchmark";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    init_curve_colours();
    bitmap_figures();
    window_figures();
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);
    return 0;
}
