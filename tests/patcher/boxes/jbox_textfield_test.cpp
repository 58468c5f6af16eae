/*
 * Checks that a text box without a view puts off making its field until something asks for it, and
 * that the late field ends up like one made with the box. Fields come from two paths: a textcolor
 * key or an open view makes one during box creation, while jbox_get_textfield and other readers
 * make it on demand. The tests watch b_textfield to see which path was taken, and a set-up
 * callback notes the fields it receives in a list shared by the tests. That list has to be cleared
 * before a count is taken from it.
 */
#include "patcher/boxes/jbox_internal.h"

#include "patcher/boxes/textfield_headless.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using zov_test::box_dictionary;
using zov_test::patcher_fixture;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// Fields in the order the callback received them. The pointers are borrowed and outlive their
// boxes, so the tests compare addresses and counts and do not look inside an entry.
std::vector<t_object *> g_setup_fields;

// Leaves two traces: the list entry proves the call was made, and the attribute lets state_of see
// that the callback's effect is still on the field.
void record_setup(t_jbox *, t_object *field)
{
    g_setup_fields.push_back(field);
    object_attr_setchar(field, s("editwhenunlocked"), 1);
}

// What a field shows and holds, to compare a field made late with one made
// with its box.
struct field_state {
    std::string text;
    long justification;
    long ready;
    std::vector<double> textcolor;
    long editwhenunlocked;

    // The defaulted comparison covers each member, so a member added here joins the
    // late-versus-early check without further code. The colour doubles must match exactly.
    bool operator==(const field_state &) const = default;
};

field_state state_of(t_object *field)
{
    field_state st{};
    // A null pointer from getptr is turned into an empty string, because building a std::string
    // from null is undefined.
    auto *text = static_cast<const char *>(object_method(field, s("getptr")));
    st.text = text ? text : "";
    st.justification = textfield_getflag(field, textfield_flag::justification);
    st.ready = textfield_getflag(field, textfield_flag::ready);
    // The colour is read through the attribute, which hands back a block of atoms that the reader
    // has to free. If the count stays 0, the loop adds nothing and the state holds an empty colour
    // list.
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(field, s("textcolor"), &ac, &av);
    for (long i = 0; i < ac; ++i)
        st.textcolor.push_back(atom_getfloat(av + i));
    sysmem_freeptr(av);
    st.editwhenunlocked = object_attr_getchar(field, s("editwhenunlocked"));
    return st;
}

void print_to(const field_state &st, std::ostream *os)
{
    *os << '"' << st.text << "\" justification " << st.justification << " ready " << st.ready << " edit "
        << st.editwhenunlocked;
}

class jbox_textfield_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::test_box_class("jboxfieldtext", JBOX_TEXTFIELD | JBOX_BINBUF | JBOX_FONTATTR);
        zov_test::test_box_class("jboxfieldplain", 0);
        g_setup_fields.clear();
    }

    // A box of the text class, set up as the typed boxes set theirs up;
    // eager: a text colour is in its dictionary, so its field is made with
    // it.
    static t_jbox *make(const patcher_fixture &p, std::vector<std::pair<std::string, std::string>> keys, bool eager)
    {
        // keys is a by-value copy, so the added colour does not reach the caller's row. The first
        // test relies on this when it passes the same row for a waiting box and then for one made
        // with its field.
        if (eager)
            keys.emplace_back("textcolor", "0. 0. 0. 1.");
        t_jbox *b = p.make("jboxfieldtext", box_dictionary(keys));
        // Set-up can only follow creation because it needs the box. If the field already exists
        // the callback runs now; otherwise the box holds on to it until the field is made.
        if (b)
            jbox_textfield_setup(b, record_setup);
        return b;
    }
};

// A box read from a file keeps no field until one is asked for; the field
// made then is the one its making would have given it.
TEST_F(jbox_textfield_test, a_field_made_when_asked_for_is_the_one_made_with_the_box)
{
    struct row {
        const char *name;
        std::vector<std::pair<std::string, std::string>> keys;
        // views is the number of views the patcher opens with, and waits says whether the box made
        // without a colour should still have no field. One open view is enough to make the field
        // at once.
        int views;
        bool waits;
    } rows[] = {
        {"plain words", {{"text", "hello world"}}, 0, true},
        {"numbers written again", {{"text", "1.50 2 $1"}}, 0, true},
        {"centred", {{"text", "centred text"}, {"textjustification", "1"}}, 0, true},
        {"right", {{"text", "right"}, {"textjustification", "2"}}, 0, true},
        {"no text", {}, 0, true},
        {"laid out in a view at once", {{"text", "in a view"}}, 1, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        g_setup_fields.clear();
        patcher_fixture p(r.views);
        // The waiting box comes first so that the last list entry belongs to the eager one, which
        // the check on back() depends on.
        t_jbox *lazy = make(p, r.keys, false);
        t_jbox *eager = make(p, r.keys, true);
        ASSERT_NE(lazy, nullptr);
        ASSERT_NE(eager, nullptr);
        EXPECT_EQ(lazy->b_textfield == nullptr, r.waits);
        ASSERT_NE(eager->b_textfield, nullptr);
        EXPECT_EQ(g_setup_fields.back(), eager->b_textfield) << "a made field is set up at once";
        // In a waiting row only the eager box has run the callback, giving 1. In the row with a
        // view both boxes have, giving 2.
        EXPECT_EQ(g_setup_fields.size(), r.waits ? 1u : 2u);

        // Asking brings both kinds of row to a total of 2: 1 + 1 where the field waited, 2 + 0
        // where it already existed. A second callback on the same field would make it 3.
        t_object *field = jbox_get_textfield(&lazy->b_ob);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(lazy->b_textfield, field);
        EXPECT_EQ(jbox_get_textfield(&lazy->b_ob), field) << "made once";
        EXPECT_EQ(object_attr_getobj(lazy, _sym_textfield), field);
        EXPECT_EQ(g_setup_fields.size(), 2u);
        EXPECT_NE(std::find(g_setup_fields.begin(), g_setup_fields.end(), field), g_setup_fields.end())
            << "the class's set-up reached the field";
        EXPECT_EQ(object_attr_getobj(field, s("owner")), &lazy->b_ob);
        field_state made_late = state_of(field);
        field_state made_with = state_of(eager->b_textfield);
        EXPECT_EQ(made_late, made_with);
        if (made_late != made_with) {
            print_to(made_late, &std::cerr);
            print_to(made_with, &std::cerr);
        }
    }
}

// Every way in that needs the field makes it; what only asks whether it
// is being edited, or changes what it will show, leaves it waiting.
TEST_F(jbox_textfield_test, readers_that_need_the_field_make_it_and_others_leave_it_waiting)
{
    struct row {
        const char *name;
        // A plain function pointer, so the lambdas in the table cannot capture; whatever they need
        // comes from the box argument.
        void (*use)(t_jbox *);
        bool makes;
    } rows[] = {
        {"editactive", [](t_jbox *b) { EXPECT_EQ(object_attr_getlong(b, s("editactive")), 0); }, false},
        {"justification", [](t_jbox *b) { jbox_settextjustification(b, 2); }, false},
        {"atoms changed", [](t_jbox *b) { jbox_updatetextfield(b); }, false},
        {"textcolor read",
         [](t_jbox *b) {
             long ac = 0;
             t_atom *av = nullptr;
             EXPECT_EQ(object_attr_getvalueof(b, s("textcolor"), &ac, &av), ERR_NONE);
             EXPECT_EQ(ac, 4);
             sysmem_freeptr(av);
         },
         true},
        {"textcolor set",
         [](t_jbox *b) {
             t_atom av[4];
             for (int i = 0; i < 4; ++i)
                 atom_setfloat(av + i, i == 0 ? 1 : 0.5);
             EXPECT_EQ(object_attr_setvalueof(b, s("textcolor"), 4, av), ERR_NONE);
         },
         true},
        {"settext", [](t_jbox *b) { jbox_settext(b, "typed"); }, true},
        {"measure", [](t_jbox *b) {
             long lines = 0;
             jbox_measuretext(b, _sym_patching_rect, &lines, nullptr);
         },
         true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // No view may be open here, since a view would make the field during creation and the rows
        // expecting it to wait would fail.
        patcher_fixture p(0);
        t_jbox *b = make(p, {{"text", "some words"}}, false);
        ASSERT_NE(b, nullptr);
        r.use(b);
        EXPECT_EQ(b->b_textfield != nullptr, r.makes);
    }
}

// What a waiting field was told shows once it is made.
TEST_F(jbox_textfield_test, a_waiting_field_takes_what_changed_meanwhile)
{
    patcher_fixture p(0);
    t_jbox *b = make(p, {{"text", "first words"}}, false);
    ASSERT_NE(b, nullptr);
    jbox_settextjustification(b, 2);
    t_atom av[2];
    atom_setsym(av, s("later"));
    atom_setlong(av + 1, 7);
    // The box's atoms are replaced by hand. The old buffer is freed before its pointer is
    // overwritten, and jbox_updatetextfield has to follow because a direct write to b_binbuf tells
    // nobody.
    atombuf_free(b->b_binbuf);
    b->b_binbuf = atombuf_new(2, av);
    jbox_updatetextfield(b);
    // If the field existed by now, the checks below would test an ordinary update instead of
    // changes saved up for a late field.
    ASSERT_EQ(b->b_textfield, nullptr);
    t_object *field = jbox_get_textfield(&b->b_ob);
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(static_cast<const char *>(object_method(field, s("getptr"))), "later 7");
    // The mask keeps the three low bits, which hold the justification. The box's value 2 appears
    // as 2 in the field, whereas a box value of 1 becomes 4.
    EXPECT_EQ(textfield_getflag(field, textfield_flag::justification) & 7, 2);
    EXPECT_EQ(textfield_getflag(field, textfield_flag::ready), 1);
}

// Threads that ask for a waiting field at once all get the one the box
// keeps.
TEST_F(jbox_textfield_test, threads_asking_at_once_get_one_field)
{
    constexpr int kThreads = 4;
    patcher_fixture p(0);
    // A box makes its field once, so each round needs a new box to race on. Repeating the race
    // gives a bad interleaving more chances to show.
    for (int round = 0; round < 20; ++round) {
        // Made through the fixture directly, without record_setup, so the threads do not touch the
        // shared list, which has no lock.
        t_jbox *b = p.make("jboxfieldtext", box_dictionary({{"text", "asked at once"}}));
        ASSERT_NE(b, nullptr);
        std::atomic<int> waiting{kThreads};
        std::vector<t_object *> got(kThreads, nullptr);
        std::vector<std::thread> threads;
        for (int th = 0; th < kThreads; ++th)
            threads.emplace_back([b, th, &got, &waiting] {
                // A starting gate: each thread counts itself in and spins until the counter
                // reaches 0, so the four calls begin close together instead of in the order the
                // threads were started.
                waiting.fetch_sub(1);
                while (waiting.load() > 0) {
                }
                // Each thread writes only its own slot, and the slots are read after the joins, so
                // the vector needs no lock.
                got[th] = jbox_textfield(b);
            });
        for (auto &th : threads)
            th.join();
        ASSERT_NE(b->b_textfield, nullptr) << round;
        // One comparison checks all four results against the field the box kept, so a thread that
        // received a different field or null fails it.
        EXPECT_EQ(got, std::vector<t_object *>(kThreads, b->b_textfield)) << round;
        EXPECT_STREQ(static_cast<const char *>(object_method(b->b_textfield, s("getptr"))), "asked at once");
        object_free(b);
    }
}

// A box without a field never gets one, and a box freed with its field
// waiting frees nothing it never made.
TEST_F(jbox_textfield_test, boxes_without_a_field_and_freed_waiting_make_none)
{
    patcher_fixture p(0);
    t_jbox *plain = p.make("jboxfieldplain", box_dictionary({}));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(jbox_get_textfield(&plain->b_ob), nullptr);
    // Even with a callback offered, the box has no field to run it on, so the list stays empty.
    jbox_textfield_setup(plain, record_setup);
    EXPECT_TRUE(g_setup_fields.empty());
    t_jbox *b = make(p, {{"text", "never shown"}}, false);
    ASSERT_NE(b, nullptr);
    // Freeing the box must not make the field as a side effect; if it did, the waiting callback
    // would add an entry to the list.
    object_free(b);
    EXPECT_TRUE(g_setup_fields.empty());
}

}
