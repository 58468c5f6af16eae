// The process-wide server object `halyx_global`: owns the server endpoint
// and the tables, listens to what is mirrored, and turns notifications into
// updates. Made once, kept until quit.
#pragma once

#include "halyx_tables.h"
#include "hlx_endpoint.h"
#include "zov/clock.h"

#include <string>

struct t_halyx_global {
    t_object ob;
    HLXEndpoint *endpoint;
    t_clock *flush_clock; // 100 ms after the last new box
    t_clock *poll_clock;  // the text poll, every 100 ms
};

// Makes and starts the server (endpoint, tables, "meta" parameters, client
// functions, advertising, the free task at quit, "adname", the supported
// classes) with the installed package's version and the rules resource
// (empty: none); null when the endpoint cannot be made.
t_halyx_global *halyx_global_create(t_symbol *version, const std::string &rules_path);
t_halyx_global *halyx_get_global_singleton();
// Frees the server: at quit, and by tests.
void halyx_global_free();
