// Control ids of the dialogs of the answers' settings (the population and
// dates, and hospital care), which the page shows and the scenario files
// and options type into. The window program has no such dialogs.
#pragma once

// Population and dates.
#define IDC_POPULATION 241
#define IDC_START_DATE 242

// Hospital care.
#define IDC_HOSPITAL_FRACTION 251
#define IDC_ADMISSION_DELAY 252
#define IDC_HOSPITAL_STAY 253
#define IDC_ICU_FRACTION 254
#define IDC_ICU_STAY 255
#define IDC_HOSPITAL_BEDS 256
#define IDC_ICU_BEDS 257
// Change k (from 0) of capacity: its day, ward and ICU beds follow one
// another.
#define IDC_CAPACITY_FROM1 260
