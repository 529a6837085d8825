// Print Setup, and printing the page the window shows as a one-page
// document. Both dialogs share print_dialog_data, so a printer chosen in
// one is what the other starts from.
#include "app/printing.h"

#include "app/app_globals.h"
#include "app/gdi_surface.h"
#include "chart/page.h"

namespace {

// The print dialogs have no owner, so the main window stays usable while
// one is open; a second one on the same record is not opened meanwhile.
bool print_dialog_open = false;

void report_print_failure(HWND owner)
{
    MessageBoxA(owner, "Unable to start print job", "Error", MB_OK | MB_ICONERROR);
}

BOOL show_print_dialog()
{
    print_dialog_open = true;
    const BOOL confirmed = PrintDlgA(&print_dialog_data);
    print_dialog_open = false;
    return confirmed;
}

}  // namespace

int printer_setup()
{
    if (print_dialog_open) {
        return 0;
    }
    print_dialog_data.Flags |= PD_PRINTSETUP;
    const BOOL confirmed = show_print_dialog();
    print_dialog_data.Flags &= ~static_cast<DWORD>(PD_PRINTSETUP);
    // PD_RETURNDC stays set, so the setup dialog may hand back a context
    // that nothing here uses.
    if (print_dialog_data.hDC != nullptr) {
        DeleteDC(print_dialog_data.hDC);
        print_dialog_data.hDC = nullptr;
    }
    return confirmed;
}

void print_page(HWND window)
{
    if (print_dialog_open) {
        return;
    }
    if (!show_print_dialog() || print_dialog_data.hDC == nullptr) {
        report_print_failure(nullptr);
        return;
    }
    HDC dc = print_dialog_data.hDC;
    HCURSOR previous_cursor = SetCursor(wait_cursor);

    const int pixels_per_inch_y = GetDeviceCaps(dc, LOGPIXELSY);
    const int pixels_per_inch_x = GetDeviceCaps(dc, LOGPIXELSX);
    const PageRectangle page = printed_page_rectangle(pixels_per_inch_x, pixels_per_inch_y);

    DOCINFOA document{};
    document.cbSize = sizeof document;
    document.lpszDocName = "Valdoric";
    document.lpszOutput = nullptr;

    if (StartDocA(dc, &document) < 0) {
        report_print_failure(window);
    } else {
        StartPage(dc);
        GdiSurface surface(dc);
        draw_page(window, surface, page.left, page.top, page.right, page.bottom);
        surface.finish();
        EndPage(dc);
        EndDoc(dc);
    }
    DeleteDC(dc);
    print_dialog_data.hDC = nullptr;
    SetCursor(previous_cursor);
}
