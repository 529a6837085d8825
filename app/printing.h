// Print Setup and printing the current page on one sheet.
#pragma once

#include <windows.h>

int printer_setup();
void print_page(HWND window);

// The page rectangle in printer units: 8.2 inches across and 11.6 inches
// down (given with a negative bottom), whatever the paper.
RECT printed_page_rectangle(int pixels_per_inch_x, int pixels_per_inch_y);
