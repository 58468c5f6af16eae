// Subpatchers shown on tabs: which patcher hosts a tab, the order of a
// host's tabs and its re-sorting, the root tab, the look-ups by name and
// index, and how the list goes when its last foreign tab goes.
#include "ui/editing/tabs/patcher_tabs.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "ui/newobj/jnewobj.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/registration.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// This initialiser runs before any test body, so the hook is in place when SetUp first calls
// kernel_init. The comma expression drops the call's result and yields true, which SetUp then
// asserts.
const bool tab_hooked = (register_class_registration_hook("jpatcher", jpatcher_register_tab), true);

t_symbol *s(const char *text)
{
    return gensym(text);
}

// A view of the host that counts its "tabschanged" notifications.
struct listener {
    // The object header has to stay the first member, because the same pointer is passed to the
    // kernel as a t_object and cast back to listener.
    t_object ob;
    int changed;
};

void listener_patchernotify(listener *x, t_symbol *, long argc, t_atom *argv)
{
    // The argument count is checked before argv is read, so a notification without arguments is
    // ignored instead of reading past its end.
    if (argc > 0 && atom_getsym(argv) == s("tabschanged"))
        ++x->changed;
}

t_class *listener_class()
{
    // The class is built on the first call and reused by the later ones, so its name is registered
    // once per process. That first call must come after kernel_init, which SetUp ensures.
    static t_class *c = [] {
        t_class *k = class_new("tabtest_listener", nullptr, nullptr, sizeof(listener), nullptr, 0);
        class_addmethod(k, fn_cast<method>(listener_patchernotify), "patchernotify", ATOM_VARARGS, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

class patcher_tabs_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        kernel_init(0x20);
        jnewobj_initclass();
        ASSERT_TRUE(tab_hooked);
        heard = static_cast<listener *>(object_alloc(listener_class()));
        heard->changed = 0;
        // Joining the patcher's list of views is what makes the listener receive "patchernotify"
        // messages from the host.
        linklist_append(top.record()->p_views, heard);
    }
    void TearDown() override
    {
        // Chucking unlinks the listener without freeing it, so the next line frees it exactly
        // once. It must leave the list first, since the patcher is a fixture member that is
        // destroyed only after TearDown and would otherwise keep a dangling view.
        linklist_chuckobject(top.record()->p_views, heard);
        object_free(heard);
    }

    // A subpatcher box "p NAME" at (x, y) in the patcher; its subpatcher.
    static t_object *sub(t_object *in, const char *name, double x, double y, t_object **box = nullptr)
    {
        t_object *b = newobject_sprintf(in, "@zovclass newobj @text \"p %s\" @patching_rect %g %g 60 20", name, x, y);
        if (box)
            *box = b;
        // A failed box gives a null subpatcher, and the title is then skipped. The title is set
        // explicitly because tabs() reports patchers by it.
        t_object *p = b ? jbox_get_object(b) : nullptr;
        if (p)
            object_attr_setsym(p, s("title"), s(name));
        return p;
    }
    static std::vector<std::string> tabs(t_object *host)
    {
        std::vector<std::string> out;
        // The look-up by index ends the loop by returning null past the last tab, so no count is
        // needed, and a host without a list gives an empty vector.
        for (long i = 0;; ++i) {
            t_object *p = jpatcher_gettabpatcherbyindex(host, i);
            if (!p)
                break;
            t_symbol *t = jpatcher_get_title(p);
            // An untitled patcher is spelled "(top)", so it still takes a place in the compared
            // order.
            out.push_back(t && t->s_name[0] ? t->s_name : "(top)");
        }
        return out;
    }
    static long showontab(t_object *p) { return static_cast<long>(object_attr_getlong(p, s("showontab"))); }

    patcher_fixture top;
    listener *heard = nullptr;
};

TEST_F(patcher_tabs_test, the_mode_picks_the_host_and_a_patcher_without_a_box_gets_none)
{
    // A top-level patcher keeps its record but is on no list.
    object_attr_setlong(top.patcher(), s("showontab"), 1);
    // The attribute keeps its value of 1 although no tab list was made for it.
    EXPECT_EQ(showontab(top.patcher()), 1);
    EXPECT_EQ(top.record()->p_tabs, nullptr);
    object_attr_setlong(top.patcher(), s("showontab"), 0);

    t_object *middle = sub(top.patcher(), "middle", 10, 10);
    // Two levels of nesting tell the modes apart: for "inner" the parent is "middle", while the
    // top-level patcher is one further up.
    t_object *inner = sub(middle, "inner", 10, 10);
    ASSERT_NE(inner, nullptr);
    object_attr_setlong(inner, s("showontab"), 1);
    // The host's own root tab comes first.
    EXPECT_EQ(tabs(middle), (std::vector<std::string>{"middle", "inner"}));
    EXPECT_EQ(tabs(top.patcher()), std::vector<std::string>{});
    // Mode 2 moves it to the top-level patcher; the parent's list goes.
    object_attr_setlong(inner, s("showontab"), 2);
    EXPECT_EQ(tabs(top.patcher()), (std::vector<std::string>{"(top)", "inner"}));
    EXPECT_EQ(tabs(middle), std::vector<std::string>{});
    EXPECT_EQ(jpatcher_cast(middle)->p_tabs, nullptr);
    EXPECT_EQ(showontab(inner), 2);
    // A host is not shown on a tab itself.
    EXPECT_EQ(object_attr_getdisabled(top.patcher(), s("showontab")), 1);
}

TEST_F(patcher_tabs_test, tabs_sort_by_their_boxes_left_to_right_and_follow_a_moved_box)
{
    // With the root tab off, the list holds only the tabs of the subpatchers, so the expected
    // orders below name no host.
    object_attr_setlong(top.patcher(), s("showrootpatcherontab"), 0);
    t_object *box_a = nullptr;
    t_object *a = sub(top.patcher(), "a", 100, 10, &box_a);
    t_object *b = sub(top.patcher(), "b", 40, 30);
    t_object *c = sub(top.patcher(), "c", 40, 5);
    for (t_object *p : {a, b, c})
        object_attr_setlong(p, s("showontab"), 1);
    // The tabs were switched on in the order a, b, c, but the left edges decide: 40 comes before
    // 100. Between the two boxes at 40 the higher one wins, so c at y 5 precedes b at y 30.
    EXPECT_EQ(tabs(top.patcher()), (std::vector<std::string>{"c", "b", "a"}));

    const int before = heard->changed;
    const t_rect moved{10, 10, 60, 20};
    jbox_set_patching_rect(box_a, &moved);
    // The touch reports the new rectangle as an attribute change. With its left edge now at 10, a
    // passes both boxes at 40, while c and b keep their order.
    object_attr_touch(box_a, s("patching_rect"));
    EXPECT_EQ(tabs(top.patcher()), (std::vector<std::string>{"a", "c", "b"}));
    // Only growth is required, since one move may notify the views more than once.
    EXPECT_GT(heard->changed, before);
}

TEST_F(patcher_tabs_test, the_root_tab_comes_first_and_goes_with_the_last_foreign_tab)
{
    object_attr_setsym(top.patcher(), s("title"), s("Main"));
    t_object *a = sub(top.patcher(), "a", 100, 10);
    t_object *b = sub(top.patcher(), "b", 200, 10);
    object_attr_setlong(a, s("showontab"), 1);
    object_attr_setlong(b, s("showontab"), 1);
    EXPECT_EQ(tabs(top.patcher()), (std::vector<std::string>{"Main", "a", "b"}));
    t_object *root = top.record()->p_tabimpl;
    ASSERT_NE(root, nullptr);
    // The tab's name adds " (root)" to the title, while the patcher itself keeps the plain title
    // that tabs() reads.
    EXPECT_EQ(object_attr_getsym(root, s("tabname")), s("Main (root)"));

    // Look-ups: by title, by index, none beyond the list.
    EXPECT_EQ(jpatcher_gettabpatcherbyname(top.patcher(), s("b")), b);
    EXPECT_EQ(jpatcher_gettabpatcherbyname(top.patcher(), s("nothing")), nullptr);
    // Three tabs occupy the indices 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(jpatcher_gettabpatcherbyindex(top.patcher(), 3), nullptr);
    EXPECT_EQ(jpatcher_gettabpatcherbyindex(top.patcher(), -1), nullptr);

    // One foreign tab, b, is still there after this, so the root tab stays. Once b goes too, both
    // the list and the root tab's object are gone and their record fields are null again.
    object_attr_setlong(a, s("showontab"), 0);
    EXPECT_EQ(tabs(top.patcher()), (std::vector<std::string>{"Main", "b"}));
    object_attr_setlong(b, s("showontab"), 0);
    EXPECT_EQ(top.record()->p_tabs, nullptr);
    EXPECT_EQ(top.record()->p_tabimpl, nullptr);
}

TEST_F(patcher_tabs_test, freeing_a_tabbed_subpatcher_takes_its_tab_off_the_list)
{
    object_attr_setlong(top.patcher(), s("showrootpatcherontab"), 0);
    t_object *box_a = nullptr;
    t_object *a = sub(top.patcher(), "a", 100, 10, &box_a);
    t_object *b = sub(top.patcher(), "b", 200, 10);
    object_attr_setlong(a, s("showontab"), 1);
    object_attr_setlong(b, s("showontab"), 1);
    // Freeing the box takes its subpatcher along, so neither a nor box_a may be used from here on.
    object_free(box_a);
    EXPECT_EQ(tabs(top.patcher()), (std::vector<std::string>{"b"}));
    const int before = heard->changed;
    // A new title on a tabbed patcher notifies the host's views, and the look-up by name follows
    // it at once.
    object_attr_setsym(b, s("title"), s("renamed"));
    EXPECT_GT(heard->changed, before);
    EXPECT_EQ(jpatcher_gettabpatcherbyname(top.patcher(), s("renamed")), b);
}

}
