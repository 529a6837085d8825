// Commands whose dialogs and print job are not built yet: they do nothing,
// and the command goes on with its remaining steps.
#include "app/dialog_launchers.h"
#include "app/printing.h"

int edit_main_parameters(HWND) { return 1; }
int edit_one_time_intervention(HWND) { return 1; }
int edit_intermittent_intervention(HWND) { return 1; }
int edit_axis_scale(HWND) { return 1; }
int printer_setup() { return 0; }
void print_page(HWND) {}
