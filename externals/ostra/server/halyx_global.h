// The process-wide server object `halyx_global`: owns the server endpoint
// and the tables, listens to what is mirrored, and turns notifications into
// updates. Made once, kept until quit.
#pragma once

#include "halyx_tables.h"
#include "hlx_endpoint.h"
#include "zov/clock.h"

struct t_halyx_global {
    t_object ob;
    HLXEndpoint *endpoint;
    t_clock *flush_clock; // 100 ms after the last new box
    t_clock *poll_clock;  // the text poll, every 100 ms
};

// Makes and starts the server (endpoint, tables, "meta" parameters, client
// functions, supported classes); null when the endpoint cannot be made.
t_halyx_global *halyx_global_create();
t_halyx_global *halyx_get_global_singleton();
// Frees the server: at quit, and by tests.
void halyx_global_free();
