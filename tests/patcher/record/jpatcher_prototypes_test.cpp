// Class prototypes and the defaults a box dictionary is filled with.
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_prototypes.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

t_symbol *s(const char *text)
{
    return gensym(text);
}

// The object header comes first, and the three fields are reached by the offsets given to the
// attributes.
struct proto_ob {
    t_object ob;
    t_atom_long size;
    t_atom_long shade;
    t_atom_long plain;
};

// "size" has a default and a legacy default, "shade" only a legacy default,
// "plain" neither.
t_class *proto_class()
{
    // Built once per process, on first use, so whichever test runs first starts the kernel and the
    // patcher classes.
    static t_class *c = [] {
        zov_test::kernel_init();
        zov_patcher_init();
        t_class *k = class_new("protoclass", nullptr, nullptr, sizeof(proto_ob), nullptr, 0);
        for (auto [name, offset] : {std::pair{"size", offsetof(proto_ob, size)}, {"shade", offsetof(proto_ob, shade)},
                                    {"plain", offsetof(proto_ob, plain)}})
            class_addattr(k, attr_offset_new(name, _sym_long, 0, nullptr, nullptr, offset));
        class_attr_addattr_parse(k, s("size"), "default", _sym_long, 0, "5");
        class_attr_addattr_parse(k, s("size"), "legacydefault", _sym_long, 0, "3");
        class_attr_addattr_parse(k, s("shade"), "legacydefault", _sym_long, 0, "7 8");
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

t_atom_long long_of(t_dictionary *d, const char *key)
{
    // A missing key leaves -1, which none of the expected values 3, 5 and 9 can be mistaken for.
    t_atom_long v = -1;
    dictionary_getlong(d, s(key), &v);
    return v;
}

// An attribute without a default gets no key at all, so shade and plain are absent from the copy
// rather than 0. The clone belongs to the caller, who frees it.
TEST(jpatcher_prototypes_test, the_prototype_holds_each_attribute_default_and_copies_fill_only_missing_keys)
{
    t_class *c = proto_class();
    class_buildprototype(c);
    t_dictionary *copy = class_cloneprototype(c);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(long_of(copy, "size"), 5);
    EXPECT_FALSE(dictionary_hasentry(copy, s("shade")));
    EXPECT_FALSE(dictionary_hasentry(copy, s("plain")));
    object_free(copy);

    t_dictionary *given = dictionary_new();
    EXPECT_EQ(dictionary_copyunique_defaults(given, c), 0);
    EXPECT_EQ(long_of(given, "size"), 5);
    dictionary_clear(given);
    // The same dictionary is filled twice: empty, it takes the default 5, but with 9 already
    // present it keeps the 9.
    dictionary_appendlong(given, s("size"), 9);
    dictionary_copyunique_defaults(given, c);
    EXPECT_EQ(long_of(given, "size"), 9);
    object_free(given);
}

TEST(jpatcher_prototypes_test, a_dictionary_saved_without_the_modern_interface_takes_legacy_defaults)
{
    t_class *c = proto_class();
    class_buildprototype(c);
    t_dictionary *loading = dictionary_new(); // no "appversion": modernui 0
    // Binding a dictionary to this symbol marks it as the one being loaded, which switches size
    // from its default 5 to its legacy default 3.
    s("#PD")->s_thing = loading;
    t_dictionary *given = dictionary_new();
    dictionary_copyunique_defaults(given, c);
    // Unbound before the checks and before loading is freed, so that no later test sees legacy
    // defaults or a stale pointer.
    s("#PD")->s_thing = nullptr;
    EXPECT_EQ(long_of(given, "size"), 3);
    object_free(given);
    object_free(loading);
}

// class_buildprototype is not called for this class. Cloning must then give an empty dictionary,
// not null, and filling must succeed while adding nothing.
TEST(jpatcher_prototypes_test, a_class_without_a_prototype_clones_an_empty_one)
{
    zov_test::kernel_init();
    t_class *k = class_new("protoless", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(_sym_nobox, k);
    t_dictionary *copy = class_cloneprototype(k);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(dictionary_getentrycount(copy), 0);
    object_free(copy);
    t_dictionary *given = dictionary_new();
    EXPECT_EQ(dictionary_copyunique_defaults(given, k), 0);
    EXPECT_EQ(dictionary_getentrycount(given), 0);
    object_free(given);
}

}
