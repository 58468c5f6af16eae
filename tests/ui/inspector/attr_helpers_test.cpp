// The attribute text, editor kind, dirty test, colour shape and the paste
// rule, on an object of a small test class with instance attributes.
#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "support/search_path.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace zov_test;

// The attribute helpers are run against a bare object whose attributes are added one by one by the
// tests. The fixture makes a fresh object for each test, add() defines an attribute and then sets
// it, and the tests query the helpers by attribute name. The distinction between defining and
// setting matters, because the dirty test treats an attribute that was never set differently. The
// dirty test also depends on a defaults file found through the global search path, which it sets
// and clears itself.
struct attr_test_object {
    t_object ob;
    void *obex;
};

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The class is built and registered once, on the first call, and later calls only allocate from
// it. The obex offset tells the kernel where the object keeps its extra data, which instance
// attributes need.
t_object *new_object()
{
    static t_class *c = [] {
        t_class *k = class_new("attrhelpers", nullptr, nullptr, sizeof(attr_test_object), nullptr, 0);
        class_obexoffset_set(k, offsetof(attr_test_object, obex));
        class_register(_sym_nobox, k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

std::string text_of(t_object *x, const char *name, long frozen = 0)
{
    long size = 0;
    char *text = nullptr;
    object_attr_gettext_frozen(x, sym(name), frozen, &size, &text);
    std::string s = text ? text : "<none>";
    sysmem_freeptr(text);
    return s;
}

class attr_helpers_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        kernel_init(ZOV_TARGET_EDITOR_NODB);
        x = new_object();
    }
    void TearDown() override { object_free(x); }
    // An instance attribute of the type holding the text's value, touched.
    void add(const char *name, t_symbol *type, const char *value) const
    {
        // Defining the attribute with its value does not count as setting it; the second call
        // does, and without it the attribute would never be reported dirty.
        object_addattr_parse(x, name, type, 0, value);
        object_attr_setparse(x, sym(name), value);
    }
    t_object *x = nullptr;
};

TEST_F(attr_helpers_test, the_editor_kind_comes_from_the_style_else_from_count_and_type)
{
    struct row {
        const char *name;
        t_symbol *type;
        const char *value;
        const char *style;
        const char *kind;
    };
    // The style decides first, but the two font size names win over their enum style, while a_menu
    // with the same style stays "enum". Without a style, two values give "text" even for a long,
    // and a single value goes by its type.
    const row rows[] = {
        {"a_toggle", _sym_long, "1", "onoff", "onoff"},
        {"fontsize", _sym_float64, "12.", "enum", "fontsize"},
        {"default_fontsize", _sym_float64, "12.", "enum", "fontsize"},
        {"a_menu", _sym_long, "1", "enum", "enum"},
        {"a_pair", _sym_long, "1 2", nullptr, "text"},
        {"a_float", _sym_float64, "0.5", nullptr, "flonum"},
        {"a_long", _sym_long, "4", nullptr, "number"},
        {"a_char", _sym_char, "4", nullptr, "number"},
        {"a_symbol", _sym_symbol, "abc", nullptr, "text"},
        {"an_atom", _sym_atom, "4", nullptr, "text"},
    };
    for (const row &r : rows) {
        add(r.name, r.type, r.value);
        if (r.style)
            object_attr_addattr_parse(x, sym(r.name), "style", _sym_symbol, 0, r.style);
        EXPECT_EQ(object_attr_geteditortype(x, sym(r.name)), sym(r.kind)) << r.name;
    }
}

TEST_F(attr_helpers_test, text_of_values_frozen_values_and_missing_ones)
{
    add("gain", _sym_atom, "0.5 abc");
    EXPECT_EQ(text_of(x, "gain"), "0.5 abc");
    // No frozen value: no text.
    EXPECT_EQ(text_of(x, "gain", 1), "<none>");
    add("level", _sym_float64, "0.123");
    // Freezing captures 0.123, and the later change to 0.9 must not show in the frozen text. The
    // text also has two decimals, so 0.123 reads "0.12".
    object_attr_freeze(x, sym("level"), 1);
    object_attr_setfloat(x, sym("level"), 0.9);
    EXPECT_EQ(text_of(x, "level", 1), "0.12");
    // A one-symbol editor shows its symbol bare; another quotes it.
    add("title", _sym_symbol, "x");
    object_attr_setsym(x, sym("title"), sym("two words"));
    EXPECT_EQ(text_of(x, "title"), "\"two words\"");
    object_attr_addattr_parse(x, sym("title"), "style", _sym_symbol, 0, "text_onesymbol");
    EXPECT_EQ(text_of(x, "title"), "two words");
    // The size starts at 7 so that the check below proves a missing attribute sets it to zero.
    long size = 7;
    char *text = nullptr;
    EXPECT_EQ(object_attr_gettext(x, sym("nosuch"), &size, &text), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(size, 0);
}

TEST_F(attr_helpers_test, could_be_rgba_wants_four_numbers_in_the_unit_range)
{
    struct row {
        std::vector<t_atom> av;
        long expected;
    };
    // Three numbers are too few, and 2 and -0.01 lie outside 0 to 1. A long among the floats is
    // accepted, and atoms after the fourth are ignored even when they are a symbol or out of
    // range.
    const row rows[] = {
        {{F(0), F(0), F(0)}, 0},
        {{F(0), F(0), F(2), F(1)}, 0},
        {{F(0), F(0), F(-0.01), F(1)}, 0},
        {{F(0), F(1), L(0), F(1)}, 1},
        {{F(0), F(0), F(0), F(1), S("extra"), F(9)}, 1},
        {{F(0), S("red"), F(0), F(1)}, 0},
    };
    for (const row &r : rows)
        EXPECT_EQ(atoms_could_be_rgba(static_cast<long>(r.av.size()), const_cast<t_atom *>(r.av.data())),
                  r.expected);
}

TEST_F(attr_helpers_test, a_pasted_dictionary_takes_the_exact_key_else_the_first_fitting_value)
{
    add("textcolor", _sym_float64, "0. 0. 0. 1.");
    object_attr_addattr_parse(x, sym("textcolor"), "style", _sym_symbol, 0, "rgba");
    // There is no "textcolor" key here, so the four numbers under "bgcolor" are taken because they
    // fit an rgba attribute. Reading the attribute as one float gives the first component, 1.0,
    // where it was 0.
    t_dictionary *colour = dictionary_fromjson("{ \"bgcolor\" : [ 1.0, 0.0, 0.0, 1.0 ] }");
    EXPECT_EQ(dictionary_applyattributes(colour, x, sym("textcolor")), 0);
    EXPECT_EQ(object_attr_getfloat(x, sym("textcolor")), 1.0);
    object_free(colour);

    add("toggle", _sym_long, "0");
    object_attr_addattr_parse(x, sym("toggle"), "style", _sym_symbol, 0, "onoff");
    struct row {
        const char *json;
        long result;
        t_atom_long after;
    };
    // The rows run in order on one attribute. 12 does not fit an on/off value, so the result is -1
    // and 0 stays; 1 fits and is stored; the last row must then write 0 over that 1, which shows
    // that the exact key was used.
    const row rows[] = {
        {"{ \"other\" : 12 }", -1, 0},
        {"{ \"other\" : 1 }", 0, 1},
        {"{ \"first\" : 0.5, \"toggle\" : 0 }", 0, 0},
    };
    for (const row &r : rows) {
        t_dictionary *d = dictionary_fromjson(r.json);
        EXPECT_EQ(dictionary_applyattributes(d, x, sym("toggle")), r.result) << r.json;
        EXPECT_EQ(object_attr_getlong(x, sym("toggle")), r.after) << r.json;
        object_free(d);
    }
}

TEST_F(attr_helpers_test, dirty_means_changed_from_the_class_default_of_the_defaults_file)
{
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("attrdirty_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    search_path_set({folder.string()});
    add("gain", _sym_float64, "0.5");
    // Without the file every touched attribute with a value is dirty.
    EXPECT_EQ(object_attr_getdirty(x, sym("gain")), 1);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the next dirty check reads it.
    std::ofstream(folder / "transform-defaults.json")
        << "{ \"attrhelpers\" : { \"gain\" : [ 0.5 ], \"id\" : [ \"##uniqueid##\" ], \"name\" : [ \"abc\" ], "
           "\"pair\" : [ 1, 2 ], \"count\" : [ 3.0 ], \"empty\" : [ ] } }";
    struct row {
        const char *name;
        t_symbol *type;
        const char *value;
        long dirty;
    };
    // Floats compare with a tolerance: 0.50000005 is clean against 0.5, but 0.5001 is dirty. The
    // "##uniqueid##" default matches a "u" with nine digits and not one with eight. The long 3
    // equals the default 3.0, a shorter list differs, and an empty or absent default leaves the
    // attribute dirty.
    const row rows[] = {
        {"gain", _sym_float64, "0.50000005", 0},
        {"gain", _sym_float64, "0.5001", 1},
        {"id", _sym_symbol, "u123456789", 0},
        {"id", _sym_symbol, "u12345678", 1},
        {"id", _sym_symbol, "abc", 1},
        {"name", _sym_symbol, "abc", 0},
        {"name", _sym_symbol, "abd", 1},
        {"pair", _sym_atom, "1 2", 0},
        {"pair", _sym_atom, "1", 1},
        {"count", _sym_long, "3", 0},
        {"count", _sym_atom, "three", 1},
        {"empty", _sym_atom, "1", 1},
        {"unlisted", _sym_long, "1", 1},
    };
    for (const row &r : rows) {
        // A name that occurs in several rows is defined only once, so the type of its first row
        // holds for the later ones.
        if (!object_attr_get(x, sym(r.name)))
            object_addattr_parse(x, r.name, r.type, 0, r.value);
        object_attr_setparse(x, sym(r.name), r.value);
        EXPECT_EQ(object_attr_getdirty(x, sym(r.name)), r.dirty) << r.name << " " << r.value;
    }
    // Set back to its default: clean; frozen: dirty all the same.
    object_attr_setparse(x, sym("gain"), "0.5");
    EXPECT_EQ(object_attr_getdirty(x, sym("gain")), 0);
    object_attr_freeze(x, sym("gain"), 1);
    EXPECT_EQ(object_attr_getdirty(x, sym("gain")), 1);
    // Never set: not dirty.
    object_addattr_parse(x, "untouched", _sym_long, 0, "7");
    // The value 7 differs from this default of 3, so only the missing set can explain the clean
    // answer.
    object_attr_addattr_parse(x, sym("untouched"), "default", _sym_long, 0, "3");
    EXPECT_EQ(object_attr_getdirty(x, sym("untouched")), 0);
    EXPECT_EQ(object_attr_getdirty(x, sym("nosuch")), 0);
    // The search path is global and would otherwise still name the deleted folder in later tests.
    search_path_set({});
    std::error_code ec;
    // With an error code the removal does not throw, so a failed cleanup does not fail the test.
    std::filesystem::remove_all(folder, ec);
}

}
