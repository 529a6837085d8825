// The four modal parameter dialogs. Each returns 0 after OK, 1 after Cancel
// or when the dialog could not be shown (then the program is asked to quit).
#pragma once

#include <windows.h>

int edit_main_parameters(HWND owner);
int edit_one_time_intervention(HWND owner);
int edit_intermittent_intervention(HWND owner);
int edit_axis_scale(HWND owner);
