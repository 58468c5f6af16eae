// The device drivers ("ALSA", "JACK"): the engine drives a device wrapper
// (the "nobox" class "jaudiowrapper", reached by direct calls only) and runs
// its vectors inside the device's block callback.
#pragma once

#include "zov/types.h"

// Starts the device of that type (the named input and output devices, the
// type's defaults for empty names) and the engine with it. The device may
// run at another rate or block size than asked: those become the engine's
// and the start is tried once more. False when the device did not start.
bool device_driver_start(t_object *dsp, t_symbol *type, t_symbol *input, t_symbol *output, bool takeover);
void device_driver_stop();

// The device's notices to the object bound to "dsp".
void device_driver_notice_started();
void device_driver_notice_rate(long sr);
void device_driver_notice_blocksize(long iovs);
void device_driver_notice_stopped();

// The type's device names (the caller frees the array with sysmem_freeptr),
// or none without the wrapper class; output 0 lists inputs.
long device_driver_names(t_object *dsp, t_symbol *type, long output, t_symbol ***names);

// The rates and block sizes the device last made offers (arrays freed with
// sysmem_freeptr), none before a device was made.
long device_driver_rates(double **rates);
long device_driver_vectorsizes(long **sizes);
