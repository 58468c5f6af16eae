// The audio device wrapper and its parameters: include this in a device's
// source file, derive the device from orv::kel::dsp_wrapper and end with
// MIN_EXTERNAL(T).
#pragma once

#include "min.h"

#include "kel/attribute.h"
#include "kel/dsp_wrapper.h"
#include "kel/info.h"
#include "kel/midi_parser.h"
#include "kel/queue.h"
#include "kel/refpage.h"
#include "kel/smooth_attribute.h"
