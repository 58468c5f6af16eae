/*
 * Checks when object_isdefaultattribute counts an attribute as being at its default. A class over
 * a plain struct declares a two-value and a one-value attribute with defaults, and a third
 * attribute without one. The test writes the struct's fields directly and compares the answers
 * before and after they move away.
 */
#include "patcher/styles/style_hooks.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

struct settings {
    t_object ob;
    double size[2];
    t_atom_long mode;
    t_atom_long plain;
};

t_class *settings_class()
{
    // The static keeps one class for the whole process: it is built and registered on the first
    // call, which has to come after kernel_init.
    static t_class *c = [] {
        t_class *k = class_new("attrdefaultsettings", nullptr, nullptr, sizeof(settings), nullptr, 0);
        class_addattr(k, attr_offset_array_new("size", _sym_float64, 2, 0, nullptr, nullptr, 0,
                                               offsetof(settings, size)));
        class_attr_addattr_parse(k, gensym("size"), "default", _sym_float64, 0, "10. 10.");
        class_addattr(k, attr_offset_new("mode", _sym_long, 0, nullptr, nullptr, offsetof(settings, mode)));
        class_attr_addattr_parse(k, gensym("mode"), "default", _sym_long, 0, "0");
        class_addattr(k, attr_offset_new("plain", _sym_long, 0, nullptr, nullptr, offsetof(settings, plain)));
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

TEST(attribute_defaults_test, an_attribute_is_at_its_default_when_every_atom_matches)
{
    zov_test::kernel_init();
    auto *x = static_cast<settings *>(object_alloc(settings_class()));
    x->size[0] = x->size[1] = 10;
    EXPECT_EQ(object_isdefaultattribute(&x->ob, gensym("size")), 1);
    EXPECT_EQ(object_isdefaultattribute(&x->ob, gensym("mode")), 1);
    // Only the second size value moves: 10 12 against the default 10 10 must already answer 0, so
    // comparing just the first atom would fail here.
    x->size[1] = 12;
    x->mode = 2;
    EXPECT_EQ(object_isdefaultattribute(&x->ob, gensym("size")), 0);
    EXPECT_EQ(object_isdefaultattribute(&x->ob, gensym("mode")), 0);
    // Without a default, or without the attribute, never at its default.
    EXPECT_EQ(object_isdefaultattribute(&x->ob, gensym("plain")), 0);
    EXPECT_EQ(object_isdefaultattribute(&x->ob, gensym("nosuch")), 0);
    object_free(x);
}

}
