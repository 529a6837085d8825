// The dialogs of the answers' settings, on the pattern of the parameter
// dialogs: the population and the date of day 0, and hospital care. They
// store into PlannerSettings and CareSettings.
#pragma once

#include "dialogs/dialog_pattern.h"
#include "dialogs/outcome_control_ids.h"

extern const DialogLogic planner_dialog;
extern const DialogLogic care_dialog;

// The control of change k's day (member 0), ward beds (1) or ICU beds (2).
constexpr int capacity_control(int k, int member)
{
    return IDC_CAPACITY_FROM1 + 3 * k + member;
}
