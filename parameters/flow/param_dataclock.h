// The record's timer carriers: a "dataclock" (the speed-limit clock) and a
// "dataqelem" (the move to the main thread), both in "nobox", each holding
// the output data of the delayed output and the function to run with it.
#pragma once

#include "zov/types.h"

struct t_param_object;
struct t_param_output_data;

using param_data_callback = void (*)(t_param_object *x, t_param_output_data *data);

void param_dataclock_initclass();

// A data clock on the scheduler (the global one for null), or a data qelem;
// their data starts at 0.
t_object *param_dataclock_new(t_param_object *x, param_data_callback callback, t_object *scheduler);
t_object *param_dataqelem_new(t_param_object *x, param_data_callback callback);
// Keeps the data and runs the callback with it after delay milliseconds.
void param_dataclock_schedule(t_object *clock, const t_param_output_data *data, double delay);
void param_dataclock_unset(t_object *clock);
// Keeps the data and sets the qelem.
void param_dataqelem_set(t_object *qelem, const t_param_output_data *data);
// The record's data qelem, made once however many threads ask at once.
t_object *param_object_defer_qelem(t_param_object *x);
