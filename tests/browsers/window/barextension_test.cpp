// The bar registry of patchers, the toolbar entries and commands made for
// extensions, opening and closing through a command's state, and the
// hidden patchers loaded from files, against test views that log what
// they are told.
#include "browsers/window/barextension.h"

#include "app/interface/jmenu_records.h"
#include "app/interface/jtoolbar.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "support/console_capture.h"
#include "tests/ui/toolbar/toolbar_item_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/obex.h"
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

// Symbols are unique per text, so the tests can compare their pointers directly.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Views and boxes write to this one list in the order they are told things. Making a view logs a
// line as well, so a test clears the list right before the step it checks.
std::vector<std::string> g_log;

// Views as the registry sees them: linked to their patcher, with an owner,
// an enabler that answers the state the test gives, and every other message
// logged.
struct test_view {
    t_object ob;
    t_object *patcher;
    t_object *owner;
};
// What view_updatecommand reports as the command's state. Messages sent to a view do not change
// it, so it keeps the value a test sets.
t_atom_long g_state = 0;
t_class *s_view = nullptr, *s_logger = nullptr;

// Made as the patcher view is: the patcher and the holder name as atoms.
void *view_new(t_symbol *, long ac, t_atom *av)
{
    // Both arguments are optional. A missing holder is logged as 'null' and an empty one as '', so
    // the log shows which of the two the caller passed.
    auto *patcher = ac > 0 ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
    t_symbol *holder = ac > 1 ? atom_getsym(av + 1) : nullptr;
    auto *x = static_cast<test_view *>(object_alloc(s_view));
    x->patcher = patcher;
    x->owner = nullptr;
    jpatcher_linkview(patcher, &x->ob);
    g_log.push_back(std::string("view made, holder '") + (holder ? holder->s_name : "null") + "'");
    return x;
}
void view_free(test_view *x)
{
    // The patcher may have been freed before its view, so it is checked before the link is undone.
    if (x->patcher && object_valid(x->patcher))
        jpatcher_unlinkview(x->patcher, &x->ob);
}
// Passes g_state on through the command itself, where the asker reads it back. It logs nothing, so
// a state query leaves no line and the log shows only real messages.
void *view_updatecommand(test_view *, t_symbol *cmd)
{
    jmenu_command_setstate(cmd, g_state);
    return reinterpret_cast<void *>(1);
}
// Receives the messages that have no method of their own and logs just the name, which for a
// command is the command's name. Arguments are dropped.
void view_anything(test_view *, t_symbol *s, long, t_atom *)
{
    g_log.push_back(s->s_name);
}
// Registered under its own name without arguments, so it does not pass through view_anything, but
// it logs the same kind of line.
void view_refreshtoolbars(test_view *)
{
    g_log.push_back("refreshtoolbars");
}

// A box that tells when its patcher is loadbanged.
struct logging_object {
    t_object ob;
};
void *logging_new()
{
    return object_alloc(s_logger);
}
void logging_loadbang(logging_object *) { g_log.push_back("loadbang"); }

void register_classes()
{
    // The registered name is what matters: code that makes a "patcherview" by name gets this
    // class, so views made by the functions under test are logged too.
    t_class *v = class_new("patcherview", fn_cast<method>(view_new), fn_cast<method>(view_free),
                           sizeof(test_view), nullptr, ATOM_VARARGS, 0);
    class_addattr(v, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr, offsetof(test_view, patcher)));
    class_addattr(v, attr_offset_new("owner", _sym_object, 0, nullptr, nullptr, offsetof(test_view, owner)));
    class_addmethod(v, fn_cast<method>(view_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
    class_addmethod(v, fn_cast<method>(view_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(v, fn_cast<method>(view_refreshtoolbars), "refreshtoolbars", 0);
    class_register(_sym_nobox, v);
    s_view = v;
    t_class *b = class_new("barlogger", fn_cast<method>(logging_new), nullptr, sizeof(logging_object), nullptr, 0);
    class_addmethod(b, fn_cast<method>(logging_loadbang), "loadbang", 0);
    // Registered among the boxes, so that the text "barlogger" in the extension files creates one.
    class_register(_sym_box, b);
    s_logger = b;
}

// Passes the atoms in the order view_new reads them, the patcher and then an empty holder. The new
// view is linked to the patcher at once and becomes the caller's to free.
t_object *new_view(t_object *patcher)
{
    t_atom av[2];
    atom_setobj(av, patcher);
    atom_setsym(av + 1, S(""));
    return static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
}

// The stream is a temporary, so the text is flushed and the file closed before the function
// returns.
void write_file(const std::filesystem::path &to, const std::string &text)
{
    std::ofstream(to) << text;
}

// Extension files beside the program, whose folder is searched: written
// before the kernel reads its folders.
void write_extension_files()
{
    namespace fs = std::filesystem;
    // The link leads to the running program on Linux, which gives its folder whatever the working
    // directory is.
    const fs::path to = fs::read_symlink("/proc/self/exe").parent_path() / "barfiles";
    fs::create_directories(to);
    const std::string box = R"({ "box" : { "id" : "obj-1", "zovclass" : "newobj", "text" : "barlogger",
                                 "patching_rect" : [ 10.0, 10.0, 60.0, 22.0 ] } })";
    // The colour and the grid size are the values that the loading test reads back. This file has
    // one box and the next has two, so a box count tells which one is loaded.
    write_file(to / "barpatching.zovpat", R"({ "patcher" : { "fileversion" : 1, "openinpresentation" : 0,
        "bgcolor" : [ 0.25, 0.5, 0.75, 1.0 ], "gridsize" : [ 8.0, 8.0 ],
        "boxes" : [ )" + box + R"( ], "lines" : [ ] } })");
    write_file(to / "barpresenting.zovpat", R"({ "patcher" : { "fileversion" : 1, "openinpresentation" : 1,
        "boxes" : [ )" + box + "," + box + R"( ], "lines" : [ ] } })");
    // Not parseable, for the case where a file is found but cannot be read.
    write_file(to / "barbroken.zovpat", "{ not a dictionary");
}

class barextension_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Runs once per process even if the suite is set up again, since classes and command
        // groups must not be registered twice. The patcher is initialised before the test classes
        // are registered, and the extension files are written before either.
        static bool started = [] {
            write_extension_files();
            zov_test::toolbar_suite_init();
            zov_patcher_init();
            zov_patcher_internals_init();
            register_classes();
            // The groups as the interface file defines them.
            for (const char *group : {"default_excluded", "pexopatcher_hidden", "tarneditor_hidden",
                                      "readonlypatcher_hidden"})
                jcommandgroup_new(S(group), 0, nullptr);
            return true;
        }();
        (void)started;
    }
    void SetUp() override
    {
        g_log.clear();
        g_state = 0;
        // Two patchers, so that a test can show that what is stored for one does not appear in the
        // other.
        for (t_object **p : {&patcher, &other})
            *p = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        ASSERT_NE(patcher, nullptr);
    }
    void TearDown() override
    {
        // Kept objects go before the two patchers, so that views are freed while their patchers
        // are still there.
        for (t_object *o : owned)
            object_free(o);
        object_free(patcher);
        object_free(other);
    }
    // Puts the object at the front, so the list is freed in reverse: a view kept after its patcher
    // goes first. Null is handed back without being kept, so that the caller can still assert on
    // it.
    t_object *keep(t_object *o)
    {
        if (o)
            owned.insert(owned.begin(), o);
        return o;
    }
    // A toolbar of its own per test, so that tests do not see each other's items.
    t_jtoolbar *toolbar(const std::vector<const char *> &items)
    {
        // The id comes from the name of the running test. The cases inside one test share it, and
        // each expects to start again from exactly the items it passes.
        const std::string id = std::string("bartest_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (const char *i : items)
            zov_test::command_item(i, i, i);
        return zov_test::toolbar_definition(id.c_str(), items);
    }
    // The names in their order on the bar; a spacer is an item named by a single blank.
    static std::vector<std::string> names(const t_jtoolbar *bar)
    {
        std::vector<std::string> out;
        for (const t_jtoolbaritem *i : *bar->items)
            out.push_back(i->name->s_name);
        return out;
    }
    // A command name of the test's own: commands live as long as the program.
    static t_symbol *command(const char *suffix)
    {
        // The suffix keeps the commands of one test apart, since a later case would otherwise meet
        // the definition left by an earlier one.
        return S((std::string("barcmd_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix)
                     .c_str());
    }
    static bool included(t_object *p, t_symbol *item)
    {
        linklist *l = jpatcher_cast(p)->p_toolbarincludes;
        // The list may not exist until a first item is added, which counts as not included. Items
        // are compared by pointer, as symbols are unique.
        return l && linklist_objptr2index(l, item) >= 0;
    }
    static long box_count(t_object *p)
    {
        long n = 0;
        for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
            ++n;
        return n;
    }

    t_object *patcher = nullptr;
    t_object *other = nullptr;
    // Freed from front to back by TearDown. A test that frees one of these itself must also take
    // it out.
    std::vector<t_object *> owned;
};

}

// A store answers 1 when it registers and 0 when the name is taken, and the earlier extension then
// stays. Names count per patcher, so "tab" can stand for different objects in two of them.
TEST_F(barextension_test, the_registry_keeps_the_first_extension_of_a_name_in_each_patcher)
{
    t_object *first = keep(static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr)));
    t_object *second = keep(static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr)));
    EXPECT_EQ(barextension_lookup(patcher, S("tab")), nullptr) << "no registry before the first store";
    EXPECT_EQ(barextension_store(patcher, S("tab"), first), 1);
    EXPECT_EQ(barextension_store(patcher, S("tab"), second), 0);
    EXPECT_EQ(barextension_lookup(patcher, S("tab")), first);
    // Another name in the patcher, the same name in another patcher.
    EXPECT_EQ(barextension_store(patcher, S("transportbar"), second), 1);
    EXPECT_EQ(barextension_store(other, S("tab"), second), 1);
    EXPECT_EQ(barextension_lookup(other, S("tab")), second);
    // The drawer finds extensions in the patcher's extra data under this key.
    t_object *table = nullptr;
    ASSERT_EQ(object_obex_lookup(patcher, S("__browserextensions__"), &table), ERR_NONE);
    EXPECT_NE(table, nullptr);
}

// The delete acts only if the given object is the one registered under the name; then the entry
// goes and the bar patcher is freed with it. The stranger's call must therefore leave both alone.
TEST_F(barextension_test, deleting_needs_the_registered_extension_and_frees_its_patcher)
{
    t_object *ext = keep(static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr)));
    t_object *stranger = keep(static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr)));
    ASSERT_EQ(barextension_store(patcher, S("tab"), ext), 1);
    // Not passed to keep(), because the successful delete frees it and TearDown would free it
    // again. The watcher is made while the patcher lives and can be asked after it is gone.
    auto *bar = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
    t_objectdeletionwatcher *gone = objectdeletionwatcher_new(bar);
    barextension_delete(patcher, S("tab"), stranger, bar);
    EXPECT_EQ(barextension_lookup(patcher, S("tab")), ext) << "another object's delete changes nothing";
    EXPECT_FALSE(objectdeletionwatcher_wasobjectdeleted(gone));
    barextension_delete(patcher, S("tab"), ext, bar);
    EXPECT_EQ(barextension_lookup(patcher, S("tab")), nullptr);
    EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(gone));
    object_free(gone);
    // The name is free again.
    EXPECT_EQ(barextension_store(patcher, S("tab"), stranger), 1);
    barextension_delete(other, S("tab"), stranger, nullptr); // no registry there: nothing
}

TEST_F(barextension_test, the_toolbar_item_goes_before_its_neighbour_with_or_without_a_spacer)
{
    // The answer tells whether a spacer was added. One is added only if it is asked for and the
    // neighbour is on the bar: with "absent" or null the item goes to the end, and the answer is 0
    // despite spaceafter 1.
    const struct {
        const char *before;
        long spaceafter;
        std::vector<std::string> items;
        long spaced;
    } cases[] = {
        {"b", 1, {"a", "NEW", " ", "b", "c"}, 1},
        {"b", 0, {"a", "NEW", "b", "c"}, 0},
        {"absent", 1, {"a", "b", "c", "NEW"}, 0},
        {nullptr, 1, {"a", "b", "c", "NEW"}, 0},
    };
    int n = 0;
    for (const auto &c : cases) {
        t_jtoolbar *bar = toolbar({"a", "b", "c"});
        // A new command for each case, numbered by n, because a command defined once stays defined
        // for the rest of the program.
        t_symbol *cmd = command(std::to_string(n++).c_str());
        g_log.clear();
        EXPECT_EQ(barextension_maketoolbaritem(nullptr, patcher, cmd, S("cp_triangle_fill.svg"), S("New"), bar->id,
                                               c.before ? S(c.before) : nullptr, nullptr, c.spaceafter),
                  c.spaced);
        // "NEW" in the table stands for the command's name, which is known only here.
        std::vector<std::string> expected = c.items;
        for (std::string &i : expected)
            if (i == "NEW")
                i = cmd->s_name;
        EXPECT_EQ(names(bar), expected) << (c.before ? c.before : "null");
        // Made again, nothing is added twice.
        barextension_maketoolbaritem(nullptr, patcher, cmd, S("cp_triangle_fill.svg"), S("New"), bar->id,
                                     c.before ? S(c.before) : nullptr, nullptr, c.spaceafter);
        EXPECT_EQ(names(bar), expected);
        EXPECT_TRUE(included(patcher, cmd));
    }
}

TEST_F(barextension_test, the_items_command_is_defined_once_hidden_by_default_and_the_first_view_refreshed)
{
    t_jtoolbar *bar = toolbar({"a"});
    // The view must exist before the item is made, as it is the one to be told. Its own creation
    // is logged, hence the clear before the call.
    auto *view = keep(new_view(patcher));
    ASSERT_NE(view, nullptr);
    t_symbol *cmd = command("");
    g_log.clear();
    barextension_maketoolbaritem(nullptr, patcher, cmd, S("cp_triangle_fill.svg"), S("My Tab"), bar->id, S("a"),
                                 S("sidebarblues"), 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"refreshtoolbars"}));
    t_jcommand *made = jcommand_lookup(cmd);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->label, S("My Tab"));
    EXPECT_EQ(made->caption, S("My Tab"));
    EXPECT_EQ(made->target, S("owner"));
    EXPECT_EQ(made->icon, S("cp_triangle_fill.svg"));
    EXPECT_EQ(made->color, S("sidebarblues"));
    // Membership in these groups is what keeps the item hidden by default; the patcher's own
    // include list, checked next, brings it back for that patcher alone.
    for (const char *group : {"default_excluded", "pexopatcher_hidden", "tarneditor_hidden", "readonlypatcher_hidden"})
        EXPECT_TRUE(jcommandgroup_contains(S(group), cmd)) << group;
    // Only the patcher that made it shows it.
    EXPECT_TRUE(included(patcher, cmd));
    EXPECT_FALSE(included(other, cmd));

    // A long label is cut to 255 bytes at a whole character.
    std::string label(254, 'x');
    // The label is 258 bytes long. A cut at 255 would split the first of these characters, so the
    // result falls back to the 254 letters before it.
    label += "\xc3\xa9\xc3\xa9"; // two two-byte characters: the first ends at byte 256
    t_symbol *longcmd = command("_long");
    barextension_maketoolbaritem(nullptr, patcher, longcmd, S("cp_triangle_fill.svg"), S(label.c_str()), bar->id,
                                 nullptr, nullptr, 0);
    ASSERT_NE(jcommand_lookup(longcmd), nullptr);
    EXPECT_EQ(std::string(jcommand_lookup(longcmd)->label->s_name), std::string(254, 'x'));
}

// The icon is looked for before anything is built, so the bar, the command table and the patcher's
// includes must all be as they were. The error is posted for the extension object, which lets the
// console lead to it.
TEST_F(barextension_test, a_missing_icon_is_reported_and_changes_nothing)
{
    t_jtoolbar *bar = toolbar({"a", "b"});
    t_object *ext = keep(static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr)));
    t_symbol *cmd = command("");
    zov_test::console_capture console;
    EXPECT_EQ(barextension_maketoolbaritem(ext, patcher, cmd, S("no_such_icon.svg"), S("Tab"), bar->id, S("b"),
                                           nullptr, 1),
              0);
    // Exactly one message, and asserted because the lines below read the first row.
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.rows()[0].kind, 1);
    EXPECT_EQ(console.rows()[0].object, ext);
    EXPECT_EQ(console.texts()[0], std::string(cmd->s_name) + ": can't find toolbar icon no_such_icon.svg");
    EXPECT_EQ(names(bar), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(jcommand_lookup(cmd), nullptr);
    EXPECT_FALSE(included(patcher, cmd));
}

// Each case starts from a, the item, a blank and b. With the flag the blank goes too and a, b
// remain; without it the blank stays between them.
TEST_F(barextension_test, removing_the_item_takes_its_spacer_only_when_told)
{
    const struct {
        long spaceafter;
        std::vector<std::string> left;
    } cases[] = {
        {1, {"a", "b"}},
        {0, {"a", " ", "b"}},
    };
    for (const auto &c : cases) {
        t_jtoolbar *bar = toolbar({"a", "b"});
        t_symbol *cmd = command(std::to_string(c.spaceafter).c_str());
        ASSERT_EQ(barextension_maketoolbaritem(nullptr, patcher, cmd, S("cp_triangle_fill.svg"), S("T"), bar->id,
                                               S("b"), nullptr, 1),
                  1);
        barextension_deletefromtoolbar(patcher, bar->id, cmd, c.spaceafter);
        EXPECT_EQ(names(bar), c.left) << c.spaceafter;
        EXPECT_FALSE(included(patcher, cmd)) << "the patcher's addition goes";
    }
    // The spacer flag never takes a neighbour that is not a spacer.
    t_jtoolbar *bar = toolbar({"a", "b"});
    t_symbol *cmd = command("_nospacer");
    // Made without a spacer, so "b" follows the item directly. A removal that took whatever comes
    // next would lose "b".
    barextension_maketoolbaritem(nullptr, patcher, cmd, S("cp_triangle_fill.svg"), S("T"), bar->id, S("b"), nullptr, 0);
    auto *view = keep(new_view(patcher));
    ASSERT_NE(view, nullptr);
    // Clears the line logged by the new view, so that only the refresh caused by the removal is
    // left.
    g_log.clear();
    barextension_deletefromtoolbar(patcher, bar->id, cmd, 1);
    EXPECT_EQ(names(bar), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(g_log, (std::vector<std::string>{"refreshtoolbars"}));
}

// The command is a toggle, so it is sent only when the state and the wish differ. Any non-zero
// open means open: 5 sends when the state is 0, and 7 sends nothing when it is 1. After sending
// the answer is 0, otherwise it is the state.
TEST_F(barextension_test, opening_sends_the_command_only_when_its_state_differs)
{
    t_symbol *cmd = command("");
    // Defined first, because the view's state query writes the state into this command.
    zov_test::command_item(cmd->s_name, "T", "T");
    auto *first = keep(new_view(patcher));
    auto *given = keep(new_view(other));
    const struct {
        t_atom_long state;
        long open;
        bool to_given;
        bool sent;
        long answer; // the state when nothing is sent
    } cases[] = {
        {0, 1, false, true, 0}, {1, 1, false, false, 1}, {1, 0, false, true, 0},
        {0, 0, false, false, 0}, {0, 5, true, true, 0},   {1, 0, true, true, 0},
        {1, 7, true, false, 1},
    };
    for (const auto &c : cases) {
        g_state = c.state;
        g_log.clear();
        // Null lets the function find the patcher's own view, while a given view is used even
        // though it belongs to the other patcher.
        EXPECT_EQ(barextension_setopen(patcher, c.to_given ? given : nullptr, cmd, c.open), c.answer)
            << c.state << " " << c.open;
        EXPECT_EQ(g_log, c.sent ? std::vector<std::string>{cmd->s_name} : std::vector<std::string>{})
            << c.state << " " << c.open;
    }
    (void)first;
    // Without any view nothing is sent.
    object_free(given);
    // Taken out of the list because it has just been freed; otherwise TearDown would free it a
    // second time.
    std::erase(owned, given);
    g_log.clear();
    barextension_setopen(other, nullptr, cmd, 1);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(barextension_test, the_hidden_patcher_is_locked_in_patching_mode_without_toolbars)
{
    t_object *ext = keep(static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr)));
    // A shape unlike a usual window, so that a default size could not pass the checks below.
    const t_rect r{0, 0, 2500, 26};
    t_object *bar = keep(barextension_makepatcher(ext, &r));
    ASSERT_NE(bar, nullptr);
    t_rect got{};
    jpatcher_get_defrect(bar, &got);
    EXPECT_EQ(got.width, 2500);
    EXPECT_EQ(got.height, 26);
    EXPECT_EQ(jpatcher_get_presentation(bar), 0);
    EXPECT_EQ(jpatcher_get_noedit(bar), 1);
    EXPECT_EQ(object_attr_getsym(bar, S("toolbarid")), S(""));
    EXPECT_EQ(object_attr_getlong(bar, S("enablehscroll")), 1);
    EXPECT_EQ(object_attr_getlong(bar, S("enablevscroll")), 1);

    // Its views: the drawer's (owned by the extension) and a retained one.
    g_log.clear();
    // Kept after the bar, so that both views are freed before the patcher they show.
    t_object *shown = keep(barextension_createpatcherview(ext, bar));
    t_object *retained = keep(barextension_makeretainedpatcherview(bar));
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(retained, nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"view made, holder ''", "view made, holder ''"}));
    EXPECT_EQ(object_attr_getobj(shown, S("owner")), ext);
    EXPECT_EQ(object_attr_getobj(retained, S("owner")), nullptr);
    // The retained view was made second and must not take the place of the drawer's as the first.
    EXPECT_EQ(jpatcher_get_firstview(bar), shown);
}

// The list of attribute names decides which settings are copied from the file, and a name the file
// lacks is passed over. The last argument sets both scroll attributes: 1 with the first load, 0
// with the second.
TEST_F(barextension_test, loading_replaces_the_boxes_and_takes_the_files_settings)
{
    t_object *bar = keep(barextension_makepatcher(nullptr, nullptr));
    ASSERT_NE(bar, nullptr);
    t_symbol *attrs[] = {S("bgcolor"), S("gridsize"), S("notinfile")};
    // Presenting first, then patching: "openinpresentation" 0 ends presentation.
    g_log.clear();
    barextension_load(bar, S("barpresenting.zovpat"), 0, nullptr, 1);
    EXPECT_EQ(box_count(bar), 2);
    // One line per box, so both boxes of the file were banged once after loading.
    EXPECT_EQ(g_log, (std::vector<std::string>{"loadbang", "loadbang"}));
    EXPECT_EQ(jpatcher_get_presentation(bar), 1);
    EXPECT_EQ(object_attr_getlong(bar, S("enablehscroll")), 1);
    barextension_load(bar, S("barpatching.zovpat"), 3, attrs, 0);
    EXPECT_EQ(box_count(bar), 1) << "the old boxes go";
    EXPECT_EQ(jpatcher_get_presentation(bar), 0);
    EXPECT_EQ(object_attr_getlong(bar, S("enablehscroll")), 0);
    EXPECT_EQ(object_attr_getlong(bar, S("enablevscroll")), 0);
    long ac = 0;
    t_atom *av = nullptr;
    // The file's "bgcolor" is read back from the locked background, the one shown in a patcher
    // that cannot be edited. The third of its four parts is 0.75 in the file.
    ASSERT_EQ(object_attr_getvalueof(bar, S("locked_bgcolor"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 4);
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 2), 0.75);
    sysmem_freeptr(av);
    // Both are reset because the array was just freed; with a null pointer the next call allocates
    // a new one.
    ac = 0;
    av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(bar, S("gridsize"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 2);
    EXPECT_DOUBLE_EQ(atom_getfloat(av), 8.0);
    sysmem_freeptr(av);
}

TEST_F(barextension_test, a_missing_or_unreadable_file_leaves_the_patcher_as_it_was)
{
    t_object *bar = keep(barextension_makepatcher(nullptr, nullptr));
    // Sets up a state that a failed load could spoil: two boxes, presentation on and scrolling on.
    // The loads below pass 0 as the last argument, so a setting applied too early would show.
    barextension_load(bar, S("barpresenting.zovpat"), 0, nullptr, 1);
    const struct {
        const char *name;
        std::vector<std::string> errors;
    } cases[] = {
        {"nosuchbar.zovpat", {"can't find nosuchbar.zovpat"}},
        {"", {"can't find "}},
        {"barbroken.zovpat", {}},
    };
    for (const auto &c : cases) {
        // A new capture for each case, so that errors of one file are not counted for the next.
        zov_test::console_capture console;
        g_log.clear();
        barextension_load(bar, S(c.name), 0, nullptr, 0);
        std::vector<std::string> errors;
        for (const auto &row : console.rows())
            if (row.kind == 1)
                errors.push_back(row.text);
        // For the unreadable file no message is fixed here; only the unchanged patcher is checked.
        if (!c.errors.empty()) {
            EXPECT_EQ(errors, c.errors) << c.name;
        }
        EXPECT_EQ(box_count(bar), 2) << c.name;
        EXPECT_EQ(jpatcher_get_presentation(bar), 1) << c.name;
        EXPECT_EQ(object_attr_getlong(bar, S("enablehscroll")), 1) << c.name;
        EXPECT_TRUE(g_log.empty()) << c.name;
    }
}

TEST_F(barextension_test, attribute_name_lists_copy_symbols_and_read_back)
{
    long count = 7;
    // Deliberately not a valid list, and the count is wrong too: the init must overwrite both
    // without reading or freeing what it finds.
    t_symbol **list = reinterpret_cast<t_symbol **>(&count);
    barextension_initattrs(&count, &list);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
    t_atom given[4];
    atom_setsym(given, S("bgcolor"));
    atom_setlong(given + 1, 3); // not a name: skipped
    atom_setsym(given + 2, S("gridsize"));
    atom_setsym(given + 3, S("title"));
    // Four atoms go in and three names come out. The number is skipped without leaving a gap, so
    // "title" moves from the fourth place to index 2.
    barextension_setattrs(4, given, &count, &list);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list[2], S("title"));
    // Set again: the old names are replaced.
    barextension_setattrs(1, given + 2, &count, &list);
    ASSERT_EQ(count, 1);
    long ac = 0;
    t_atom *av = nullptr;
    // Allocates the atoms for the caller, who frees them below.
    barextension_getattrs(count, list, &ac, &av);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getsym(av), S("gridsize"));
    sysmem_freeptr(av);
    // Setting no names clears the list, leaving count and pointer as after the init.
    barextension_setattrs(0, nullptr, &count, &list);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
    // av still holds the freed address from above, so the call has to store null itself when the
    // list is empty.
    barextension_getattrs(count, list, &ac, &av);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, nullptr);
    // Freeing an empty list has to work, as an object may go without ever having been given names.
    barextension_freeattrs(count, list);
}
