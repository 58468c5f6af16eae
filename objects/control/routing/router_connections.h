// What gate and switch share: the connection dictionary that describes
// their one open path, the reading of "set" and "setdictionary", and their
// method list.
#pragma once

#include "zov/class.h"
#include "zov/dictionary.h"

namespace router {

// The one connection asked for by "set" or a connection dictionary.
struct request {
    bool close;         // no connection: close
    t_atom_long in;     // 0-based
    t_atom_long out;    // 0-based
    double gain;
};

// Writes the keys of the connection dictionary; open_in and open_out are
// 0-based, and no "connections" is written when open is false.
void write(t_dictionary *d, t_atom_long numins, t_atom_long numouts, bool open, t_atom_long open_in,
           t_atom_long open_out);
// "set" in out gain: false with fewer than three atoms.
bool from_set(long ac, const t_atom *av, request *r);
// The first entry of "connections", missing values defaulted; close set
// when there is none.
void from_dictionary(t_dictionary *d, request *r);

// The methods both classes have, in their order; "set" is undocumented.
struct methods {
    method int_fn, set_fn, bang_fn, next_fn, assist_fn, inletinfo_fn, getconnections_fn, setdictionary_fn;
};
void add_methods(t_class *c, const methods &m);

// "connectionschanged" to x's listeners.
void notify(void *x);

}
