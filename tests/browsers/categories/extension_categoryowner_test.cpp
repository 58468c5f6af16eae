// Browser extensions: the box registers once per command and patcher, makes
// its toolbar button and creator, removes them when freed; the owner loads
// the page into the browser's patcher, reloads it when the name changes,
// widens the bar and follows the page's own background.
#include "browsers/categories/extension_categoryowner.h"

#include "app/interface/jtoolbar.h"
#include "browsers/window/barextension.h"
#include "browsers/categories/categoryowner.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/console_capture.h"
#include "tests/ui/toolbar/toolbar_item_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using texts = std::vector<std::string>;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A view as the extension sees it: its patcher, and a browser bar that the
// command toggles and the enabler reports.
struct test_view {
    // The object header has to come first: the same address is used as a t_object * and as a
    // test_view *.
    t_object ob;
    t_object *patcher;
    // Read by view_updatecommand and flipped by view_anything, so it is both the state reported
    // and the state commanded.
    long open;
    // Counts the commands received, which tells "nothing was sent" from "sent twice", two cases
    // that leave open the same.
    long toggles;
};
t_class *s_view = nullptr;

// Reports the bar's state for whichever command is asked about, which is how a box can learn that
// the bar is already as wanted and send nothing.
void *view_updatecommand(test_view *x, t_symbol *cmd)
{
    jmenu_command_setstate(cmd, x->open);
    return reinterpret_cast<void *>(1);
}

// Takes a command by any name and flips the bar without looking at the symbol, so a superfluous
// command would close an open page instead of doing no harm.
void view_anything(test_view *x, t_symbol *, long, t_atom *)
{
    x->open = !x->open;
    ++x->toggles;
}

// Counts by walking the patcher's box list; an empty patcher gives 0. The pages differ in their
// number of boxes, so the count tells which one is loaded.
long box_count(t_object *p)
{
    long n = 0;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
        ++n;
    return n;
}

class extension_categoryowner_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A static initializer runs once per process, so the classes are not registered again if
        // the suite is set up a second time.
        static bool started = [] {
            namespace fs = std::filesystem;
            // The pages go beside the running program, found through its own link in /proc, so the
            // current directory does not matter.
            const fs::path to = fs::read_symlink("/proc/self/exe").parent_path() / "extfiles";
            fs::create_directories(to);
            const std::string box = R"({ "box" : { "id" : "obj-1", "zovclass" : "newobj", "text" : "t",
                                         "patching_rect" : [ 10.0, 10.0, 60.0, 22.0 ] } })";
            // One box here and two in the next file. The stream is a temporary, closed at the end
            // of the statement, so the page is complete on disk before anything loads it.
            std::ofstream(to / "extone.zovpat") << R"({ "patcher" : { "fileversion" : 1, "boxes" : [ )" << box
                                                << R"( ], "lines" : [ ] } })";
            std::ofstream(to / "exttwo.zovpat") << R"({ "patcher" : { "fileversion" : 1, "boxes" : [ )" << box << ","
                                                << box << R"( ], "lines" : [ ] } })";
            zov_test::toolbar_suite_init();
            zov_patcher_init();
            zov_patcher_internals_init();
            browsercategories_initclass();
            for (const char *group : {"default_excluded", "pexopatcher_hidden", "tarneditor_hidden",
                                      "readonlypatcher_hidden"})
                jcommandgroup_new(S(group), 0, nullptr);
            s_view = class_new("exttestview", nullptr, nullptr, sizeof(test_view), nullptr, 0);
            // Makes the patcher readable by attribute name, for code that holds the view as a
            // plain object and does not know this struct.
            class_addattr(s_view, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr,
                                                  offsetof(test_view, patcher)));
            class_addmethod(s_view, fn_cast<method>(view_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
            class_addmethod(s_view, fn_cast<method>(view_anything), "anything", ATOM_VARARGS, 0);
            class_register(_sym_nobox, s_view);
            return true;
        }();
        (void)started;
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        ASSERT_NE(patcher, nullptr);
        view = static_cast<test_view *>(object_alloc(s_view));
        view->patcher = patcher;
        view->open = view->toggles = 0;
        // The items are made before the toolbar definition that names them. An extension's button
        // is expected between the two: lock, ext_page, *.
        for (const char *i : {"lock", "*"})
            zov_test::command_item(i, i, i);
        bar = zov_test::toolbar_definition("left_patcher", {"lock", "*"});
    }
    void TearDown() override
    {
        // The view goes first because it points at the patcher.
        object_free(view);
        object_free(patcher);
    }
    // A box in the patcher, made from its attribute arguments.
    t_object *extension(std::vector<std::pair<const char *, const char *>> attrs)
    {
        std::vector<t_atom> av;
        // Each pair becomes two atoms, the name with "@" in front: {"cmd", "ext_page"} gives
        // "@cmd" "ext_page", and four pairs give eight atoms.
        for (auto [k, v] : attrs) {
            t_atom a[2];
            atom_setsym(a, S((std::string("@") + k).c_str()));
            atom_setsym(a + 1, S(v));
            av.insert(av.end(), a, a + 2);
        }
        // A new box finds its patcher through the symbol "#P". The old value is put back
        // afterwards so that later objects are not made into this patcher by accident.
        t_object *saved = static_cast<t_object *>(S("#P")->s_thing);
        S("#P")->s_thing = patcher;
        auto *b = static_cast<t_object *>(object_new_typed(_sym_box, S("browserextension"),
                                                           static_cast<long>(av.size()), av.data()));
        S("#P")->s_thing = saved;
        return b;
    }
    texts items() const
    {
        texts out;
        for (t_jtoolbaritem *i : *bar->items)
            out.push_back(i->name->s_name);
        return out;
    }

    t_object *patcher = nullptr;
    test_view *view = nullptr;
    t_jtoolbar *bar = nullptr;
};

TEST_F(extension_categoryowner_test, a_box_registers_once_and_goes_with_its_button)
{
    // Without a page name the bang registers nothing, although the box has a command.
    t_object *unnamed = extension({{"cmd", "ext_unnamed"}});
    object_method(unnamed, S("bang"));
    EXPECT_EQ(barextension_lookup(patcher, S("ext_unnamed")), nullptr);
    object_free(unnamed);

    t_object *box = extension({{"name", "extone.zovpat"}, {"cmd", "ext_page"}, {"toolbaricon", "cp_triangle_fill.svg"},
                               {"label", "Page"}});
    ASSERT_NE(box, nullptr);
    object_method(box, S("bang"));
    EXPECT_EQ(barextension_lookup(patcher, S("ext_page")), box);
    EXPECT_EQ(items(), (texts{"lock", "ext_page", "*"}));
    // Creating an owner by the command's name works because the banged box has installed a creator
    // for it.
    t_object *owner = categoryowner_create(S("ext_page"), S("box"));
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(object_attr_getlong(owner, S("noheader")), 1);
    EXPECT_EQ(object_attr_getlong(owner, S("forcebrowserbar")), 1);
    EXPECT_EQ(object_attr_getlong(owner, S("retainpatcher")), 1);

    // A second box of the command does nothing.
    t_object *second = extension({{"name", "exttwo.zovpat"}, {"cmd", "ext_page"},
                                  {"toolbaricon", "cp_triangle_fill.svg"}});
    object_method(second, S("bang"));
    EXPECT_EQ(barextension_lookup(patcher, S("ext_page")), box);
    EXPECT_EQ(items(), (texts{"lock", "ext_page", "*"}));
    object_free(second);
    // Freeing the box that lost must not take away the entry of the one that won.
    EXPECT_EQ(barextension_lookup(patcher, S("ext_page")), box);

    // Here the owner goes before its box; the last test frees them the other way round, so neither
    // may count on the other still being there.
    object_free(owner);
    object_free(box);
    EXPECT_EQ(barextension_lookup(patcher, S("ext_page")), nullptr);
    EXPECT_EQ(items(), (texts{"lock", "*"}));
}

TEST_F(extension_categoryowner_test, missing_icon_and_file_are_reported)
{
    // The capture starts before the bang because the icon is reported then; the page file is
    // reported later, in createobjects, which gives the order expected below.
    zov_test::console_capture console;
    t_object *box = extension({{"name", "extmissing.zovpat"}, {"cmd", "ext_missing"}, {"toolbaricon", "noicon.svg"}});
    object_method(box, S("bang"));
    // A missing icon costs the box its button and no more: the command still gets an owner in the
    // next step.
    EXPECT_EQ(items(), (texts{"lock", "*"}));
    t_object *owner = categoryowner_create(S("ext_missing"), S("box"));
    t_object *page = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
    object_method(owner, S("createobjects"), page, view, S("box"));
    EXPECT_EQ(console.texts(), (texts{"ext_missing: can't find toolbar icon noicon.svg", "can't find extmissing.zovpat"}));
    EXPECT_EQ(box_count(page), 0);
    object_free(owner);
    object_free(box);
}

TEST_F(extension_categoryowner_test, the_page_loads_reloads_widens_and_toggles)
{
    t_object *box = extension({{"name", "extone.zovpat"}, {"cmd", "ext_shown"}, {"toolbaricon", "cp_triangle_fill.svg"}});
    object_method(box, S("bang"));
    t_object *owner = categoryowner_create(S("ext_shown"), S("box"));
    t_object *page = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
    object_method(owner, S("createobjects"), page, view, S("box"));
    EXPECT_EQ(object_attr_getobj(owner, S("patcher")), page);
    EXPECT_EQ(box_count(page), 1);
    // Starts at 0 so that the 1 checked below must have been written by the owner.
    char link = 0;
    object_method(owner, S("linkbg"), &link);
    EXPECT_EQ(link, 1);

    // A new name replaces the page at once.
    object_attr_setsym(box, S("name"), S("exttwo.zovpat"));
    // Two boxes, not three: the box of the first page is gone, and the second page is not added to
    // it.
    EXPECT_EQ(box_count(page), 2);

    // Width 0 keeps the bar's width; a larger one widens it.
    int width = 300;
    object_method(owner, S("checkbrowserwidth"), patcher, S("ext_shown"), &width);
    EXPECT_EQ(width, 300);
    // The fraction is dropped: 420.7 gives 420, not 421.
    object_attr_setfloat(box, S("width"), 420.7);
    object_method(owner, S("checkbrowserwidth"), patcher, S("ext_shown"), &width);
    EXPECT_EQ(width, 420);

    // "int" sends the command only when the state differs.
    object_method_long(box, S("int"), 0, nullptr);
    // The bar is closed and 0 asks for closed, so no command goes out. Then 1 sends one and opens
    // it, and a second 1 finds it open and sends none.
    EXPECT_EQ(view->toggles, 0);
    object_method_long(box, S("int"), 1, nullptr);
    EXPECT_EQ(view->toggles, 1);
    object_method_long(box, S("int"), 1, nullptr);
    EXPECT_EQ(view->toggles, 1);
    // Freeing the box closes its page.
    object_free(box);
    // The page was open, so freeing the box sends one more command: toggles goes from 1 to 2 and
    // open back to 0.
    EXPECT_EQ(view->open, 0);
    EXPECT_EQ(view->toggles, 2);
    object_free(owner);
}

}
