/*
 * Storage for the shell's globals; print_dialog_data starts zeroed, as any static does.
 */
#include "app/app_globals.h"

HINSTANCE app_instance = nullptr;
HCURSOR wait_cursor = nullptr;
PRINTDLGA print_dialog_data;
