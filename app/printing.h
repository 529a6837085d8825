// Print Setup and printing the current page on one sheet.
#pragma once

#include <windows.h>

int printer_setup();
void print_page(HWND window);
