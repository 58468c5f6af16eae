// A patcher with parameters for the mapping tests, and the helpers they
// share: descriptions, direct creation and the key kind's typed names.
#pragma once

#include "core/object/messages/eventreporter.h"
#include "parameters/record/param_object.h"
#include "support/kernel_fixture.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/parameter_map.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace zov_test {

// The key kind reads typed names only with the window's hook, as in the
// program; key events reach the mappings through the event notifier.
inline void mapping_classes_init()
{
    static const bool done = [] {
        register_class_registration_hook("parameter_map_source_key", parameter_map_source_key_register_window);
        kernel_init();
        global_eventnotifier_init();
        return true;
    }();
    (void)done;
}

// A description in the full form.
inline t_dictionary *mapping_description(const char *type, const char *src, const char *dst, double min = 0,
                                         double zez = 1)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("srctype"), gensym(type));
    dictionary_appendsym(d, gensym("srcname"), gensym(src));
    dictionary_appendsym(d, gensym("dstname"), gensym(dst));
    dictionary_appendfloat(d, gensym("min"), min);
    dictionary_appendfloat(d, gensym("zez"), zez);
    return d;
}

struct mapping_patcher {
    mapping_patcher() { mapping_classes_init(); }

    // A Float parameter of that name and range.
    param_test_box *add(const char *name, double lo = 0, double hi = 127, t_jbox **box = nullptr)
    {
        param_test_box *x = param_owner(p.patcher(), box);
        t_param_object *r = param_record(x);
        object_attr_setsym(r, gensym("parameter_longname"), gensym(name));
        object_attr_setfloat(r, gensym("parameter_mmin"), lo);
        object_attr_setfloat(r, gensym("parameter_mmax"), hi);
        return x;
    }
    // A parameter of range 0 to 1, its box at the rectangle.
    t_object *box_at(const char *name, t_rect r)
    {
        t_jbox *b = nullptr;
        add(name, 0, 1, &b);
        jbox_set_patching_rect(&b->b_ob, &r);
        return &b->b_ob;
    }
    // The mapping as the editing controller would add it; null after a failure.
    t_parameter_mapinfo *map(const char *type, const char *src, const char *dst, double min = 0, double zez = 1)
    {
        t_dictionary *d = mapping_description(type, src, dst, min, zez);
        long r = parameter_map_docreate_direct(p.patcher(), d);
        object_free(d);
        return r == 0 ? parameter_map_lookup_dst(table(), gensym(type), gensym(dst)) : nullptr;
    }
    t_object *table() const { return parameter_map_gettable(p.patcher(), 1); }

    patcher_fixture p;
};

}
