// Control ids of the four parameter dialogs, shared by the resource script,
// the dialog procedures and the portable fill/accept logic.
#pragma once

// Buttons every dialog has.
#define IDC_OK 1
#define IDC_CANCEL 2
#define IDC_HELP_BUTTON 9

// Axis scale dialog.
#define IDC_X_MIN 201
#define IDC_X_MAX 202
#define IDC_Y_MIN 203
#define IDC_Y_MAX 204

// Main parameters dialog.
#define IDC_BASIC_REPRODUCTION 205
#define IDC_LATENT_PERIOD 206
#define IDC_INFECTIOUS_PERIOD 207
#define IDC_T_MAX 208
#define IDC_S_INITIAL 210
#define IDC_E_INITIAL 211
#define IDC_I_INITIAL 212
#define IDC_R_INITIAL 213

// One-time intervention dialog: reduction, start, stop of windows 1 to 3.
#define IDC_REDCT1 220
#define IDC_T_SRT1 221
#define IDC_T_STP1 222
#define IDC_REDCT2 223
#define IDC_T_SRT2 224
#define IDC_T_STP2 225
#define IDC_REDCT3 226
#define IDC_T_SRT3 227
#define IDC_T_STP3 228

// Intermittent intervention dialog.
#define IDC_REDUCTION 231
#define IDC_ON_THRESHOLD 232
#define IDC_OFF_THRESHOLD 233

// Labels.
#define IDC_LABEL 65535
