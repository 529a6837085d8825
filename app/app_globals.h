// The shell's process-wide globals, set once in WinMain.
#pragma once

#include <windows.h>
#include <commdlg.h>

extern HINSTANCE app_instance;
extern HCURSOR wait_cursor;
// One record for the Print and Print Setup dialogs, so that a printer chosen
// in either is what the next one starts from.
extern PRINTDLGA print_dialog_data;

// The Flags of print_dialog_data at rest.
constexpr DWORD PRINT_DIALOG_FLAGS = PD_NOSELECTION | PD_NOPAGENUMS | PD_RETURNDC | PD_SHOWHELP;
