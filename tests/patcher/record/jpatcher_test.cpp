/*
 * Builds patchers through the fixture and checks what the record itself keeps: box ids and paths,
 * defaults, the modernui flag, name broadcasts and saved line counts. Two small helper classes
 * stand at the other end of its calls: one attaches to a patcher and logs notifications, the other
 * answers an index that ends up in a box path. Tests that link an inner patcher to a host write
 * the link into the record by hand and clear it before the inner patcher goes away.
 */
#include "patcher/record/jpatcher.h"

#include "core/object/messages/dispatch.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::box_dictionary;
using zov_test::patcher_fixture;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// A client of the patcher that records the names it is told about.
struct client {
    t_object ob;
    // A pointer, because object_alloc runs no C++ constructor; the test makes the vector and
    // deletes it.
    std::vector<std::string> *heard;
};

void *client_notify(client *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    // data is read as a symbol only for these two messages; other notifications are ignored.
    if (msg == s("varname_set") || msg == s("varname_unset"))
        x->heard->push_back(std::string(msg->s_name) + " " + static_cast<t_symbol *>(data)->s_name);
    return nullptr;
}

t_class *client_class()
{
    // The static local registers the class on the first call and hands back the same pointer
    // afterwards.
    static t_class *c = [] {
        t_class *k = class_new("jpatcherclient", nullptr, nullptr, sizeof(client), nullptr, 0);
        class_addmethod(k, fn_cast<method>(client_notify), "notify", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

class jpatcher_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::test_box_class("leastplain", 0);
        zov_test::test_box_class("leasttext", JBOX_TEXTFIELD | JBOX_FONTATTR);
    }
    patcher_fixture p{1};
};

TEST_F(jpatcher_test, new_ids_skip_the_ids_in_use)
{
    // The first box claims obj-2, so the second gets the lowest free id, obj-1, and the third
    // steps over obj-2 to obj-3.
    t_jbox *a = p.make("leastplain", box_dictionary({{"id", "obj-2"}}));
    t_jbox *b = p.make("leastplain");
    t_jbox *c = p.make("leastplain");
    EXPECT_EQ(a->b_id, s("obj-2"));
    EXPECT_EQ(b->b_id, s("obj-1"));
    EXPECT_EQ(c->b_id, s("obj-3"));
    EXPECT_EQ(jpatcher_getboxfromid(p.patcher(), s("obj-3")), &c->b_ob);
    // Freeing a box also takes its id out of the lookup and brings count from 3 down to 2.
    object_free(c);
    EXPECT_EQ(jpatcher_getboxfromid(p.patcher(), s("obj-3")), nullptr);
    EXPECT_EQ(object_attr_getlong(p.patcher(), s("count")), 2);
}

TEST_F(jpatcher_test, defaults_and_the_arguments_of_its_dictionary)
{
    EXPECT_EQ(jpatcher_get_default_fontname(p.patcher()), s("Arial"));
    EXPECT_EQ(jpatcher_get_default_fontsize(p.patcher()), 12);
    EXPECT_EQ(object_attr_getlong(p.patcher(), s("fileversion")), 1);
    EXPECT_EQ(object_attr_getlong(p.patcher(), s("save_frozen_text")), 1);
    EXPECT_EQ(jpatcher_get_imprint(p.patcher()), 0);
    EXPECT_EQ(jpatcher_get_box_loadsafe(p.patcher()), nullptr);
    EXPECT_EQ(jpatcher_getpatchline(p.patcher(), nullptr, 0, nullptr, 0), nullptr);

    t_dictionary *d = box_dictionary({{"arguments", "4 five"}});
    t_atom a;
    atom_setobj(&a, d);
    auto *q = static_cast<t_object *>(object_new_typed(_sym_nobox, s("jpatcher"), 1, &a));
    object_free(d);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(q, s("arguments"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getlong(av), 4);
    EXPECT_EQ(atom_getsym(av + 1), s("five"));
    sysmem_freeptr(av);
    object_free(q);
}

TEST_F(jpatcher_test, modernui_reads_the_appversion)
{
    t_dictionary *old = dictionary_new();
    EXPECT_EQ(jpatcher_dictionary_modernui(old), 0);
    t_dictionary *version = box_dictionary({{"modernui", "1"}});
    // The flag is looked up in the nested appversion dictionary, not at the top level.
    dictionary_appenddictionary(old, s("appversion"), reinterpret_cast<t_object *>(version));
    EXPECT_EQ(jpatcher_dictionary_modernui(old), 1);
    object_free(old);
    // No dictionary at all counts as modern, unlike a dictionary without appversion.
    EXPECT_EQ(jpatcher_dictionary_modernui(nullptr), 1);
}

TEST_F(jpatcher_test, names_are_broadcast_only_after_the_first_loadbang)
{
    auto *x = static_cast<client *>(object_alloc(client_class()));
    x->heard = new std::vector<std::string>;
    object_attach_byptr(x, p.patcher());
    t_jbox *b = p.make("leastplain");
    jbox_setname(b, s("early"));
    // Pumping the queue here shows that the early name is not merely waiting to be announced.
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(*x->heard, std::vector<std::string>{});
    p.set_loadbang_serial(1);
    jbox_setname(b, s("late"));
    // The loss of a name is told at once, the new name on the low-priority queue.
    EXPECT_EQ(*x->heard, std::vector<std::string>{"varname_unset early"});
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(*x->heard, (std::vector<std::string>{"varname_unset early", "varname_set late"}));
    // Detach first, so that no notification can reach the client once its vector is gone.
    object_detach_byptr(x, p.patcher());
    delete x->heard;
    object_free(x);
}

TEST_F(jpatcher_test, the_first_view_applies_the_saved_line_counts)
{
    // With no visible view the saved line count stays pending and the box keeps its width of 400.
    // The update before the first view then narrows it until the text takes 3 lines.
    p.set_visible_views(0);
    t_jbox *b = p.make("leasttext", box_dictionary({{"text", "one two three four five six seven"},
                                                    {"patching_rect", "0 0 400 20"},
                                                    {"linecount", "3"}}));
    EXPECT_EQ(b->b_patching_rect.width, 400);
    p.set_visible_views(1);
    jpatcher_update_box_before_vis(&b->b_ob);
    long lines = 0;
    jbox_measuretext(b, _sym_patching_rect, &lines, nullptr);
    EXPECT_EQ(lines, 3);
    EXPECT_LT(b->b_patching_rect.width, 400);
}

TEST_F(jpatcher_test, box_paths_walk_out_through_enclosing_boxes)
{
    t_jbox *host = p.make("leastplain");
    patcher_fixture inner(1);
    // The path walk climbs this back link, so the inner obj-9 gets the host's id and "::" in
    // front.
    inner.record()->p_box = &host->b_ob;
    zov_test::test_box_class("leastplain", 0);
    t_jbox *b = inner.make("leastplain", box_dictionary({{"id", "obj-9"}}));
    std::string expected = std::string(host->b_id->s_name) + "::obj-9";
    EXPECT_STREQ(jbox_get_boxpath(b)->s_name, expected.c_str());
    inner.record()->p_box = nullptr;
}

}

namespace {

t_class *indexed_host_class()
{
    static t_class *c = [] {
        t_class *k = class_new("jpatcherindexedhost", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        // The unary plus turns the lambda into a plain function pointer for fn_cast. The index 3
        // travels back in a pointer-sized value.
        class_addmethod(k, fn_cast<method>(+[](t_object *, t_object *) -> void * { return reinterpret_cast<void *>(3); }),
                        "getindex", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

TEST_F(jpatcher_test, box_paths_through_an_indexed_host_carry_the_index)
{
    t_jbox *host = p.make("leastplain");
    auto *assoc = static_cast<t_object *>(object_alloc(indexed_host_class()));
    // The host box is stored by reference, so freeing assoc leaves the box to its own patcher. The
    // path reaches the box through this entry and adds the index, as in "obj-1.3::obj-4".
    object_obex_storeflags(assoc, s("#B"), &host->b_ob, CONTAINER_FLAG_REF);
    patcher_fixture inner(1);
    inner.record()->p_assoc = assoc;
    t_jbox *b = inner.make("leastplain", box_dictionary({{"id", "obj-4"}}));
    std::string expected = std::string(host->b_id->s_name) + ".3::obj-4";
    EXPECT_STREQ(jbox_get_boxpath(b)->s_name, expected.c_str());
    inner.record()->p_assoc = nullptr;
    object_free(assoc);
}

}
