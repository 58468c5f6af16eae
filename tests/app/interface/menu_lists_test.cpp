// The menus the application object fills, the openers of their items and
// its answers to "updatecommand".
#include "app/interface/menu_lists.h"
#include "app/interface/jmenu_records.h"
#include "app/object/zov_object.h"
#include "app/shell/sched_notify.h"

#include "core/object/messages/eventcontext.h"
#include "core/object/messages/message_debug.h"
#include "core/sched/timing/sched_poll.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/menu_fakes.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "support/temp_home.h"
#include "ui/menu/jm_menu.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using zov_test::L;
using zov_test::S;

namespace {

// Reads the texts from the native menu rather than from the records. Native indexes run from 1 up
// to and including the count.
std::vector<std::string> texts(t_jmenu *m)
{
    std::vector<std::string> out;
    for (long i = 1; i <= jm_itemcount(m->native); ++i) {
        jm_itemstate st;
        jm_getitemstate(m->native, i, &st);
        out.push_back(st.text);
    }
    return out;
}

// A window that answers "reference_enable" with its stored answer.
struct ref_window {
    t_object ob;
    long answer;
};

// Methods return a pointer-sized value, so the number is widened to t_atom_long before it is cast
// to a pointer.
void *ref_window_enable(ref_window *x, t_symbol *)
{
    return reinterpret_cast<void *>(static_cast<t_atom_long>(x->answer));
}

// The class is made once and shared by later calls; the answer is set per object, so one window
// can refuse while another agrees.
ref_window *ref_window_new(long answer)
{
    static t_class *c = [] {
        t_class *made = class_new("ml_refwindow", nullptr, nullptr, sizeof(ref_window), nullptr, 0, 0);
        class_addmethod(made, fn_cast<method>(ref_window_enable), "reference_enable", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, made);
        return made;
    }();
    auto *x = static_cast<ref_window *>(object_alloc(c));
    x->answer = answer;
    return x;
}

// Runs against the one application object of the process, so whatever a test changes on it has to
// be put back.
class menu_lists_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        m_obj_init();
        jmenu_init();
        zov_test::jwind_stand_in_register();
    }
    void TearDown() override
    {
        // The open-window list and the activewindow attribute outlive a test and hold pointers to
        // its objects, which the tests free themselves. Both are emptied so the next test does not
        // follow them.
        zov_test::open_window_owners().clear();
        object_attr_setobj(app(), gensym("activewindow"), nullptr);
    }

    static t_object *app() { return zov_instance(); }

    static void send(const char *selector, std::vector<t_atom> args = {})
    {
        object_method_typed(app(), gensym(selector), static_cast<long>(args.size()), args.data(), nullptr);
    }

    // Aims the command at the application object. With an enummsg, the same object is also the one
    // asked to fill in the items, so a menu showing the command receives the filled list instead
    // of a single item.
    static t_jcommand *command(const char *message, const char *enummsg = nullptr)
    {
        return jcommand_new(gensym(message), gensym(message), gensym("zov"), enummsg ? gensym("zov") : nullptr,
                            gensym(enummsg ? enummsg : ""), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    }

    static t_jmenu *menu(const char *id, const char *command)
    {
        t_atom item = S(command);
        return jmenu_new(gensym(id), gensym(id), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 1,
                         &item);
    }

    // Returns the application's opinion on a command: 0 for disabled, a positive number for
    // enabled, and -1 when it has none.
    static long ask(const char *message) { return jcommand_askupdate(app(), gensym(message)); }

    static t_atom_long state_of(const char *message)
    {
        // -99 serves as a value no test stores, so a state that was not written would be noticed.
        t_atom_long state = -99;
        jmenu_command_getstate(gensym(message), &state);
        return state;
    }
};

TEST_F(menu_lists_test, the_colour_menu_has_seventeen_empty_swatches)
{
    command("ml_colors", "listcolors");
    t_jmenu *m = menu("ml_colormenu", "ml_colors");
    EXPECT_EQ(texts(m), std::vector<std::string>(17, ""));
    object_free(m);
}

TEST_F(menu_lists_test, fixed_and_scheduler_answers)
{
    // Lists the expected answer while the scheduler runs and while it is stopped. Stop and resume
    // mirror each other, 1 and 0 against 0 and 1; the other rows do not depend on the scheduler.
    const struct {
        const char *command;
        long running;
        long stopped;
    } rows[] = {
        {"stopscheduler", 1, 0}, {"resume", 0, 1},        {"documentation", 1, 1}, {"newproj", 1, 1},
        {"reference", 1, 1},     {"removeallwiretaps", 0, 0}, {"tracestep", 0, 0}, {"tracecontinue", 0, 0},
        {"traceabort", 0, 0},    {"tracepause", 0, 0},    {"disablealldebugging", 0, 0},
        {"zovwindow", 1, 1},     {"ml_nosuchcommand", -1, -1},
    };
    for (const auto &r : rows)
        EXPECT_EQ(ask(r.command), r.running) << r.command;
    sched_stop();
    for (const auto &r : rows)
        EXPECT_EQ(ask(r.command), r.stopped) << r.command << " stopped";
    // The scheduler has to run again before the next check, because a stopped one would make
    // stopscheduler answer 0 for the wrong reason.
    sched_restart();

    // With stopping disabled the stop command is off while the scheduler runs.
    g_zov_disable_schedstop = 1;
    EXPECT_EQ(ask("stopscheduler"), 0);
    // The flag is global, so it is put back to 0 here, and the last check shows that the command
    // comes back with it.
    g_zov_disable_schedstop = 0;
    EXPECT_EQ(ask("stopscheduler"), 1);
}

TEST_F(menu_lists_test, tracing_answers_follow_the_trace_count)
{
    send("traceenable", {L(1)});
    EXPECT_EQ(ask("disablealldebugging"), 1);
    EXPECT_EQ(ask("tracepause"), 1);
    // Enabling is counted, not switched: a second enable raises the answer to 2, and it takes two
    // disables to get back to 0.
    send("traceenable", {L(1)});
    EXPECT_EQ(ask("disablealldebugging"), 2);
    send("traceenable", {L(0)});
    send("traceenable", {L(0)});
    EXPECT_EQ(ask("disablealldebugging"), 0);
    EXPECT_EQ(ask("tracepause"), 0);
}

TEST_F(menu_lists_test, the_reference_command_asks_the_active_window)
{
    ref_window *off = ref_window_new(0);
    ref_window *on = ref_window_new(1);
    // The question is passed on to the window held in this attribute, which answers through its
    // reference_enable method.
    object_attr_setobj(app(), gensym("activewindow"), &off->ob);
    EXPECT_EQ(ask("reference"), 0);
    EXPECT_EQ(zov_reference_enable(gensym("reference")), 0);
    object_attr_setobj(app(), gensym("activewindow"), &on->ob);
    EXPECT_EQ(ask("reference"), 1);
    // Clearing the attribute before the windows are freed avoids a dangling pointer. It also sets
    // up the last case: without an active window the command is enabled.
    object_attr_setobj(app(), gensym("activewindow"), nullptr);
    EXPECT_EQ(ask("reference"), 1);
    object_free(off);
    object_free(on);
}

TEST_F(menu_lists_test, a_command_named_like_an_integer_attribute_takes_its_check_mark)
{
    command("eventinterval");
    command("gfxengine");
    object_attr_setlong(app(), gensym("eventinterval"), 7);
    // Preset to 3 so that a wrongly written check mark would show. gfxengine holds a symbol, and
    // its command must keep this value.
    jmenu_command_setstate(gensym("gfxengine"), 3);
    // Asking is what copies the attribute to the check mark. The answer itself stays -1, because
    // the attribute says nothing about whether the command is enabled.
    EXPECT_EQ(ask("eventinterval"), -1);
    EXPECT_EQ(state_of("eventinterval"), 7);
    // A symbol attribute leaves the mark alone.
    EXPECT_EQ(ask("gfxengine"), -1);
    EXPECT_EQ(state_of("gfxengine"), 3);
}

TEST_F(menu_lists_test, the_window_submenu_is_rebuilt_when_asked_and_the_later_rows_still_apply)
{
    zov_test::window_owner *a = zov_test::window_owner_new("a", nullptr);
    zov_test::window_owner *b = zov_test::window_owner_new("b", nullptr);
    zov_test::open_window_owners() = {&a->ob};
    command("subwindow", "listwindows");
    t_jmenu *m = menu("ml_subwindows", "subwindow");
    // The menu was filled while one window was open. Changing the list below does not touch it
    // until the command is asked about.
    EXPECT_EQ(texts(m), std::vector<std::string>{"a"});
    zov_test::open_window_owners() = {&a->ob, &b->ob};
    // The rebuild is a side effect of the question, and the answer is still -1. The menu built
    // earlier is refilled in place, so m can be read again without being recreated.
    EXPECT_EQ(ask("subwindow"), -1);
    EXPECT_EQ(texts(m), (std::vector<std::string>{"a", "b"}));
    object_free(m);
    object_free(a);
    object_free(b);
}

TEST_F(menu_lists_test, the_editor_opener_posts_the_item_id_in_hex)
{
    zov_test::console_capture console;
    // 42 is 2a in hexadecimal. The two calls that follow lack an id or give a symbol in its place;
    // they must post nothing, which the one-line comparison covers.
    send("editor", {S("Some Editor..."), L(42)});
    send("editor", {S("Some Editor...")});
    send("editor", {S("Some Editor..."), S("notanid")});
    EXPECT_EQ(console.texts(), std::vector<std::string>{"prefeditors_fromcmd cmd 2a"});
}

// Gives each test its own home folder with one file per way of deciding a snippet's kind: by
// suffix, by the type inside the file, or by falling back when neither says anything.
class snippet_menus_test : public menu_lists_test {
protected:
    void SetUp() override
    {
        // The temporary home is a member, so it is already in place when this runs; the files must
        // be written before the first menu asks for them.
        const std::string snippets = home / "Documents/Zov 9/snippets";
        zov_test::write_file(snippets + "/a.zovpat", "not even JSON");
        zov_test::write_file(snippets + "/b.zovsnip", R"({"patcher":{"snippetinfo":{"type":"tarnaudio"}}})");
        zov_test::write_file(snippets + "/c.zovsnip", R"({"patcher":{"boxes":[]}})");
        zov_test::write_file(snippets + "/d.pexopat", "{}");
        zov_test::write_file(snippets + "/e.zovsnip", R"({"patcher":{"snippetinfo":{"type":"pexo"}}})");
        zov_test::write_file(snippets + "/f.zovsnip", R"({"patcher":{"snippetinfo":{"type":"tarnvidra"}}})");
        zov_test::write_file(snippets + "/g.txt", "plain");
        // Unreadable: a snippet without a kind.
        zov_test::write_file(snippets + "/h.zovsnip", "{\"patcher\": {");
    }

    // The submenu items the listing made, by submenu title.
    static std::vector<std::string> listed(t_jmenu *m)
    {
        std::vector<std::string> out;
        for (t_jmenuitem *item : *m->items) {
            // Items that are not submenus, or whose submenu has gone, are left out, so an unfilled
            // menu gives an empty list.
            if (item->kind != JMENUITEM_SUBMENU || !item->submenu)
                continue;
            std::string line = item->submenu->label->s_name;
            line += ":";
            // Names only: which suffixes go depends on the registered formats.
            for (const std::string &t : texts(item->submenu))
                line += " " + t.substr(0, t.find('.'));
            out.push_back(line);
        }
        return out;
    }

    zov_test::temp_home home;
};

TEST_F(snippet_menus_test, each_snippet_menu_lists_the_files_of_its_kind)
{
    // The box list collects a by its suffix without parsing it, c because it has no snippetinfo,
    // and h because it cannot be read. b and f go by their types, d by its suffix, e by its type,
    // and g.txt appears nowhere.
    const struct {
        const char *filler;
        std::vector<std::string> listed;
    } rows[] = {
        {"listclippings_box", {"User Snippets: a c h"}},
        {"listclippings_dsp.tarn", {"User Snippets: b"}},
        {"listclippings_vdr.tarn", {"User Snippets: f"}},
        {"listclippings_pexo", {"User Snippets: d e"}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.filler);
        // Command and menu ids are derived from the filler, so the rows do not replace one
        // another's records.
        const std::string name = std::string("ml_paste_") + r.filler;
        command(name.c_str(), r.filler);
        t_jmenu *m = menu(("ml_menu_" + name).c_str(), name.c_str());
        EXPECT_EQ(listed(m), r.listed);
        // Rebuilt, the submenu is reused and lists the files once.
        jmenu_command_invalidate(gensym(name.c_str()), nullptr, nullptr);
        EXPECT_EQ(listed(m), r.listed);
        object_free(m);
    }
}

TEST_F(snippet_menus_test, nothing_is_listed_while_start_up_runs)
{
    t_eventcontext startup;
    // While this context is open the application counts as starting up, and the listing answers
    // with nothing, although the home folder does contain matching snippets.
    eventcontext_open(&startup, 1, nullptr);
    command("ml_paste_startup", "listclippings_box");
    t_jmenu *m = menu("ml_menu_startup", "ml_paste_startup");
    EXPECT_EQ(listed(m), std::vector<std::string>{});
    // The context lives on the stack, so it has to be closed before the function returns.
    eventcontext_close(&startup);
    object_free(m);
}

// The editors and examples folders are looked up once: both exist before
// the first listing of this program.
class folder_menus_test : public menu_lists_test {
protected:
    // Hides the base function of the same name, so the base set-up has to be called explicitly;
    // without it neither the kernel nor the menus would be initialised.
    static void SetUpTestSuite()
    {
        menu_lists_test::SetUpTestSuite();
        // Kept for the whole suite instead of one test, because the folders found by the first
        // listing are remembered and must still exist for the second test.
        s_root = new zov_test::temp_folder;
        for (const char *file : {"preference-editors/Colors.zovpat", "preference-editors/Audio Status.zovpat",
                                 "preference-editors/Fonts.zovpat", "examples/a.zovpat", "examples/sub/b.zovpat"})
            zov_test::write_file(*s_root / file, "{}");
        zov_test::search_path_set(
            {zov_test::disk(*s_root / "preference-editors"), zov_test::disk(*s_root / "examples")});
    }
    static void TearDownTestSuite()
    {
        // The search path is emptied before the folder is deleted, so it does not name folders
        // that are gone.
        zov_test::search_path_set({});
        delete s_root;
        s_root = nullptr;
    }

    // Item names without suffixes (which go depends on the registered
    // formats); a submenu as "name: items".
    static std::vector<std::string> names(t_jmenu *m)
    {
        std::vector<std::string> out;
        for (t_jmenuitem *item : *m->items) {
            jm_itemstate st;
            jm_getitemstate(m->native, item->nativeindex, &st);
            std::string text = st.text;
            // Cuts at the first dot, which also removes a closing "...". "Colors..." becomes
            // "Colors" here and gets its dots back in the next step, so the ellipsis stays visible
            // in the comparison.
            std::string line = text.substr(0, text.find('.'));
            if (text.size() > 3 && text.compare(text.size() - 3, 3, "...") == 0)
                line += "...";
            // Submenus are read by recursion. For the folder sub holding b, the line starts as
            // "sub" and gains ": b", giving "sub: b".
            if (item->kind == JMENUITEM_SUBMENU && item->submenu)
                for (const std::string &sub : names(item->submenu))
                    line += (line.back() == ':' ? " " : ": ") + sub;
            out.push_back(line);
        }
        return out;
    }

    static zov_test::temp_folder *s_root;
};

zov_test::temp_folder *folder_menus_test::s_root = nullptr;

TEST_F(folder_menus_test, the_editors_menu_lists_each_editor_once_without_the_audio_status)
{
    command("ml_editors", "listeditors");
    t_jmenu *m = menu("ml_editorsmenu", "ml_editors");
    EXPECT_EQ(names(m), (std::vector<std::string>{"Colors...", "Fonts..."}));
    // Forces a second fill. The same two names must come back, which shows that the old items were
    // replaced rather than added to.
    jmenu_command_invalidate(gensym("ml_editors"), nullptr, nullptr);
    EXPECT_EQ(names(m), (std::vector<std::string>{"Colors...", "Fonts..."}));
    object_free(m);
}

TEST_F(folder_menus_test, the_examples_menu_lists_files_and_subfolders)
{
    command("ml_examples", "listexamples");
    t_jmenu *m = menu("ml_examplesmenu", "ml_examples");
    std::vector<std::string> listed = names(m);
    // The order in which the folder delivers its entries is not part of what is tested, so both
    // sides are compared sorted.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"a", "sub: b"}));
    object_free(m);
}

}
