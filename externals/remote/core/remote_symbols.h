#pragma once
// The link box's symbols, made once when the class registers and compared
// by identity afterwards.

#include "zov/types.h"

struct RemoteSymbols {
    t_symbol *connected, *instance_info, *instance_presets, *host_names, *patcher_names, *set_names;
    t_symbol *hosts_lookup_ns, *hosts_modified, *hosts_lookup;
    t_symbol *load, *save, *del, *initial, *midi_channel, *list;
    t_symbol *nopatcher;
};

extern RemoteSymbols remote_syms;
void remote_symbols_make();
