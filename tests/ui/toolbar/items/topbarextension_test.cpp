// The top bar extension over the patcher's bar registry: registering as the
// patcher's one bar with a toolbar entry, opening and closing through the
// command's state, the bar's patcher loaded once at the right height, and
// what its freeing takes away. Views are test views that log.
#include "ui/toolbar/items/topbarextension.h"
#include "browsers/window/barextension.h"
#include "tests/ui/toolbar/toolbar_item_fixture.h"

#include "app/interface/jmenu_records.h"
#include "app/interface/jtoolbar.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/weakptr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The messages the test views got, in order and by name only. Shared by the views of a test, so a
// test clears it before the step it wants to judge.
std::vector<std::string> calls;
// The state a view's enabler reports for whichever command is asked about: 0 for closed, 1 for
// open.
t_atom_long g_state = 0;

// Views as the bar sees them: linked to their patcher, an enabler that
// answers the state the test gives, and the messages they get logged.
struct fake_view {
    // Must stay the first member, because the same pointer is used both as a t_object and as a
    // fake_view.
    t_object ob;
    t_object *patcher;
    // Null from view_new; the extension sets it on the views it makes, and the tests read it back
    // as an attribute.
    t_object *owner;
};
t_class *s_view = nullptr;

// Made as the patcher view is: the patcher and the holder name as atoms.
void *view_new(t_symbol *, long ac, t_atom *av)
{
    auto *patcher = ac > 0 ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
    auto *v = static_cast<fake_view *>(object_alloc(s_view));
    v->patcher = patcher;
    v->owner = nullptr;
    jpatcher_linkview(patcher, &v->ob);
    return v;
}
void view_free(fake_view *v)
{
    // A view can outlast its patcher, since a bar's patcher goes with its box. Unlinking from a
    // freed patcher would touch dead memory, so its validity is checked first.
    if (v->patcher && object_valid(v->patcher))
        jpatcher_unlinkview(v->patcher, &v->ob);
}
void *view_updatecommand(fake_view *, t_symbol *cmd)
{
    // The answer travels through the command's state and not through the return value, so setting
    // g_state is how a test makes the bar look open or closed.
    jmenu_command_setstate(cmd, g_state);
    return reinterpret_cast<void *>(1);
}
// Takes the messages that have no method of their own. A command sent to the view arrives under
// the command's name, so "topbar_one" in the log means that command was sent.
void view_anything(fake_view *, t_symbol *s, long, t_atom *)
{
    calls.push_back(s->s_name);
}

template <const char *Name>
void view_says(fake_view *)
{
    calls.push_back(Name);
}
// A string literal cannot be a template argument, but an array with static storage can. The same
// array then names the method and is the word it logs.
constexpr char k_vis[] = "vis", k_refreshtoolbars[] = "refreshtoolbars";

void register_view_class()
{
    // The class takes its arguments as atoms, which is the form view_new reads and window_view()
    // builds.
    s_view = class_new("patcherview", fn_cast<method>(view_new), fn_cast<method>(view_free), sizeof(fake_view),
                       nullptr, ATOM_VARARGS, 0);
    // Both fields are open as attributes by offset, so the extension and the tests can reach them
    // by name without knowing fake_view.
    class_addattr(s_view, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr, offsetof(fake_view, patcher)));
    class_addattr(s_view, attr_offset_new("owner", _sym_object, 0, nullptr, nullptr, offsetof(fake_view, owner)));
    class_addmethod(s_view, fn_cast<method>(view_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
    class_addmethod(s_view, fn_cast<method>(view_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(s_view, fn_cast<method>(view_says<k_vis>), k_vis, 0);
    class_addmethod(s_view, fn_cast<method>(view_says<k_refreshtoolbars>), k_refreshtoolbars, 0);
    class_register(_sym_nobox, s_view);
}

// The bar's file beside the program, whose folder is searched: written
// before the kernel reads its folders.
void write_bar_file()
{
    namespace fs = std::filesystem;
    // On Linux this link leads to the running program, so the folder is found whatever the working
    // directory is.
    const fs::path to = fs::read_symlink("/proc/self/exe").parent_path() / "topbarfiles";
    fs::create_directories(to);
    // The stream is a temporary and closes at the end of the statement, so the file is complete on
    // disk before the setup that follows. An older copy is overwritten.
    std::ofstream(to / "strip.zovpat") << R"({ "patcher" : { "fileversion" : 1, "boxes" : [
        { "box" : { "id" : "obj-1", "zovclass" : "newobj", "text" : "t b",
                    "patching_rect" : [ 10.0, 2.0, 30.0, 22.0 ] } } ], "lines" : [ ] } })";
}

class topbarextension_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A static's initialiser runs once in the process, so repeating the suite does not
        // register the classes again. The file is written first, ahead of the kernel's start.
        static bool started = [] {
            write_bar_file();
            zov_test::toolbar_suite_init();
            zov_patcher_init();
            zov_patcher_internals_init();
            register_view_class();
            topbarextension_initclass();
            return true;
        }();
        (void)started;
    }
    void SetUp() override
    {
        calls.clear();
        g_state = 0;
        // Each test has its own patcher, so a bar registered in one test cannot fill the place in
        // the next.
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        ASSERT_NE(patcher, nullptr);
        // The top toolbar as the interface file gives it.
        bar = zov_test::toolbar_definition("top_patcher", {"zoomout", "formatpalette", "zoomin"});
    }
    void TearDown() override
    {
        // Boxes go first, while the patcher and toolbar they take their registration and entry
        // from still exist. The views follow and unlink themselves, and the patcher they were
        // linked to goes last.
        for (t_object *b : boxes)
            object_free(b);
        for (t_object *v : views)
            object_free(v);
        object_free(patcher);
    }
    // A box made in the patcher from attribute arguments ("@name value ...").
    t_object *make(const char *args)
    {
        // Starting from zero and null lets atom_setparse allocate the atoms, which is why they are
        // released below.
        long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, args);
        // The box finds the patcher it belongs to through this symbol while it is being
        // constructed. It is cleared straight after, so that nothing made later picks up this
        // patcher by accident.
        S("#P")->s_thing = patcher;
        auto *b = static_cast<t_object *>(object_new_typed(_sym_box, S("topbarextension"), ac, av));
        S("#P")->s_thing = nullptr;
        sysmem_freeptr(av);
        // A box that could not be made is not recorded, and the caller gets the null to test.
        if (b)
            boxes.push_back(b);
        return b;
    }
    void drop(t_object *b)
    {
        // Taken off the list before it is freed, otherwise TearDown would free the same box again.
        std::erase(boxes, b);
        object_free(b);
    }
    t_object *window_view()
    {
        t_atom av[2];
        // The order matches view_new: the patcher first, then the name of the holder. The view is
        // kept in the list, so TearDown frees it unless the test takes it out.
        atom_setobj(av, patcher);
        atom_setsym(av + 1, S(""));
        views.push_back(static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av)));
        return views.back();
    }
    std::vector<std::string> items() const
    {
        std::vector<std::string> out;
        // Read in toolbar order; the spacer after an entry shows up as an item named with a single
        // space.
        for (const t_jtoolbaritem *i : *bar->items)
            out.push_back(i->name->s_name);
        return out;
    }

    t_object *patcher = nullptr;
    t_jtoolbar *bar = nullptr;
    std::vector<t_object *> boxes;
    std::vector<t_object *> views;
};

}

TEST_F(topbarextension_test, a_bang_registers_the_bar_and_makes_its_toolbar_entry)
{
    // Without @before the entry lands between zoomout and formatpalette, followed by a spacer;
    // with it the entry stands directly ahead of the named item. Setting @spaceafter to 0 leaves
    // the spacer out, so four items result and not five.
    const struct {
        const char *args;
        std::vector<std::string> items;
    } cases[] = {
        {"@cmd topbar_a @label Bar @toolbaricon cp_triangle_fill.svg",
         {"zoomout", "topbar_a", " ", "formatpalette", "zoomin"}},
        {"@cmd topbar_b @before zoomin @spaceafter 0 @toolbaricon cp_triangle_fill.svg",
         {"zoomout", "formatpalette", "topbar_b", "zoomin"}},
    };
    for (const auto &c : cases) {
        // A fresh definition for the case, so the expected lists start from the same three items.
        bar = zov_test::toolbar_definition("top_patcher", {"zoomout", "formatpalette", "zoomin"});
        t_object *b = make(c.args);
        ASSERT_NE(b, nullptr) << c.args;
        EXPECT_EQ(items().size(), 3u) << "inert until banged";
        object_method(b, S("bang"));
        // The bar is registered under the name "transportbar" whatever its command is called,
        // which is what limits a patcher to one.
        EXPECT_EQ(barextension_lookup(patcher, S("transportbar")), b);
        EXPECT_EQ(items(), c.items) << c.args;
        // Freed, it takes its entry (and its spacer) and its registration away.
        drop(b);
        EXPECT_EQ(items(), (std::vector<std::string>{"zoomout", "formatpalette", "zoomin"})) << c.args;
        EXPECT_EQ(barextension_lookup(patcher, S("transportbar")), nullptr);
    }
    // The boxes are gone by now, yet the command made for the first is still found with its label:
    // freeing a box removes the toolbar entry but not the command.
    ASSERT_NE(jcommand_lookup(S("topbar_a")), nullptr);
    EXPECT_EQ(jcommand_lookup(S("topbar_a"))->label, S("Bar"));
    EXPECT_EQ(jcommand_lookup(S("topbar_a"))->color, S(""));
}

TEST_F(topbarextension_test, a_second_bar_in_the_patcher_is_refused_and_does_nothing)
{
    t_object *first = make("@cmd topbar_one @toolbaricon cp_triangle_fill.svg");
    t_object *second = make("@cmd topbar_two @toolbaricon cp_triangle_fill.svg");
    // Gives the commands a view to arrive at. Without one the log would be empty for the refused
    // bar and the accepted one alike.
    window_view();
    object_method(first, S("bang"));
    // The place was taken by the bang before, so this one adds no entry and leaves the second box
    // without effect.
    object_method(second, S("bang"));
    EXPECT_EQ(items(), (std::vector<std::string>{"zoomout", "topbar_one", " ", "formatpalette", "zoomin"}));
    // Drops what the bangs themselves may have logged, so the check below sees only the refused
    // bar's message.
    calls.clear();
    object_method_long(second, S("int"), 1, nullptr);
    EXPECT_TRUE(calls.empty());
    // The first opens and closes through its command, only when its state differs.
    object_method_long(first, S("int"), 1, nullptr);
    // The view now reports the bar as open, so the next 1 sends nothing and the 0 after it sends
    // the command again. Three messages therefore log the command twice.
    g_state = 1;
    object_method_long(first, S("int"), 1, nullptr);
    object_method_long(first, S("int"), 0, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"topbar_one", "topbar_one"}));
    // Freeing the refused one takes nothing of the first's away.
    drop(second);
    EXPECT_EQ(barextension_lookup(patcher, S("transportbar")), first);
    EXPECT_EQ(items(), (std::vector<std::string>{"zoomout", "topbar_one", " ", "formatpalette", "zoomin"}));
}

TEST_F(topbarextension_test, the_bars_patcher_is_loaded_once_at_its_height)
{
    // The first case relies on the defaults, a height of 26 and no scrolling; the second sets
    // both.
    const struct {
        const char *args;
        double height;
        long scroll;
    } cases[] = {
        {"@cmd topbar_h @name strip.zovpat", 26, 0},
        {"@cmd topbar_h @name strip.zovpat @height 40 @scrollbars 1", 40, 1},
    };
    for (const auto &c : cases) {
        t_object *b = make(c.args);
        t_object *window = window_view();
        // A view is made only for a patcher with a registered bar, so the result is null even
        // though the box already exists.
        EXPECT_EQ(topbarextension_createview(window), nullptr) << "before the bang";
        object_method(b, S("bang"));
        // Only what making the view sends is to be counted, not the messages from the bang.
        calls.clear();
        t_object *shown = topbarextension_createview(window);
        ASSERT_NE(shown, nullptr) << c.args;
        views.push_back(shown);
        EXPECT_EQ(calls, (std::vector<std::string>{"vis"})) << c.args;
        t_object *barpatcher = object_attr_getobj(shown, S("patcher"));
        ASSERT_NE(barpatcher, nullptr);
        // The new view's owner is the box, which leads from a shown bar back to the extension that
        // made it.
        EXPECT_EQ(object_attr_getobj(shown, S("owner")), b);
        t_rect r{};
        jpatcher_get_defrect(barpatcher, &r);
        // The width is fixed and does not depend on the arguments; only the height follows the
        // box.
        EXPECT_EQ(r.width, 2500) << c.args;
        EXPECT_EQ(r.height, c.height) << c.args;
        EXPECT_EQ(object_attr_getlong(barpatcher, S("enablehscroll")), c.scroll) << c.args;
        // An empty patcher would also have a height, so the box from the written file is what
        // proves that it was loaded.
        ASSERT_NE(jpatcher_get_firstobject(barpatcher), nullptr) << "the file's box";
        // Shown again: a new view of the same bar patcher.
        t_object *again = topbarextension_createview(window);
        ASSERT_NE(again, nullptr);
        views.push_back(again);
        EXPECT_EQ(object_attr_getobj(again, S("patcher")), barpatcher);
        // Freed: the bar patcher goes with the box. Its views go first.
        const long keep = 2;
        // The last two views in the list are the ones the extension returned. The window's own
        // view lies before them and stays for TearDown.
        for (long i = 0; i < keep; ++i) {
            object_free(views.back());
            views.pop_back();
        }
        // The retained view is the bar patcher's last.
        t_object *retained = jpatcher_get_firstview(barpatcher);
        ASSERT_NE(retained, nullptr);
        object_free(retained);
        // The watcher has to be made while the bar patcher is alive; afterwards it can answer for
        // it without the pointer being followed.
        t_objectdeletionwatcher *gone = objectdeletionwatcher_new(barpatcher);
        // This also ends the registration, so the next case again finds no bar before its bang.
        drop(b);
        EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(gone)) << c.args;
        object_free(gone);
    }
}

TEST_F(topbarextension_test, attrs_read_empty_and_ignore_writes)
{
    t_object *b = make("@cmd topbar_attrs @attrs bgcolor 1 0 0 1 @label Bar");
    ASSERT_NE(b, nullptr);
    // Starts at 5 so that a result of 0 shows that the getter wrote the count.
    long ac = 5;
    t_atom *av = nullptr;
    object_attr_getvalueof(b, S("attrs"), &ac, &av);
    EXPECT_EQ(ac, 0);
    if (av)
        sysmem_freeptr(av);
    // The label follows the attrs list in the arguments, so reading it back shows that the ignored
    // values did not swallow what came after them.
    EXPECT_EQ(object_attr_getsym(b, S("label")), S("Bar"));
    EXPECT_EQ(object_attr_getlong(b, S("spaceafter")), 1);
}
