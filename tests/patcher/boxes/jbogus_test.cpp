/*
 * Checks the placeholder boxes that stand in for classes that could not be made. Most tests build
 * a box through the juibogus helper, which passes a dictionary with the patcher and the wanted
 * class name to the box constructor. They then look at what the placeholder saves, which messages
 * it absorbs, how its inlets and outlets grow, and how an object placeholder finds its name.
 */
#include "patcher/boxes/jbogus.h"

#include "support/console_capture.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zov_test::box_dictionary;
using zov_test::patcher_fixture;

t_symbol *s(const char *text)
{
    return gensym(text);
}

class jbogus_test : public ::testing::Test {
protected:
    // This runs before each test, so the class setup has to bear being called again in the same
    // process.
    void SetUp() override { jbogus_initclass(); }
    patcher_fixture p{1};

    // An interface placeholder made as the patcher makes one.
    t_jbox *juibogus(t_dictionary *d)
    {
        // The patcher goes in as a reference, because the dictionary is freed below while the
        // fixture goes on using the patcher.
        dictionary_appendobject_flags(d, s("#P"), p.patcher(), CONTAINER_FLAG_REF);
        dictionary_appendsym(d, s("realclass"), s("missingdial"));
        t_atom a;
        atom_setobj(&a, d);
        auto *b = static_cast<t_jbox *>(object_new_typed(_sym_box, s("juibogus"), 1, &a));
        // The dictionary is freed before the box is used, so whatever the box writes back later
        // has to come from what it kept itself.
        object_free(d);
        // The bogus mark is set here by hand; jbox_get_bogus reads it back in the first test.
        if (b)
            b->b_bogus = 1;
        return b;
    }
};

TEST_F(jbogus_test, an_unknown_interface_box_writes_back_what_it_was_loaded_with)
{
    t_jbox *b = juibogus(box_dictionary({{"patching_rect", "10 20 30 40"}, {"knobcolor", "0.5 0.25 0 1"},
                                         {"mode", "fancy"}}));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(jbox_get_bogus(&b->b_ob), 1);
    EXPECT_DOUBLE_EQ(b->b_patching_rect.width, 30);
    t_dictionary *d = dictionary_new();
    jbox_appendtodictionary(b, d);
    t_symbol *cls = nullptr;
    dictionary_getsym(d, s("zovclass"), &cls);
    EXPECT_EQ(cls, s("missingdial"));
    t_symbol *mode = nullptr;
    dictionary_getsym(d, s("mode"), &mode);
    EXPECT_EQ(mode, s("fancy"));
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, s("knobcolor"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 4);
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 1), 0.25);
    // The patcher entry serves construction only and must not reach the saved dictionary.
    EXPECT_FALSE(dictionary_hasentry(d, s("#P")));
    object_free(d);
}

TEST_F(jbogus_test, messages_to_placeholders_are_swallowed)
{
    t_jbox *b = juibogus(box_dictionary({{"patching_rect", "0 0 30 30"}}));
    zov_test::console_capture console;
    t_atom a;
    atom_setlong(&a, 3);
    typedmess(b, _sym_int, 1, &a);
    typedmess(b, s("whatever"), 1, &a);
    EXPECT_TRUE(console.texts().empty());
    t_symbol *name = nullptr;
    // The name comes back through the pointer passed as argument, not as the return value.
    object_method(b, s("postname"), &name);
    EXPECT_EQ(name, s("missingdial"));
}

TEST_F(jbogus_test, a_dictionary_without_a_patcher_makes_no_box)
{
    zov_test::console_capture console;
    t_dictionary *d = box_dictionary({{"patching_rect", "0 0 30 30"}});
    t_atom a;
    atom_setobj(&a, d);
    EXPECT_EQ(object_new_typed(_sym_box, s("juibogus"), 1, &a), nullptr);
    // After the failed construction the dictionary is still the test's to free.
    object_free(d);
    ASSERT_FALSE(console.texts().empty());
    EXPECT_EQ(console.texts().front(), "no patcher in box dictionary constructor");
}

TEST_F(jbogus_test, placeholders_grow_inlets_and_outlets_on_demand)
{
    t_jbox *b = juibogus(box_dictionary({{"patching_rect", "0 0 60 30"}}));
    // Ports are numbered from 0, so asking for inlet 3 on this box leaves four: 0, 1, 2 and 3.
    void *in = jbogus_makeinlet(b, 3);
    EXPECT_NE(in, nullptr);
    EXPECT_EQ(inlet_count(b), 4);
    // An index that already exists gives the existing inlet and adds none.
    EXPECT_EQ(jbogus_makeinlet(b, 1), jbox_getinlet(b, 1));
    EXPECT_EQ(inlet_count(b), 4);
    void *out = jbogus_makeoutlet(b, 2);
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(outlet_count(b), 3);
}

// A damaged document's cord may name any port; past the limit none is made.
TEST_F(jbogus_test, placeholders_grow_no_port_past_the_limit)
{
    struct row {
        const char *kind;
        void *(*make)(t_jbox *, long);
        long (*count)(void *);
    };
    const row rows[] = {
        {"inlet", jbogus_makeinlet, [](void *o) { return static_cast<long>(inlet_count(o)); }},
        {"outlet", jbogus_makeoutlet, [](void *o) { return static_cast<long>(outlet_count(o)); }},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.kind);
        t_jbox *b = juibogus(box_dictionary({{"patching_rect", "0 0 60 30"}}));
        // A new capture for each row starts the line count at zero, so the three refusals below
        // must give exactly three lines.
        zov_test::console_capture console;
        // The limit itself is the first refused index: index 1024 would be port 1025, the number
        // the message reports.
        EXPECT_EQ(r.make(b, kJbogusPortLimit), nullptr);
        EXPECT_EQ(r.make(b, 1000000000L), nullptr);
        EXPECT_EQ(r.make(b, -1), nullptr);
        const std::string expected = std::string("placeholder ") + r.kind + " 1025 past the limit of 1024: patchcord left out";
        ASSERT_EQ(console.size(), 3u);
        EXPECT_EQ(console.texts()[0], expected);
        // The highest allowed index, 1023, is made in one call together with the ports below it,
        // which brings the count to exactly 1024.
        EXPECT_NE(r.make(b, kJbogusPortLimit - 1), nullptr);
        EXPECT_EQ(r.count(b), kJbogusPortLimit);
    }
}

TEST_F(jbogus_test, an_object_placeholder_is_named_by_its_boxs_first_word)
{
    // With no arguments and no box attached, the name falls back to the class name.
    t_object *x = static_cast<t_object *>(object_new_typed(_sym_box, s("jbogus"), 0, nullptr));
    ASSERT_NE(x, nullptr);
    char name[256];
    jbogus_getboxname(x, name);
    EXPECT_STREQ(name, "jbogus");

    zov_test::test_box_class("jbogushost", JBOX_TEXTFIELD | JBOX_BINBUF);
    t_jbox *host = p.make("jbogushost", box_dictionary({{"text", "  missing.thing 1 2"}}));
    // The host is attached as a reference under "#B", so freeing the placeholder leaves the host
    // to its patcher. Its text starts with two spaces, which the name must skip before it ends at
    // the next space.
    object_obex_storeflags(x, s("#B"), &host->b_ob, CONTAINER_FLAG_REF);
    jbogus_getboxname(x, name);
    EXPECT_STREQ(name, "missing.thing");
    jbogus_helpname(x, name);
    EXPECT_STREQ(name, "missing.thing");
    object_free(x);
}

}
