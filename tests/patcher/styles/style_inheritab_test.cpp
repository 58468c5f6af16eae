/*
 * Checks the per-attribute flags and fills an object keeps in its inheritance table, and the
 * fallback for objects that can't have one. make builds an instance of one of two classes that
 * differ in having a style attribute or not. With the attribute, the functions under test read and
 * write the table, which is created when something is first stored. Without it, they ask the
 * object through its defaultattr and setdefaultattr methods, which here read and write a plain
 * field. The notify method records announced attribute names, so a test can see whether a change
 * was made known.
 */
#include "patcher/styles/style_inheritab.h"

#include "core/object/messages/dispatch.h"
#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Instance layout shared by both classes. The tests pass either x or the address of ob as the
// object, so ob has to stay the first member.
struct styled {
    t_object ob;
    void *obex;
    t_symbol *style;
    double fontsize;
    long at_default; // for the object without a table
    // Belongs to the test that sets it; while it is null, notifications are not recorded.
    std::vector<std::string> *heard;
};

// For an attribute change, data is the attribute object, which is asked for its name. An attribute
// that gives no name is recorded as "?", so the event still shows up in the list.
void *styled_notify(styled *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == _sym_attr_modified && x->heard)
        x->heard->push_back(object_method(data, _sym_getname) ? static_cast<t_symbol *>(object_method(data, _sym_getname))->s_name : "?");
    return nullptr;
}

// The answer travels as an integer packed into the returned pointer, so 0 reads as null. The
// setter below unpacks its argument in the same way.
void *answer_defaultattr(styled *x, t_symbol *)
{
    return reinterpret_cast<void *>(intptr_t{x->at_default});
}

void told_setdefaultattr(styled *x, t_symbol *, void *at_default, void *)
{
    x->at_default = static_cast<long>(reinterpret_cast<intptr_t>(at_default));
}

t_class *make_class(const char *name, bool with_style)
{
    // The constructor returns null because make allocates instances with object_alloc and never
    // goes through it.
    t_class *k = class_new(name, fn_cast<method>(+[]() -> void * { return nullptr; }), nullptr, sizeof(styled),
                           nullptr, 0, 0);
    class_obexoffset_set(k, offsetof(styled, obex));
    if (with_style)
        class_addattr(k, attr_offset_new("style", _sym_symbol, 0, nullptr, nullptr, offsetof(styled, style)));
    class_addattr(k, attr_offset_new("fontsize", _sym_float64, 0, nullptr, nullptr, offsetof(styled, fontsize)));
    // Gives fontsize a defaultattr attribute with value 1; the style attribute gets none.
    class_attr_addattr_parse(k, gensym("fontsize"), "defaultattr", _sym_long, 0, "1");
    class_addmethod(k, fn_cast<method>(styled_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(k, fn_cast<method>(answer_defaultattr), "defaultattr", ATOM_PRIVATE, 0);
    class_addmethod(k, fn_cast<method>(told_setdefaultattr), "setdefaultattr", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, k);
    return k;
}

// Both classes are registered on the first call, whichever is asked for, and then reused by later
// tests in the process. The first call must come after kernel_init, which SetUp sees to.
styled *make(bool with_style)
{
    static t_class *with = make_class("styleinheritabtest", true);
    static t_class *without = make_class("styleinheritabplain", false);
    auto *x = static_cast<styled *>(object_alloc(with_style ? with : without));
    object_obex_enforce(x);
    object_style_init(&x->ob);
    return x;
}

class style_inheritab : public ::testing::Test {
protected:
    void SetUp() override { zov_test::kernel_init(); }
};

TEST_F(style_inheritab, flags_mark_local_values_and_empty_entries_go)
{
    styled *x = make(true);
    ASSERT_TRUE(object_hasstyle(&x->ob));
    t_symbol *fs = gensym("fontsize");
    EXPECT_EQ(object_attr_getinherited(&x->ob, fs), 1);
    EXPECT_EQ(object_attr_allinherited(&x->ob), 1);
    // Marking the style attribute itself local doesn't count: the object still reports everything
    // as inherited.
    object_attr_setinherited(&x->ob, _sym_style, 0, 0);
    EXPECT_EQ(object_attr_allinherited(&x->ob), 1);
    // Bit 1 stands for a local value and bit 4 is independent of it. Setting both gives 5 and ends
    // inheritance; marking the attribute inherited clears bit 1 and leaves 4; clearing 4 leaves 0,
    // the same answer as for an attribute without an entry.
    inheritab_setflag(&x->ob, fs, 1 | 4, 1, 0);
    EXPECT_EQ(inheritab_getflags(&x->ob, fs), 5);
    EXPECT_EQ(object_attr_getinherited(&x->ob, fs), 0);
    EXPECT_EQ(object_attr_allinherited(&x->ob), 0);
    object_attr_setinherited(&x->ob, fs, 1, 0);
    EXPECT_EQ(inheritab_getflags(&x->ob, fs), 4);
    inheritab_setflag(&x->ob, fs, 4, 0, 0);
    EXPECT_EQ(inheritab_getflags(&x->ob, fs), 0);
    object_free(x);
}

// Looks in the obex directly instead of calling the functions under test, so the check can't
// itself bring the table into being.
bool table_stored(styled *x)
{
    t_object *t = nullptr;
    return object_obex_lookup(x, gensym("inheritab"), &t) == ERR_NONE && t;
}

// The table is made by the first step that stores in it; until then the
// object answers as with an empty table.
TEST_F(style_inheritab, the_table_is_made_when_it_first_holds_something)
{
    t_symbol *fs = gensym("fontsize");
    struct step {
        const char *what;
        void (*run)(styled *x, t_symbol *fs);
        // Whether the table is stored once run has returned. Steps that would leave nothing to
        // remember, such as clearing a flag that isn't set, must not create it.
        bool makes;
    };
    const step steps[] = {
        {"reading", [](styled *x, t_symbol *fs) { (void)inheritab_getflags(&x->ob, fs); }, false},
        {"clearing a flag", [](styled *x, t_symbol *fs) { inheritab_setflag(&x->ob, fs, 4, 0, 0); }, false},
        {"marking inherited", [](styled *x, t_symbol *fs) { object_attr_setinherited(&x->ob, fs, 1, 0); }, false},
        {"a second init", [](styled *x, t_symbol *) { object_style_init(&x->ob); }, false},
        {"setting a flag", [](styled *x, t_symbol *fs) { inheritab_setflag(&x->ob, fs, 4, 1, 0); }, true},
        {"marking local", [](styled *x, t_symbol *fs) { object_attr_setinherited(&x->ob, fs, 0, 0); }, true},
        {"storing a fill",
         [](styled *x, t_symbol *fs) { EXPECT_EQ(inheritab_setfill(&x->ob, fs, dictionary_new()), ERR_NONE); },
         true},
    };
    for (const step &s : steps) {
        SCOPED_TRACE(s.what);
        styled *x = make(true);
        EXPECT_FALSE(table_stored(x));
        EXPECT_TRUE(object_hasstyle(&x->ob));
        EXPECT_EQ(object_attr_allinherited(&x->ob), 1);
        EXPECT_EQ(inheritab_getfill(&x->ob, fs), nullptr);
        s.run(x, fs);
        EXPECT_EQ(table_stored(x), s.makes);
        EXPECT_TRUE(object_hasstyle(&x->ob));
        object_free(x);
    }
    // Without a style attribute even the storing steps create no table: the flag is dropped and
    // the fill is refused with -1.
    styled *plain = make(false);
    inheritab_setflag(&plain->ob, fs, 4, 1, 0);
    EXPECT_EQ(inheritab_setfill(&plain->ob, fs, nullptr), -1);
    EXPECT_FALSE(table_stored(plain));
    EXPECT_FALSE(object_hasstyle(&plain->ob));
    object_free(plain);
}

TEST_F(style_inheritab, notify_announces_the_attribute)
{
    styled *x = make(true);
    std::vector<std::string> heard;
    x->heard = &heard;
    // The object listens to itself, so its own notify method receives what it announces. It is
    // detached again before being freed.
    object_attach_byptr_register(x, x, _sym_nobox);
    object_attr_setinherited(&x->ob, gensym("fontsize"), 0, 1);
    // The last argument is 0 here, so this change goes unannounced and heard keeps the single
    // entry from the call before.
    object_attr_setinherited(&x->ob, gensym("fontsize"), 1, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"fontsize"}));
    object_detach_byptr(x, x);
    object_free(x);
}

TEST_F(style_inheritab, without_a_table_the_object_answers_defaultattr)
{
    styled *x = make(false);
    EXPECT_FALSE(object_hasstyle(&x->ob));
    t_symbol *fs = gensym("fontsize");
    x->at_default = 1;
    EXPECT_EQ(object_attr_getinherited(&x->ob, fs), 1);
    // Arrives as a setdefaultattr message that writes 0 into at_default, and the next question
    // reads that 0 back through defaultattr.
    object_attr_setinherited(&x->ob, fs, 0, 0);
    EXPECT_EQ(x->at_default, 0);
    EXPECT_EQ(object_attr_getinherited(&x->ob, fs), 0);
    EXPECT_EQ(object_attr_allinherited(&x->ob), 0);
    EXPECT_EQ(inheritab_setfill(&x->ob, gensym("bgfillcolor"), nullptr), -1);
    object_free(x);
}

TEST_F(style_inheritab, fills_are_owned_and_replaced)
{
    styled *x = make(true);
    t_symbol *bg = gensym("bgfillcolor");
    EXPECT_EQ(inheritab_getfill(&x->ob, bg), nullptr);
    t_dictionary *a = dictionary_new();
    t_dictionary *b = dictionary_new();
    EXPECT_EQ(inheritab_setfill(&x->ob, bg, a), 0);
    EXPECT_EQ(inheritab_getfill(&x->ob, bg), a);
    EXPECT_EQ(inheritab_setfill(&x->ob, bg, b), 0); // frees a
    EXPECT_EQ(inheritab_getfill(&x->ob, bg), b);
    object_free(x); // frees b
}

TEST_F(style_inheritab, a_saved_style_name_is_set)
{
    styled *x = make(true);
    t_dictionary *d = dictionary_new();
    // A dictionary without a style entry leaves the field as it was, still null.
    object_attr_style_process(&x->ob, d);
    EXPECT_EQ(x->style, nullptr);
    dictionary_appendsym(d, _sym_style, gensym("dark"));
    object_attr_style_process(&x->ob, d);
    EXPECT_EQ(x->style, gensym("dark"));
    object_free(d);
    object_free(x);
}

}
