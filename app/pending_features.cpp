// Printing is not built yet: its commands do nothing.
#include "app/printing.h"

int printer_setup() { return 0; }
void print_page(HWND) {}
