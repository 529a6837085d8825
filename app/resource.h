// Resource ids of the program: menu commands and accelerator keys (IDM_),
// and the dialogs' controls (IDC_, in dialogs/control_ids.h).
#pragma once

#include "dialogs/control_ids.h"

#define IDM_PRINT 104
#define IDM_PRINTER_SETUP 105
#define IDM_EXIT 106
#define IDM_HELP 107
#define IDM_CALCULATE 108
#define IDM_MAIN_PARAMETERS 110
#define IDM_ONE_TIME 111
#define IDM_INTERMITTENT 112
#define IDM_SCALE 114
