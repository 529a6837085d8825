// The fill and accept logic of the four parameter dialogs.
#pragma once

#include "dialogs/dialog_pattern.h"

extern const DialogLogic main_parameters_dialog;
extern const DialogLogic one_time_dialog;
extern const DialogLogic intermittent_dialog;
extern const DialogLogic axis_scale_dialog;

// The step count for a span of t_max days: whole days over time_step,
// truncated, at most MAX_STEP_COUNT; zero or negative spans give counts of
// zero or less.
int step_count_for_span(double t_max, double time_step);
