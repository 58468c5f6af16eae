// The top bar extension: registering as its patcher's one bar with a toolbar
// entry, opening and closing, the bar's patcher and view made once at the
// right height, and what its freeing takes away.
#include "ui/toolbar/items/topbarextension.h"
#include "browsers/barextension.h"
#include "support/kernel_fixture.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<std::string> calls;
std::map<t_object *, t_object *> registered;
std::string name_of(t_symbol *s) { return s ? (s->s_name[0] ? s->s_name : "''") : "null"; }

// Views as the bar sees them: their patcher, and "vis" recorded.
struct fake_view {
    t_object ob;
    t_object *patcher;
};
void view_vis(fake_view *) { calls.push_back("vis"); }
t_class *view_class()
{
    static t_class *c = [] {
        t_class *k = class_new("topbartestview", nullptr, nullptr, sizeof(fake_view), nullptr, 0, 0);
        class_addattr(k, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr, offsetof(fake_view, patcher)));
        class_addmethod(k, fn_cast<method>(view_vis), "vis", 0);
        return k;
    }();
    return c;
}
fake_view *new_view(t_object *patcher)
{
    auto *v = static_cast<fake_view *>(object_alloc(view_class()));
    v->patcher = patcher;
    return v;
}
std::vector<fake_view *> made_views;
t_object *bar_patcher = nullptr;

}

// The bar registry, answered here.
long barextension_store(t_object *patcher, t_symbol *kind, t_object *box)
{
    calls.push_back("store " + name_of(kind));
    if (registered.count(patcher))
        return 0;
    registered[patcher] = box;
    return 1;
}
t_object *barextension_lookup(t_object *patcher, t_symbol *)
{
    const auto found = registered.find(patcher);
    return found == registered.end() ? nullptr : found->second;
}
void barextension_delete(t_object *patcher, t_symbol *kind, t_object *box, t_object *barpatcher)
{
    calls.push_back("delete " + name_of(kind) + (barpatcher ? " with bar" : ""));
    if (registered.count(patcher) && registered[patcher] == box)
        registered.erase(patcher);
}
long barextension_maketoolbaritem(t_object *, t_object *, t_symbol *command, t_symbol *icon, t_symbol *label,
                                  t_symbol *toolbar, t_symbol *before, t_symbol *color, long spaceafter)
{
    calls.push_back("item " + name_of(command) + " " + name_of(icon) + " " + name_of(label) + " " +
                    name_of(toolbar) + " " + name_of(before) + " " + name_of(color) + " " +
                    std::to_string(spaceafter));
    return spaceafter;
}
void barextension_deletefromtoolbar(t_object *, t_symbol *toolbar, t_symbol *command, long spaceafter)
{
    calls.push_back("unitem " + name_of(toolbar) + " " + name_of(command) + " " + std::to_string(spaceafter));
}
void barextension_setopen(t_object *, t_object *view, t_symbol *command, long open)
{
    calls.push_back("open " + name_of(command) + " " + std::to_string(open) + (view ? " in view" : ""));
}
t_object *barextension_makepatcher(t_object *, const t_rect *rect)
{
    char text[64];
    std::snprintf(text, sizeof text, "patcher %g %g %g %g", rect->x, rect->y, rect->width, rect->height);
    calls.push_back(text);
    return bar_patcher;
}
void barextension_load(t_object *, t_symbol *name, long, t_symbol **, long scrollbars)
{
    calls.push_back("load " + name_of(name) + " " + std::to_string(scrollbars));
}
t_object *barextension_createpatcherview(t_object *, t_object *patcher)
{
    made_views.push_back(new_view(patcher));
    return &made_views.back()->ob;
}
t_object *barextension_makeretainedpatcherview(t_object *patcher)
{
    made_views.push_back(new_view(patcher));
    return &made_views.back()->ob;
}

namespace {

class topbarextension_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        zov_patcher_init();
        topbarextension_initclass();
    }
    void SetUp() override
    {
        calls.clear();
        registered.clear();
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        bar_patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        ASSERT_NE(patcher, nullptr);
    }
    void TearDown() override
    {
        for (t_object *b : boxes)
            object_free(b);
        for (fake_view *v : made_views)
            object_free(v);
        made_views.clear();
        object_free(bar_patcher);
        object_free(patcher);
    }
    // A box made in the patcher from attribute arguments ("@name value ...").
    t_object *make(const char *args)
    {
        long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, args);
        gensym("#P")->s_thing = patcher;
        auto *b = static_cast<t_object *>(object_new_typed(_sym_box, gensym("topbarextension"), ac, av));
        gensym("#P")->s_thing = nullptr;
        sysmem_freeptr(av);
        if (b)
            boxes.push_back(b);
        return b;
    }
    void drop(t_object *b)
    {
        std::erase(boxes, b);
        object_free(b);
    }

    t_object *patcher = nullptr;
    std::vector<t_object *> boxes;
};

}

TEST_F(topbarextension_test, a_bang_registers_the_bar_and_makes_its_toolbar_entry)
{
    const struct {
        const char *args;
        const char *item;
    } cases[] = {
        {"@cmd mybar @label Bar @toolbaricon bar.svg",
         "item mybar bar.svg Bar top_patcher formatpalette null 1"},
        {"@cmd mybar @before lock @spaceafter 0", "item mybar '' '' top_patcher lock null 0"},
    };
    for (const auto &c : cases) {
        calls.clear();
        t_object *b = make(c.args);
        ASSERT_NE(b, nullptr) << c.args;
        EXPECT_TRUE(calls.empty()) << c.args; // inert until banged
        object_method(b, gensym("bang"));
        EXPECT_EQ(calls, (std::vector<std::string>{"store transportbar", c.item})) << c.args;
        drop(b);
    }
}

TEST_F(topbarextension_test, a_second_bar_in_the_patcher_is_refused_and_does_nothing)
{
    t_object *first = make("@cmd one");
    t_object *second = make("@cmd two");
    object_method(first, gensym("bang"));
    calls.clear();
    object_method(second, gensym("bang"));
    object_method_long(second, gensym("int"), 1, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"store transportbar"}));
    object_method_long(first, gensym("int"), 1, nullptr);
    object_method_long(first, gensym("int"), 0, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"store transportbar", "open one 1", "open one 0"}));
    // Freeing the refused one takes nothing of the first's away.
    calls.clear();
    drop(second);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(barextension_lookup(patcher, gensym("transportbar")), first);
}

TEST_F(topbarextension_test, the_bars_view_is_made_once_at_its_height)
{
    const struct {
        const char *args;
        const char *rect;
        const char *load;
    } cases[] = {
        {"@cmd bar @name strip.zovpat", "patcher 0 0 2500 26", "load strip.zovpat 0"},
        {"@cmd bar @name strip.zovpat @height 40 @scrollbars 1", "patcher 0 0 2500 40", "load strip.zovpat 1"},
    };
    for (const auto &c : cases) {
        t_object *b = make(c.args);
        fake_view *window = new_view(patcher);
        EXPECT_EQ(topbarextension_createview(&window->ob), nullptr) << "before the bang";
        object_method(b, gensym("bang"));
        calls.clear();
        t_object *shown = topbarextension_createview(&window->ob);
        ASSERT_NE(shown, nullptr) << c.args;
        EXPECT_EQ(calls, (std::vector<std::string>{c.rect, c.load, "vis"})) << c.args;
        EXPECT_EQ(object_attr_getobj(shown, gensym("patcher")), bar_patcher);
        // Shown again: a new view of the same bar patcher.
        calls.clear();
        EXPECT_NE(topbarextension_createview(&window->ob), nullptr);
        EXPECT_EQ(calls, (std::vector<std::string>{"vis"})) << c.args;
        // Opening now goes to the window's view.
        calls.clear();
        object_method_long(b, gensym("int"), 1, nullptr);
        EXPECT_EQ(calls, (std::vector<std::string>{"open bar 1 in view"}));
        // The window's view goes first: forgotten.
        object_free(window);
        calls.clear();
        drop(b);
        EXPECT_EQ(calls, (std::vector<std::string>{"unitem top_patcher bar 1", "delete transportbar with bar"}));
    }
}

TEST_F(topbarextension_test, attrs_read_empty_and_ignore_writes)
{
    t_object *b = make("@cmd bar @attrs bgcolor 1 0 0 1 @label Bar");
    ASSERT_NE(b, nullptr);
    long ac = 5;
    t_atom *av = nullptr;
    object_attr_getvalueof(b, gensym("attrs"), &ac, &av);
    EXPECT_EQ(ac, 0);
    if (av)
        sysmem_freeptr(av);
    EXPECT_EQ(object_attr_getsym(b, gensym("label")), gensym("Bar"));
    EXPECT_EQ(object_attr_getlong(b, gensym("spaceafter")), 1);
}
