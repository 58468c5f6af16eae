// The application object's menu commands: every name the menu hook adds,
// the Window-menu notification, the panels, the snap-to-grid switch and the
// graphics-engine settings.
#include "app/interface/app_commands.h"
#include "app/interface/jmenu_records.h"
#include "app/object/zov_object.h"

#include "core/object/messages/eventcontext.h"
#include "core/sched/timing/sched_poll.h"
#include "patcher/record/jpatcher_views.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/menu_fakes.h"
#include "support/message_receiver.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/external.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using zov_test::L;
using zov_test::name_binding;
using zov_test::S;

namespace {

// What the new-patcher service saw: the event context current when called.
bool s_newdefault_called = false;
// Compared but never dereferenced: the record belongs to whoever opened it and may be gone by the
// time a test looks.
t_eventcontext *s_newdefault_context = nullptr;

// A single inspector that records what it is made on and told.
struct inspector {
    // The object header comes first, so a pointer to the struct also serves as a t_object pointer.
    t_object ob;
};
// One log for making, tab and row, so a test checks their order as well as their content.
std::vector<std::string> s_inspected;

// Logs the class of the target rather than its address: a call on the application object gives
// "made zov", a null target "made none".
void *inspector_new(t_object *target)
{
    auto *x = static_cast<inspector *>(object_alloc(class_findbyname(_sym_nobox, gensym("singleinspector"))));
    s_inspected.push_back(std::string("made ") + (target ? object_classname(target)->s_name : "none"));
    return x;
}

void inspector_tab(inspector *, t_symbol *tab)
{
    s_inspected.push_back(std::string("tab ") + tab->s_name);
}

// Registered as ATOM_PRIVATE, so the row arrives as a plain C string, whereas the tab above is a
// typed symbol.
void inspector_selectrow(inspector *, const char *row)
{
    s_inspected.push_back(std::string("selectrow ") + row);
}

// A clipboard and a text editor that record what they are asked.
std::vector<std::string> s_documents;

void *clipboard_new()
{
    s_documents.push_back("clipboard made");
    return object_alloc(class_findbyname(_sym_nobox, gensym("clipboard")));
}

void clipboard_newfrom(t_object *)
{
    s_documents.push_back("newfrom");
}

// Logging the release lets the test see that the command does not keep the clipboard it made.
void clipboard_free(t_object *)
{
    s_documents.push_back("clipboard freed");
}

struct editor {
    t_object ob;
    // Written through the "title" attribute, which is registered with this field's offset; moving
    // the field is fine as long as offsetof names it.
    t_symbol *title;
};

void *editor_new(t_object *)
{
    auto *x = static_cast<editor *>(object_alloc(class_findbyname(_sym_nobox, gensym("jed"))));
    // A valid symbol from the start, because editor_openwindow reads s_name without a null check.
    x->title = _sym_nothing;
    return x;
}

void editor_openwindow(editor *x)
{
    // Records the title as it stands at this moment, so a title set after the window opens would
    // be missed and the prefix check would fail.
    s_documents.push_back(std::string("openwindow ") + x->title->s_name);
}

// Never reset, and more than one test sends closeall, so a test must compare against the value it
// read beforehand.
long s_closeall_calls = 0;

long jwind_closeall_stand_in(void *)
{
    ++s_closeall_calls;
    return 0;
}

class app_commands_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        m_obj_init();
        jmenu_init();
        zov_test::jwind_stand_in_register();
        t_class *jwind = class_findbyname(_sym_nobox, gensym("jwind"));
        class_addmethod(jwind, fn_cast<method>(jwind_closeall_stand_in), "closeall", ATOM_PRIVATE, 0);
        t_class *c = class_new("singleinspector", fn_cast<method>(inspector_new), nullptr, sizeof(inspector), nullptr,
                               ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(inspector_tab), "tab", ATOM_SYMBOL, 0);
        class_addmethod(c, fn_cast<method>(inspector_selectrow), "selectrow", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, c);

        // The empty argument list matches clipboard_new, which takes no parameters.
        t_class *clip = class_new("clipboard", fn_cast<method>(clipboard_new), fn_cast<method>(clipboard_free),
                                  sizeof(t_object), nullptr, 0, 0);
        class_addmethod(clip, fn_cast<method>(clipboard_newfrom), "newfrom", 0);
        class_register(_sym_nobox, clip);
        t_class *jed = class_new("jed", fn_cast<method>(editor_new), nullptr, sizeof(editor), nullptr, ATOM_PRIVATE, 0);
        // No getter or setter is given, so setting the title stores the symbol straight into the
        // struct.
        class_addattr(jed, attr_offset_new("title", _sym_symbol, 0, nullptr, nullptr, offsetof(editor, title)));
        class_addmethod(jed, fn_cast<method>(editor_openwindow), "openwindow", 0);
        class_register(_sym_nobox, jed);
    }
    void SetUp() override
    {
        // s_documents is not cleared here; the test that uses it clears it before each step.
        zov_test::g_received.clear();
        s_inspected.clear();
    }
    // The list holds plain pointers to objects that the tests free themselves, so it must be
    // emptied before the next test can walk it.
    void TearDown() override { zov_test::open_window_owners().clear(); }

    static t_object *app() { return zov_instance(); }

    // Takes the arguments by value because the dispatcher wants a pointer to atoms that are not
    // const. The result is dropped; tests look at side effects instead.
    static void send(const char *selector, std::vector<t_atom> args = {})
    {
        object_method_typed(app(), gensym(selector), static_cast<long>(args.size()), args.data(), nullptr);
    }

    static t_jcommand *command(const char *message)
    {
        // The message doubles as the command's name and its label, so jcommand_lookup finds the
        // command under the same text.
        return jcommand_new(gensym(message), gensym(message), gensym("zov"), nullptr, gensym(""), nullptr, nullptr,
                            nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    }

    static std::vector<std::string> enumvals(const char *attr)
    {
        long ac = 0;
        t_atom *av = nullptr;
        std::vector<std::string> out;
        // A failed read returns an empty list, which a caller cannot tell from an attribute
        // without names.
        if (object_attr_attr_getvalueof(app(), gensym(attr), gensym("enumvals"), &ac, &av))
            return out;
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getsym(av + i)->s_name);
        // The atom array belongs to the caller; the names were already copied into strings, so
        // nothing points into it any more.
        sysmem_freeptr(av);
        return out;
    }
};

// Looks the methods up without calling them, so commands that would open a window or a web page
// can be listed too.
TEST_F(app_commands_test, every_menu_command_is_understood_and_only_the_engine_installers_are_marked)
{
    const char *names[] = {
        "updatemenu", "refreshmenu", "dbupdated", "newpatcher", "newjpatcher", "newproj", "newtable",
        "newtimeline", "template", "templatebyname", "runtime_newtext", "newtext", "about", "newfromclipboard",
        "open", "openastext", "jopen", "openrecent", "recentbyname", "openrecentproject", "openrecenthelpfile",
        "recentprojectbyname", "midisetup", "install", "optionsdirty", "savesingletonspref", "relaunchzov",
        "showtour", "hidesubs", "zovwindow", "magnifier", "window", "subwindow", "subwindow2", "closeall",
        "cascade", "tilehorizontally", "tilevertically", "minimizeall", "restoreall", "bringalltofront",
        "moveallwindowstomaindisplay", "snaptogrid", "preferences", "debugpanel", "editcolors", "filepreferences",
        "defaults", "installvideoengine", "installglengine", "gfxengine", "getgfxengine", "glengine",
        "getglengine", "defaultglcontext", "stopscheduler", "resume", "traceenable", "tracedisable", "tracestep",
        "tracecontinue", "traceabort", "tracepause", "traceautostep", "disablealldebugging", "reference",
        "documentation", "docintro", "docnew", "doctesting", "docdova", "shortcuts", "keycommands", "zovindex",
        "sonraindex", "vdrindex", "supportpage", "learnpage", "showwelcomescreen", "checkforupdates",
        "startuptour", "forcestartuptour", "openhelp", "showdoc", "opendoc", "openweb", "showunibrowser",
        "openunibrowser", "showlastrefpage", "showlastuserguidepage", "showuserguide", "editor", "extra",
        "extrapackage", "extrabyname", "example", "examplebyname", "listrecent", "listrecentprojects",
        "listrecenthelpfiles", "listtemplates", "listcolors", "listfonts", "listeditors", "listwindows",
        "listextras", "listextras_packages", "listexamples", "listclippings_box", "listclippings_dsp.tarn",
        "listclippings_vdr.tarn", "listclippings_pexo", "updatecommand", "definecommand", "lookupcommand",
        "definecommandinstructions", "lookupcommandinstructions", "showclue"};
    for (const char *name : names)
        EXPECT_NE(class_getmethod_object(zov_class(), gensym(name)), nullptr) << name;

    // -1: no mark at all.
    const struct {
        const char *name;
        long mark;
    } marks[] = {
        {"installvideoengine", 1}, {"installglengine", 1}, {"glengine", 1}, {"getglengine", 1},
        {"gfxengine", -1},         {"newpatcher", -1},     {"traceenable", -1}, {"showdoc", -1},
        {"listcolors", -1},        {"definecommand", -1},  {"updatemenu", -1}, {"preferences", -1},
    };
    for (const auto &m : marks) {
        t_object *mo = class_getmethod_object(zov_class(), gensym(m.name));
        ASSERT_NE(mo, nullptr) << m.name;
        // For -1 the attribute itself must be absent: a mark that exists with the value 0 would
        // fail as well.
        if (m.mark < 0)
            EXPECT_EQ(object_attr_get(mo, gensym("undocumented")), nullptr) << m.name;
        else
            EXPECT_EQ(object_attr_getlong(mo, gensym("undocumented")), m.mark) << m.name;
    }
}

// The command gets the item's cmdid but reports its nativeindex, so the test covers the
// translation from one to the other.
TEST_F(app_commands_test, window_commands_tell_the_menu_bar_which_item_was_used)
{
    zov_test::menu_target *menubar = zov_test::menu_target_new();
    // The commands find the menu bar by this name, which here leads to an object that records its
    // messages.
    name_binding bar("menubar", menubar);
    command("ac_windowitem");
    t_jmenu *m = jmenu_new(gensym("ac_windowmenu"), gensym("W"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           0, 0, 0, nullptr);
    t_jmenuitem *item = jmenu_add(m, jcommand_lookup(gensym("ac_windowitem")));
    ASSERT_NE(item, nullptr);
    const std::string used = "windowmenuindex " + std::to_string(item->nativeindex);
    const t_atom id = L(item->cmdid);

    // Without an argument, with a symbol, or with a number that belongs to no item, nothing is
    // told. The cascade row shows that even a valid id is not reported by every window command.
    const struct {
        const char *message;
        std::vector<t_atom> args;
        std::vector<std::string> told;
    } rows[] = {
        {"hidesubs", {id}, {used}},
        {"hidesubs", {}, {}},
        {"hidesubs", {S("ac_notanid")}, {}},
        {"hidesubs", {L(987654321)}, {}},
        {"zovwindow", {id}, {used}},
        {"showclue", {id}, {used}},
        {"closeall", {id}, {used}},
        {"minimizeall", {id}, {used}},
        {"bringalltofront", {id}, {used}},
        {"bringalltofront", {}, {}},
        {"cascade", {id}, {}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.message);
        // Emptied for each row, since several rows expect the same text and a leftover would hide
        // a missing message.
        menubar->received->clear();
        send(r.message, r.args);
        EXPECT_EQ(*menubar->received, r.told);
    }
    object_free(m);
    object_free(menubar);
}

// Checks both halves of the hand-over: nothing happens on the calling thread, and the work is done
// once the main thread serves its queue.
TEST_F(app_commands_test, the_console_command_of_another_thread_runs_on_the_main_thread)
{
    zov_test::menu_target *menubar = zov_test::menu_target_new();
    name_binding bar("menubar", menubar);
    command("ac_consoleitem");
    t_jmenu *m = jmenu_new(gensym("ac_consolemenu"), gensym("W"), nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, 0, 0, 0, nullptr);
    t_jmenuitem *item = jmenu_add(m, jcommand_lookup(gensym("ac_consoleitem")));
    ASSERT_NE(item, nullptr);
    const t_atom_long id = item->cmdid;

    // The join guarantees that the send has returned, so the empty log on the next line means the
    // command was put off, not that it was still running.
    std::thread([id] { send("zovwindow", {L(id)}); }).join();
    EXPECT_TRUE(menubar->received->empty());
    // The wait is bounded so that a lost message ends in a failed comparison after 20 seconds and
    // not in a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // No event loop runs in the test, so it empties the scheduler's queue itself until the message
    // arrives.
    while (menubar->received->empty() && std::chrono::steady_clock::now() < deadline)
        sched_dequeue();
    EXPECT_EQ(*menubar->received, std::vector<std::string>{"windowmenuindex " + std::to_string(item->nativeindex)});
    object_free(m);
    object_free(menubar);
}

TEST_F(app_commands_test, closeall_asks_the_window_class_and_bringalltofront_raises_every_window)
{
    zov_test::menu_window *wa = zov_test::menu_window_new(nullptr);
    zov_test::menu_window *wb = zov_test::menu_window_new(nullptr);
    zov_test::window_owner *a = zov_test::window_owner_new("a", &wa->ob);
    zov_test::window_owner *b = zov_test::window_owner_new("b", &wb->ob);
    // An owner with a null window sits in the list as well: bringalltofront has to pass over it
    // and still raise the others.
    zov_test::window_owner *windowless = zov_test::window_owner_new("c", nullptr);
    zov_test::open_window_owners() = {&a->ob, &b->ob, &windowless->ob};

    // Earlier tests may have sent closeall already, so just the difference of one is checked.
    const long before = s_closeall_calls;
    send("closeall");
    EXPECT_EQ(s_closeall_calls, before + 1);

    send("bringalltofront");
    // One entry exactly: each window is raised once, and the closeall sent before left no message
    // on it.
    EXPECT_EQ(*wa->received, std::vector<std::string>{"bringtofront"});
    EXPECT_EQ(*wb->received, std::vector<std::string>{"bringtofront"});
    // The owners hold pointers to the windows, so they are freed first.
    for (auto *o : {a, b, windowless})
        object_free(o);
    object_free(wa);
    object_free(wb);
}

// The first argument picks the tab and the second the row, and each is passed on only when given.
// The savesingletonspref row is a shortcut that supplies both itself, and defaults opens the
// inspector on another object.
TEST_F(app_commands_test, preferences_open_the_inspector_at_the_tab_and_row)
{
    const struct {
        const char *message;
        std::vector<t_atom> args;
        std::vector<std::string> inspected;
    } rows[] = {
        {"preferences", {}, {"made zov"}},
        {"preferences", {S("Audio")}, {"made zov", "tab Audio"}},
        {"preferences", {S("Audio"), S("overdrive")}, {"made zov", "tab Audio", "selectrow overdrive"}},
        {"savesingletonspref", {}, {"made zov", "tab Files and Folders", "selectrow savesingletons"}},
        {"defaults", {}, {"made defaults"}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.message);
        s_inspected.clear();
        send(r.message, r.args);
        // Compares the whole log, so selecting the row before the tab, or making a second
        // inspector, would fail.
        EXPECT_EQ(s_inspected, r.inspected);
    }
}

TEST_F(app_commands_test, the_debug_panel_makes_its_object_once)
{
    // Holds for the first debugpanel in the process; the object stays bound to the name after this
    // test, so no earlier test may send it.
    ASSERT_EQ(gensym("zovdebug")->s_thing, nullptr);
    send("debugpanel");
    auto *debug = static_cast<t_object *>(gensym("zovdebug")->s_thing);
    ASSERT_NE(debug, nullptr);
    EXPECT_NE(object_attr_get(debug, gensym("enabledebug")), nullptr);
    send("debugpanel");
    // The same pointer after the second send shows that the object is reused.
    EXPECT_EQ(gensym("zovdebug")->s_thing, debug);
    // The inspector, unlike the object it shows, is made anew for each command, hence two entries.
    EXPECT_EQ(s_inspected, (std::vector<std::string>{"made zovdebug", "made zovdebug"}));
}

TEST_F(app_commands_test, snaptogrid_changes_only_on_a_new_value)
{
    command("snaptogrid");
    // The name is bound to the address of a plain integer and not to an object, hence the cast; it
    // must not be sent messages.
    auto *flag = reinterpret_cast<t_atom_long *>(gensym("g_zov_snaptogrid")->s_thing);
    send("snaptogrid", {L(1)});
    // Fetched again after the send, so the test does not rely on the name having been bound before
    // the command first ran.
    flag = reinterpret_cast<t_atom_long *>(gensym("g_zov_snaptogrid")->s_thing);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(*flag, 1);
    t_atom_long state = -1;
    jmenu_command_getstate(gensym("snaptogrid"), &state);
    EXPECT_EQ(state, 1);

    // The same value again touches nothing, not even the check mark.
    jmenu_command_setstate(gensym("snaptogrid"), 5);
    send("snaptogrid", {L(1)});
    jmenu_command_getstate(gensym("snaptogrid"), &state);
    // The 5 is a marker that the command itself would not write: had it set the state again for
    // the repeated 1, this would read 1.
    EXPECT_EQ(state, 5);
    send("snaptogrid", {L(0)});
    // Read through the pointer fetched earlier, so the switch must change in place and not be
    // bound to new storage.
    EXPECT_EQ(*flag, 0);
    jmenu_command_getstate(gensym("snaptogrid"), &state);
    EXPECT_EQ(state, 0);
}

// The commands do not store names blindly: glengine writes the same attribute as gfxengine but
// turns "gl3" into "glcore", while "gl2" goes through unchanged.
TEST_F(app_commands_test, engine_settings_go_through_their_attributes)
{
    const struct {
        const char *message;
        const char *value;
        const char *attr;
        const char *expected;
    } rows[] = {
        {"gfxengine", "gl2", "gfxengine", "gl2"},
        {"glengine", "gl3", "gfxengine", "glcore"},
        {"glengine", "gl2", "gfxengine", "gl2"},
        {"defaultglcontext", "ac_context", "defaultglcontext", "ac_context"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.message) + " " + r.value);
        send(r.message, {S(r.value)});
        EXPECT_STREQ(object_attr_getsym(app(), gensym(r.attr))->s_name, r.expected);
    }

    zov_test::named_receiver receiver("ac_engine_reply");
    send("gfxengine", {S("glcore")});
    send("getgfxengine", {S("ac_engine_reply")});
    // Nothing is bound to this name, so the request must pass quietly; the single reply expected
    // below comes from the line before.
    send("getgfxengine", {S("ac_nobody")});
    EXPECT_EQ(zov_test::g_received, std::vector<std::string>{"ac_engine_reply glcore"});
}

TEST_F(app_commands_test, installing_an_engine_adds_its_name_once_and_only_for_this_platform)
{
    // The list is read and not written out, because the built-in names are not this test's concern
    // and installed ones last for the whole process.
    std::vector<std::string> expected = enumvals("gfxengine");
    send("installglengine", {S("ac_metal")});
    expected.push_back("ac_metal");
    EXPECT_EQ(enumvals("gfxengine"), expected);

    // Four ways to be ignored: a name already in the list, a platform that does not match, no
    // argument at all, and a number in place of a name.
    const std::vector<std::vector<t_atom>> ignored = {
        {S("ac_metal")}, {S("ac_vulkan"), S("win")}, {}, {L(3)}};
    for (const auto &args : ignored) {
        send("installglengine", args);
        EXPECT_EQ(enumvals("gfxengine"), expected);
    }
    // The same name that was refused for "win" is accepted here, which shows that the refusal left
    // no trace of it.
    send("installglengine", {S("ac_vulkan"), S("mac")});
    expected.push_back("ac_vulkan");
    EXPECT_EQ(enumvals("gfxengine"), expected);

    // The video list keeps at most 32 names: the first 31 and the newest.
    std::vector<std::string> video = enumvals("videoengine");
    // With two names to begin with, ac_video0 to ac_video28 fill places 3 to 31 and ac_video29
    // takes the 32nd. From then on each new name replaces the last one, so the list ends in
    // ac_video39.
    for (int i = 0; i < 40; ++i) {
        const std::string name = "ac_video" + std::to_string(i);
        send("installvideoengine", {S(name.c_str())});
        // The expected list follows the same rule: cut to 31 before adding, so that the size never
        // passes 32.
        if (video.size() > 31)
            video.resize(31);
        video.push_back(name);
    }
    EXPECT_EQ(enumvals("videoengine"), video);
    EXPECT_EQ(video.size(), 32u);
}

TEST_F(app_commands_test, a_new_patcher_is_made_with_no_event_context_current)
{
    t_eventcontext rec;
    // Makes the record on this test's stack the current one, so that the command has something to
    // set aside.
    eventcontext_open(&rec, 3, nullptr);
    s_newdefault_called = false;
    send("newjpatcher");
    // Needed beside the next check, since the recorded context would also be null if the service
    // had never been called.
    EXPECT_TRUE(s_newdefault_called);
    EXPECT_EQ(s_newdefault_context, nullptr);
    // The command must put the context back after the call, or later code would run without the
    // one its caller opened.
    EXPECT_EQ(t_eventcontext_current, &rec);
    // Closed before the record leaves the stack, so that the current context does not point at
    // dead memory.
    eventcontext_close(&rec);
}

TEST_F(app_commands_test, documents_from_the_clipboard_and_new_text_windows)
{
    s_documents.clear();
    send("newfromclipboard");
    // The clipboard lives for one command: it is made, told to open its content, and freed again.
    EXPECT_EQ(s_documents, (std::vector<std::string>{"clipboard made", "newfrom", "clipboard freed"}));

    s_documents.clear();
    send("newtext");
    send("runtime_newtext");
    ASSERT_EQ(s_documents.size(), 2u);
    // The prefix is asked for at run time, so the test does not depend on its wording.
    const std::string prefix = std::string("openwindow ") + jwind_getuntitledprefix()->s_name;
    for (const std::string &opened : s_documents)
        EXPECT_EQ(opened.compare(0, prefix.size(), prefix), 0) << opened;
    // Both commands draw on the same untitled names, yet two windows must not end up with the same
    // title.
    EXPECT_NE(s_documents[0], s_documents[1]);
}

TEST_F(app_commands_test, old_and_empty_commands_post_only_their_own_texts)
{
    zov_test::console_capture console;
    // These run first, so a text posted by one of them would raise the row count checked below.
    for (const char *name : {"newpatcher", "newtimeline", "install", "optionsdirty", "restoreall", "tilevertically",
                             "template", "magnifier", "midisetup", "about", "tracestep", "docnew"})
        send(name);
    send("newtable");
    const auto rows = console.rows();
    // Stops before rows[0] is read if nothing was posted.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, 3);
    EXPECT_EQ(rows[0].text, "zov_newtable: no longer supported");
}

TEST_F(app_commands_test, the_about_window_is_one_instance_of_its_class)
{
    t_object *about = sysabout_show(nullptr);
    ASSERT_NE(about, nullptr);
    // A second call must hand back the existing window, so a caller may not assume that it owns a
    // fresh one.
    EXPECT_EQ(sysabout_show(nullptr), about);
    // Comparing pointers is enough, because gensym returns the same symbol for the same text.
    EXPECT_EQ(object_classname(about), gensym("sysabout"));
    for (const char *name : {"notify", "updatecommand", "linkaction"})
        EXPECT_NE(zgetfn(about, gensym(name)), nullptr) << name;
}

TEST_F(app_commands_test, symbol_preferences_are_read_and_set_by_name)
{
    // Written through the helper and then read both through its partner and directly as an
    // attribute, which shows that the preference has no storage of its own beside the application
    // object's.
    preferences_setsym("defaultglcontext", gensym("ac_pref"));
    EXPECT_EQ(preferences_getsym("defaultglcontext"), gensym("ac_pref"));
    EXPECT_EQ(object_attr_getsym(app(), gensym("defaultglcontext")), gensym("ac_pref"));
}

}

// Takes the place of the new-patcher service at link time, hence the C linkage outside the unnamed
// namespace. Without a patcher to give back, it returns null.
extern "C" void *jpatcher_newdefault(void)
{
    s_newdefault_called = true;
    // Must be noted during the call: once the command returns, the former context is current
    // again.
    s_newdefault_context = t_eventcontext_current;
    return nullptr;
}
