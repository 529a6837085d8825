#include "app/main_window.h"

#include "app/dialog_launchers.h"
#include "app/gdi_surface.h"
#include "app/printing.h"
#include "app/resource.h"
#include "chart/page.h"
#include "engine/simulation_run.h"

namespace {

void on_paint(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    GdiSurface surface(dc);
    draw_page(window, surface, client.left, client.top, client.right, client.bottom);
    surface.finish();
    EndPaint(window, &paint);
}

// Stores the mode, runs, and queues a repaint. The chart always shows the
// new trajectory; a data file that could not be written is told to the user.
void calculate(HWND window, InterventionMode mode)
{
    SimulationSettings.intervention_mode = mode;
    const int result = run_simulation(mode);
    InvalidateRect(window, nullptr, TRUE);
    if (result == RUN_DATA_FILE_FAILED) {
        MessageBoxA(window, "Unable to write the run data file temp.dat", "Error",
                    MB_OK | MB_ICONERROR);
    } else if (result == RUN_REFUSED) {
        // The window cannot lead here: the main parameters dialog refuses a
        // period without a finite rate and caps the step count, and nothing
        // else of the window changes either. The engine still refuses such
        // settings from any caller, and a refusal is never to pass unseen.
        MessageBoxA(window,
                    "Unable to calculate: a period has no finite rate or the span has more "
                    "than 40000 steps",
                    "Error", MB_OK | MB_ICONERROR);
    }
}

void on_command(HWND window, unsigned command)
{
    switch (command) {
    case IDM_PRINT:
        print_page(window);
        break;
    case IDM_PRINTER_SETUP:
        printer_setup();
        break;
    case IDM_EXIT:
        DestroyWindow(window);
        break;
    case IDM_HELP:
        MessageBoxA(window, "Help menu is selected!", "Message", MB_OK | MB_ICONINFORMATION);
        break;
    case IDM_CALCULATE:
        calculate(window, MODE_NONE);
        break;
    case IDM_MAIN_PARAMETERS:
        edit_main_parameters(window);
        // Recalculates in the mode of the last calculation, or without
        // intervention when there was none.
        calculate(window, SimulationSettings.intervention_mode < 0
                              ? MODE_NONE
                              : SimulationSettings.intervention_mode);
        break;
    case IDM_ONE_TIME:
        edit_one_time_intervention(window);
        calculate(window, MODE_ONE_TIME);
        break;
    case IDM_INTERMITTENT:
        edit_intermittent_intervention(window);
        calculate(window, MODE_INTERMITTENT);
        break;
    case IDM_SCALE:
        edit_axis_scale(window);
        InvalidateRect(window, nullptr, TRUE);
        break;
    default:
        break;
    }
}

}  // namespace

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_PAINT:
        on_paint(window);
        return 0;
    case WM_COMMAND:
        // A menu choice and its accelerator differ only in the high word.
        on_command(window, LOWORD(wparam));
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}
