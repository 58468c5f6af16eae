// The patcher dictionary the port benchmarks read: one "p" holding PORTS
// inlet boxes and PORTS outlet boxes among BOXES [t b] boxes, laid out on a
// grid with the port boxes' x in no order, so the enclosing box sorts them.
#pragma once

#include "patcher/documents/jpatcher_dictionary.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <string>

namespace zov_bench {

inline t_dictionary *port_patcher_wrapped(const char *key, t_dictionary *inner)
{
    t_dictionary *d = dictionary_new();
    dictionary_appenddictionary(d, gensym(key), reinterpret_cast<t_object *>(inner));
    return d;
}

inline void port_patcher_add(t_atomarray *boxes, long id, const char *cls, const char *text, double x, double y,
                             t_dictionary *patcher = nullptr)
{
    t_dictionary *box = dictionary_new();
    dictionary_appendsym(box, gensym("zovclass"), gensym(cls));
    dictionary_appendsym(box, gensym("id"), gensym(("obj-" + std::to_string(id)).c_str()));
    if (text)
        dictionary_appendstring(box, gensym("text"), text);
    t_atom rect[4];
    atom_setfloat(rect, x);
    atom_setfloat(rect + 1, y);
    atom_setfloat(rect + 2, 40);
    atom_setfloat(rect + 3, 22);
    dictionary_appendatoms(box, _sym_patching_rect, 4, rect);
    if (patcher)
        dictionary_appenddictionary(box, gensym("patcher"), reinterpret_cast<t_object *>(patcher));
    t_atom a;
    atom_setobj(&a, port_patcher_wrapped("box", box));
    atomarray_appendatom(boxes, &a);
}

inline t_dictionary *port_patcher_settings(t_atomarray *boxes)
{
    t_dictionary *settings = dictionary_new();
    dictionary_appendlong(settings, gensym("fileversion"), 1);
    jpatcher_appendappversiontodictionary(settings);
    dictionary_appendsym(settings, gensym("classnamespace"), _sym_box);
    dictionary_appendatomarray(settings, gensym("boxes"), reinterpret_cast<t_object *>(boxes));
    return settings;
}

// The dictionary a loader hands to the patcher constructor.
inline t_dictionary *port_patcher(long ports, long boxes)
{
    t_atomarray *inner = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    long id = 1;
    for (long i = 0; i < boxes; ++i)
        port_patcher_add(inner, id++, "newobj", "t b", 50.0 * static_cast<double>(i % 20),
                         30.0 * static_cast<double>(i / 20) + 40);
    // Far apart in x and in reverse, so every port is moved.
    for (long i = 0; i < ports; ++i) {
        double x = 10.0 * static_cast<double>(ports - i);
        port_patcher_add(inner, id++, "inlet", nullptr, x, 0);
        port_patcher_add(inner, id++, "outlet", nullptr, x, 2000);
    }
    t_atomarray *outer = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    port_patcher_add(outer, 1, "newobj", "p ports", 20, 20, port_patcher_settings(inner));
    return port_patcher_wrapped("patcher", port_patcher_settings(outer));
}

inline t_object *port_patcher_read(t_dictionary *d)
{
    t_atom a;
    atom_setobj(&a, d);
    return static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 1, &a));
}

}
