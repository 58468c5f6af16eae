// The file preferences window over a slot owner (a project fake) and over
// the global search-path slots: cell answers, edits, the commands and their
// enabling, with a recording view for the selection.
#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "tests/ui/dataview/grid_fixture.h"
#include "ui/inspector/gui/filepreferences/filepreferences.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// The preferences window is tested against two sources of path slots: a fake project that answers
// the slot messages from a vector, and the global search-path slots. The fixture opens the window
// and attaches a recording view to its grid, whose selection the tests set by hand to choose the
// slots for a command. Reads and edits go through the data-view calls, and commands are sent to
// the preferences object. Slot numbers start at 1 and serve directly as row references.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// A project's slots: it answers the slot-owner messages and renumbers its
// slots after a removal, as a project does.
struct slot {
    std::string name, path;
    long flags;
    bool readonly;
    bool valid;
};

// The vector is held by pointer because the object is allocated by the kernel, which runs no C++
// constructor; the fixture creates and deletes it.
struct fake_project {
    t_object ob;
    std::vector<slot> *slots;
};

// Numbers travel through the untyped message arguments inside pointers, and this turns one back
// into a number.
t_atom_long arg(void *p)
{
    return reinterpret_cast<t_atom_long>(p);
}

// Slot 1 is index 0, and a number outside the slots, such as 0 or one past the end, gives null.
// The pointer goes into the vector, so it is valid only until a slot is added or removed.
slot *slot_at(fake_project *x, void *n)
{
    const t_atom_long i = arg(n) - 1;
    return i >= 0 && i < static_cast<t_atom_long>(x->slots->size()) ? &(*x->slots)[static_cast<size_t>(i)] : nullptr;
}

void *p_size(fake_project *x)
{
    return reinterpret_cast<void *>(static_cast<t_atom_long>(x->slots->size()));
}
// For an unknown slot the output is left as the caller set it; the path and flags getters work the
// same way.
void p_getname(fake_project *x, void *n, t_symbol **out)
{
    if (slot *s = slot_at(x, n))
        *out = sym(s->name.c_str());
}
void p_getpath(fake_project *x, void *n, t_symbol **out)
{
    if (slot *s = slot_at(x, n))
        *out = sym(s->path.c_str());
}
void p_getflags(fake_project *x, void *n, long *out)
{
    if (slot *s = slot_at(x, n))
        *out = s->flags;
}
// The answer is 0 or 1 in the returned pointer, and an unknown slot counts as not read-only.
void *p_readonly(fake_project *x, void *n)
{
    slot *s = slot_at(x, n);
    return reinterpret_cast<void *>(static_cast<t_atom_long>(s && s->readonly));
}
void *p_valid(fake_project *x, void *n)
{
    slot *s = slot_at(x, n);
    return reinterpret_cast<void *>(static_cast<t_atom_long>(s && s->valid));
}
void p_setname(fake_project *x, void *n, t_symbol *v)
{
    if (slot *s = slot_at(x, n))
        s->name = v->s_name;
}
void p_setpath(fake_project *x, void *n, t_symbol *v)
{
    if (slot *s = slot_at(x, n))
        s->path = v->s_name;
}
void p_setflags(fake_project *x, void *n, void *flags)
{
    if (slot *s = slot_at(x, n))
        s->flags = static_cast<long>(arg(flags));
}
// The new slot goes to the end whatever number is asked for, but the name records that number, so
// a test can see which slot the window requested.
void p_addslot(fake_project *x, void *n, t_symbol *, void *flags, void *)
{
    x->slots->push_back({"added " + std::to_string(arg(n)), "<none>", static_cast<long>(arg(flags)), false, true});
}
// Erasing moves the later slots down by one, so a number that the caller noted for a later slot
// then means the next one.
void p_removeslot(fake_project *x, void *n)
{
    const t_atom_long i = arg(n) - 1;
    if (i >= 0 && i < static_cast<t_atom_long>(x->slots->size()))
        x->slots->erase(x->slots->begin() + i);
}

// The class is registered once per process and shared by the tests. The message names are the
// protocol the window uses with its owner, and since the methods are untyped, their parameters
// must match what the window passes.
t_class *project_class()
{
    static t_class *c = [] {
        t_class *k = class_new("fptest_project", nullptr, nullptr, sizeof(fake_project), nullptr, 0);
        const struct {
            method m;
            const char *name;
        } methods[] = {
            {fn_cast<method>(p_size), "pathslot_getprefsize"},  {fn_cast<method>(p_getname), "pathslot_getname"},
            {fn_cast<method>(p_getpath), "pathslot_getpath"},   {fn_cast<method>(p_getflags), "pathslot_getflags"},
            {fn_cast<method>(p_readonly), "pathslot_isreadonly"}, {fn_cast<method>(p_valid), "pathslot_isvalid"},
            {fn_cast<method>(p_setname), "pathslot_setname"},   {fn_cast<method>(p_setpath), "pathslot_setpath"},
            {fn_cast<method>(p_setflags), "pathslot_setflags"}, {fn_cast<method>(p_addslot), "pathslot_addslot"},
            {fn_cast<method>(p_removeslot), "pathslot_removeslot"},
        };
        for (const auto &m : methods)
            class_addmethod(k, m.m, m.name, ATOM_PRIVATE, 0);
        class_register(sym("nobox"), k);
        return k;
    }();
    return c;
}

// Keeps what the grid says of enabled cells and rows.
class enabling_view : public recording_grid_view {
public:
    std::vector<std::string> enabled;
    void handleNotification(t_jdataview *grid, t_symbol *s, void *data) override
    {
        if (s == sym("cellenabled") || s == sym("rowenabled")) {
            auto *p = static_cast<t_jdv_notifyparams *>(data);
            // The record holds the message and the enable flag, but not which cell or row was
            // meant.
            enabled.push_back(std::string(s->s_name) + " " + std::to_string(p->data));
        }
        recording_grid_view::handleNotification(grid, s, data);
    }
};

class filepreferences_window : public ::testing::Test {
protected:
    void SetUp() override
    {
        kernel_init(ZOV_TARGET_EDITOR_NODB);
        zov_patcher_init();
        jdataview_initclass();
        filepreferences_initclass();
        project = static_cast<fake_project *>(object_alloc(project_class()));
        // The five slots cover the cases: the first is read-only and the third is invalid. In the
        // flags, 1 is the recursive switch and 256 the include switch, so 257 has both on.
        project->slots = new std::vector<slot>{
            {"one", "/a", 1, true, true},   {"two", "/b", 0, false, true},  {"three", "/c", 257, false, false},
            {"four", "/d", 1, false, true}, {"five", "/e", 0, false, true},
        };
    }
    void TearDown() override
    {
        // The window goes first, while the owner it refers to still exists. The recording view is
        // a fixture member and is destroyed after this, so it outlives the grid it was attached
        // to.
        if (prefs)
            object_free(prefs);
        delete project->slots;
        object_free(project);
    }

    // The window of the owner (or the global one), shown, with a recording view.
    t_filepreferences *show(t_object *owner)
    {
        prefs = filepreferences_new(owner);
        auto *x = reinterpret_cast<t_filepreferences *>(prefs);
        // This is set before the window is shown so that the grid comes up with the include column
        // for an owner and without it for the global slots.
        x->showincludeincollective = owner ? 1 : 0;
        filepreferences_doshow(prefs);
        if (x->viewer) {
            // Without a viewer the grid pointer stays null, so the tests check it before they use
            // the cells.
            dv = reinterpret_cast<t_fpviewer *>(x->viewer)->dv;
            jdataview_attachview(dv, &view, nullptr, nullptr);
        }
        return x;
    }

    std::string text(const char *col, long slot)
    {
        char buf[256] = "";
        jdataview_getcelltext(dv, sym(col), row(slot), buf, sizeof buf);
        return buf;
    }
    std::string value(const char *col, long slot)
    {
        t_atom av[2];
        long ac = 2;
        jdataview_getcellvalue(dv, sym(col), row(slot), &ac, av);
        // Only a single atom counts as a value; text columns give "none".
        return ac == 1 ? std::to_string(atom_getlong(av)) : "none";
    }
    static t_rowref row(long slot) { return reinterpret_cast<t_rowref>(static_cast<t_atom_long>(slot)); }
    void set(const char *col, long slot, t_atom a) { jdataview_setcellvalue(dv, sym(col), row(slot), 1, &a); }
    // The command's state is asked by calling the method directly and reading the returned pointer
    // as a number. A disabled command must still be reported as handled, which keeps "disabled"
    // apart from "unknown".
    long enabled(const char *cmd)
    {
        long handled = 0;
        auto m = fn_cast<void *(*)(t_object *, t_symbol *, long *)>(
            object_method_direct_getmethod(prefs, sym("updatecommand")));
        const auto answer = reinterpret_cast<t_atom_long>(m(prefs, sym(cmd), &handled));
        EXPECT_EQ(handled, 1) << cmd;
        return static_cast<long>(answer);
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const slot &s : *project->slots)
            out.push_back(s.name);
        return out;
    }

    temp_home home;
    fake_project *project = nullptr;
    t_object *prefs = nullptr;
    t_jdataview *dv = nullptr;
    enabling_view view;
};

TEST_F(filepreferences_window, owner_cells_read_the_slots)
{
    t_filepreferences *x = show(&project->ob);
    ASSERT_NE(x->patcher, nullptr);
    ASSERT_NE(dv, nullptr);
    EXPECT_EQ(jdataview_getnumrows(dv), 5);
    // The switch columns have a value but an empty text, and the name and path columns the
    // reverse; "slot" has both. Slot 3 has the flags 257 = 256 + 1 and so shows the include switch
    // on, while slot 4 with 1 shows it off.
    const struct {
        const char *col;
        long slot;
        const char *text;
        const char *value;
    } cases[] = {
        {"slot", 2, "2", "2"},     {"name", 3, "three", "none"}, {"path", 4, "/d", "none"},
        {"recursive", 1, "", "1"}, {"recursive", 2, "", "0"},    {"includeincollective", 3, "", "1"},
        {"includeincollective", 4, "", "0"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(text(c.col, c.slot), c.text) << c.col << " " << c.slot;
        EXPECT_EQ(value(c.col, c.slot), c.value) << c.col << " " << c.slot;
    }
    // Slot 3 is the invalid one, so its path must turn from the black set here to red.
    t_jrgba colour{0, 0, 0, 1};
    jdataview_getcelltextcolor(dv, sym("path"), row(3), &colour);
    EXPECT_EQ((std::vector<double>{colour.red, colour.green, colour.blue}), (std::vector<double>{0.8, 0, 0}));
    long options = -1;
    // Slot 1 is read-only and offers no editor, while slot 2 offers a text editor for both its
    // path and its name, with different options.
    EXPECT_EQ(jdataview_getcellcomponent(dv, sym("path"), row(1), &options, nullptr), JCOLUMN_COMPONENT_NONE);
    EXPECT_EQ(jdataview_getcellcomponent(dv, sym("path"), row(2), &options, nullptr), JCOLUMN_COMPONENT_TEXTEDITOR);
    EXPECT_EQ(options, 25);
    EXPECT_EQ(jdataview_getcellcomponent(dv, sym("name"), row(2), &options, nullptr), JCOLUMN_COMPONENT_TEXTEDITOR);
    EXPECT_EQ(options, 1);
}

TEST_F(filepreferences_window, owner_edits_and_the_embedded_switch)
{
    show(&project->ob);
    set("name", 1, S("changed")); // read-only
    set("name", 2, S("renamed"));
    set("path", 5, S("/z"));
    set("recursive", 2, L(1));
    // The rename of read-only slot 1 never reached the owner, while the edits to slots 2 and 5
    // did.
    EXPECT_EQ((*project->slots)[0].name, "one");
    EXPECT_EQ((*project->slots)[1].name, "renamed");
    EXPECT_EQ((*project->slots)[4].path, "/z");
    EXPECT_EQ((*project->slots)[1].flags, 1);
    // Notifications from the edits above are dropped, so that only those of the include switch are
    // compared.
    view.enabled.clear();
    set("includeincollective", 2, L(1));
    // Slot 2 already had 1 from the recursive edit, so switching the include on gives 1 + 256 =
    // 257, and switching it off must leave the 1.
    EXPECT_EQ((*project->slots)[1].flags, 257);
    set("includeincollective", 2, L(0));
    EXPECT_EQ((*project->slots)[1].flags, 1);
    // Including a slot disables a cell, and taking the include back enables it again.
    EXPECT_EQ(view.enabled, (std::vector<std::string>{"cellenabled 0", "cellenabled 1"}));
}

TEST_F(filepreferences_window, removing_several_slots_removes_the_chosen_ones)
{
    show(&project->ob);
    // The owner renumbers after each removal, so the window must allow for it. Removing 2 and then
    // 4 as they stand would take "two" and "five", since "five" has moved to 4 by then; the right
    // result loses "two" and "four".
    view.selection = {row(2), row(4)};
    EXPECT_EQ(enabled("removepath"), 1);
    object_method(prefs, sym("removepath"));
    EXPECT_EQ(names(), (std::vector<std::string>{"one", "three", "five"}));
    EXPECT_EQ(jdataview_getnumrows(dv), 3); // the surplus rows all go
    view.selection = {row(1), row(2)};
    EXPECT_EQ(enabled("removepath"), 0); // the first chosen is read-only
    view.selection.clear();
    EXPECT_EQ(enabled("removepath"), 0);
    EXPECT_EQ(enabled("revealinfinder"), 0);
    object_method(prefs, sym("addpath"));
    // Three slots are left, so the window asks for slot 4, and the new slot starts with the
    // recursive flag on.
    EXPECT_EQ(names().back(), "added 4");
    EXPECT_EQ(project->slots->back().flags, 1);
    EXPECT_EQ(jdataview_getnumrows(dv), 4);
    EXPECT_EQ(enabled("listpaths"), 1);
    // The slots are emptied behind the window's back, which shows that the enabling is worked out
    // from the owner at the time of asking. An empty list cannot be listed but can still be added
    // to.
    project->slots->clear();
    EXPECT_EQ(enabled("listpaths"), 0);
    EXPECT_EQ(enabled("addpath"), 1);
}

TEST_F(filepreferences_window, global_slots_builtin_ones_read_only)
{
    t_filepreferences *x = show(nullptr);
    ASSERT_NE(dv, nullptr);
    EXPECT_EQ(jdataview_getnamedcolumn(dv, sym("includeincollective")), nullptr);
    EXPECT_EQ(jdataview_getnumrows(dv), path_getprefsize(1));
    // Past the built-in slots; the application's core interface refreshes
    // the global window after each write.
    while (path_getprefsize(1) < 6)
        object_method(prefs, sym("addpath"));
    // Here the test has to ask for the refresh itself, or the grid would not be sure to show the
    // added rows.
    filepreferences_update();
    // From here n is at least 6, which leaves a writable slot 5 in the middle and a different slot
    // at the end for the removal below.
    const long n = path_getprefsize(1);
    EXPECT_EQ(jdataview_getnumrows(dv), n);
    char label[32];
    std::snprintf(label, sizeof label, "userpath_%ld", n);
    EXPECT_EQ(text("name", n), label);
    EXPECT_EQ(text("path", n), "<none>");
    EXPECT_EQ(value("recursive", n), "1");
    // Slots 1 to 4 are built in and have no name editor; from slot 5 on the name can be edited.
    for (long slot = 1; slot <= n; ++slot)
        EXPECT_EQ(jdataview_getcellcomponent(dv, sym("name"), row(slot), nullptr, nullptr),
                  slot <= 4 ? JCOLUMN_COMPONENT_NONE : JCOLUMN_COMPONENT_TEXTEDITOR)
            << slot;
    set("name", 5, S("mine"));
    set("name", 4, S("not mine"));
    // The edit of slot 5 is stored, and the one to built-in slot 4 is refused even though it
    // bypasses the editor.
    EXPECT_EQ(text("name", 5), "mine");
    EXPECT_NE(text("name", 4), "not mine");

    view.selection = {row(4)};
    EXPECT_EQ(enabled("removepath"), 0);
    // The middle slot keeps its row and label, the last one goes.
    view.selection = {row(5), row(n)};
    EXPECT_EQ(enabled("removepath"), 1);
    object_method(prefs, sym("removepath"));
    // Global slots are not renumbered when a middle one is removed: slot 5 stays with its name and
    // an empty path, and only the last slot shortens the grid, from n rows to n - 1.
    EXPECT_EQ(text("name", 5), "mine");
    EXPECT_EQ(text("path", 5), "<none>");
    EXPECT_EQ(jdataview_getnumrows(dv), n - 1);
    // The window must stay open through the removal and the refresh that goes with it.
    EXPECT_NE(x->patcher, nullptr);
}

}
