// The settings every console shares: font, stand-alone window rectangle,
// display defaults and the post queue's sizes, with the preferences that
// keep them.
#pragma once

#include "zov/types.h"

struct console_settings {
    t_symbol *fontname;
    double fontsize;
    double rect[4]; // stand-alone window: x, y, width, height
    char showonlyerrors;
    char showtimestamps;
    char showrepl;
    char showreplinhost;
    long dequeuesize;
    long queuesize;
};

const console_settings &console_settings_get();
console_settings &console_settings_mutable();
// Four numbers, width and height raised to at least 100.
void console_settings_setrect(const double rect[4]);
// -1 (value kept) below the least sizes, 128 rows a chunk and 10000 queued.
long console_settings_setdequeuesize(long size);
long console_settings_setqueuesize(long size);
