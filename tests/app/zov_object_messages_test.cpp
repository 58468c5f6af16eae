/*
 * Sends text-style messages to the application object bound to "zov" and checks what they leave
 * behind: font mappings, search and help paths, shortcuts, box colours, the trace counter and
 * object definitions. Effects are read back through the kernel's own functions, from the captured
 * console or from named receivers that log into a shared list. Much of this state is global to the
 * process, so the fixture resets fonts and search paths around each test, and other tests compare
 * against a starting value or put the old one back.
 */
#include "app/object/zov_object.h"
#include "objects/control/system/shortcuts.h"

#include "core/object/messages/message_debug.h"
#include "core/object/interfaces/xpcoll_interface.h"
#include "core/path/paths/pathcache.h"
#include "patcher/styles/fontmap.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "support/patcher_fixture.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "support/temp_home.h"
#include "zov/attr.h"
#include "zov/boxcolor.h"
#include "zov/dispatch.h"
#include "zov/fontmap.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "ui/newobj/substitute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using zov_test::L;
using zov_test::S;

namespace {

class zov_messages_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Done once for the suite, with the kernel up before the application object is
        // initialised. The state this creates is shared by the tests that follow.
        zov_test::kernel_init_editor();
        m_obj_init();
    }
    void SetUp() override
    {
        // Starts each test with empty font tables, which the exact counts in the fontmap tests
        // depend on.
        fontmap_init();
        zov_test::search_path_set({});
    }
    // Runs before the member home is destroyed, so no folder below it is left in the global search
    // list.
    void TearDown() override { zov_test::search_path_set({}); }

    // Sends a message to the object bound to "zov", as any client would.
    static void send(const char *selector, std::vector<t_atom> args = {})
    {
        // The answer is dropped because the result pointer is null; tests that need it call
        // object_method themselves.
        object_method_typed(gensym("zov")->s_thing, gensym(selector), static_cast<long>(args.size()), args.data(),
                            nullptr);
    }
    static std::string mapping(const char *font)
    {
        // The lookup gives the replacement name and reports through found whether a mapping
        // exists. A font without one comes back under its own name, as in "Monaco (not mapped)".
        long found = -1;
        std::string name = fontmap_getmapping(gensym(font), &found)->s_name;
        return name + (found ? " (mapped)" : " (not mapped)");
    }
    bool searched(const std::string &folder) const
    {
        char name[MAX_PATH_CHARS];
        short id = 0;
        // A nonzero result means the path could not be resolved, and a name left over means it did
        // not end at a folder. In both cases the folder counts as not searched.
        if (path_frompathname(folder.c_str(), &id, name) || name[0])
            return false;
        // Folders are compared by their path id, which avoids differences in how a path is
        // spelled.
        for (t_pathlink *l = path_searchlist; l; l = l->l_next)
            if (l->l_path == id)
                return true;
        return false;
    }

    zov_test::temp_home home;
};

TEST_F(zov_messages_test, fontmap_messages_map_or_only_record_for_saving)
{
    send("fontmap", {S("Geneva"), S("Arial")});
    // The second message names the same font, so it replaces the first entry: the count stays at
    // 1, the replacement becomes Helvetica and the entry is now marked generic.
    send("genericfontmap", {S("Geneva"), S("Helvetica")});
    EXPECT_EQ(mapping("Geneva"), "Helvetica (mapped)");
    ASSERT_EQ(fontmap_count(0), 1);
    t_symbol *font = nullptr, *replacement = nullptr;
    int16_t generic = 0;
    ASSERT_EQ(fontmap_getentry(0, 0, &font, &replacement, &generic), 0);
    EXPECT_EQ(generic, 1);

    // These two selectors fill the second table, index 1, which is kept for saving. Looking up
    // Monaco must therefore still find no mapping.
    send("savefontmap", {S("Monaco"), S("Courier")});
    send("genericsavefontmap", {S("Times"), S("Serif")});
    EXPECT_EQ(mapping("Monaco"), "Monaco (not mapped)");
    ASSERT_EQ(fontmap_count(1), 2);
    // Entries keep the order in which they were sent, so index 1 is Times, the generic one.
    ASSERT_EQ(fontmap_getentry(1, 1, &font, &replacement, &generic), 0);
    EXPECT_EQ(font, gensym("Times"));
    EXPECT_EQ(replacement, gensym("Serif"));
    EXPECT_EQ(generic, 1);
}

TEST_F(zov_messages_test, fontmap_without_two_symbols_is_refused_with_a_console_error)
{
    zov_test::console_capture console;
    // One argument is too few, while two arguments with a number in front are of the wrong type.
    // The console text differs between these cases, and neither may leave an entry.
    send("fontmap", {S("Geneva")});
    send("fontmap", {L(3), S("Arial")});
    EXPECT_EQ(fontmap_count(0), 0);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"missing arguments for message \"fontmap\"",
                                                         "bad arguments for message \"fontmap\""}));
}

TEST_F(zov_messages_test, setsearchpath_adds_the_folder_with_or_without_its_sub_folders)
{
    // Both trees have the same shape, so only the selector can explain why one sub folder is
    // searched and the other is not.
    fs::create_directories(home / "a/sub");
    fs::create_directories(home / "b/sub");
    send("setsearchpath", {L(5), S(zov_test::disk(home / "a").c_str())});
    send("setsearchpath_nonrecursive", {L(6), S(zov_test::disk(home / "b").c_str())});
    EXPECT_TRUE(searched(home / "a"));
    EXPECT_TRUE(searched(home / "a/sub"));
    EXPECT_TRUE(searched(home / "b"));
    EXPECT_FALSE(searched(home / "b/sub"));
}

TEST_F(zov_messages_test, a_single_file_joins_and_leaves_the_search_path)
{
    // The file lies outside the one search folder, so a lookup can succeed only through the
    // message.
    zov_test::write_file(home / "loose/single.txt", "");
    fs::create_directories(home / "search");
    zov_test::search_path_set({home / "search"});
    // Built after the search path is set, so that the cache starts from this folder.
    path_buildcache();
    auto found = [] {
        char name[MAX_PATH_CHARS] = "single.txt";
        short path = 0;
        uint32_t type = 0;
        // The cache is fetched again for each lookup, so a pointer from before a message is never
        // reused.
        auto *cache = static_cast<t_pathcache_fast *>(path_getcache());
        return pathcache_fast_locatefile(cache, name, &path, &type, nullptr, 0) == 0;
    };
    std::string file = zov_test::disk(home / "loose/single.txt");
    send("addfiletosearchpath", {S(file.c_str())});
    EXPECT_TRUE(found());
    send("removefilefromsearchpath", {S(file.c_str())});
    EXPECT_FALSE(found());
}

TEST_F(zov_messages_test, paths_posts_each_search_folder)
{
    fs::create_directories(home / "listed");
    zov_test::search_path_set({home / "listed"});
    zov_test::console_capture console;
    send("paths");
    std::vector<std::string> texts = console.texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const std::string &t) { return t.find("listed") != std::string::npos; }));
}

TEST_F(zov_messages_test, paths_posts_every_list_under_its_heading_and_the_named_startup_folder)
{
    fs::create_directories(home / "listed/zov-startup");
    zov_test::search_path_set({home / "listed", home / "listed/zov-startup"});
    // Collected beforehand in the form in which they are posted, with a leading space, to compare
    // the whole tail of the output later.
    std::vector<std::string> defaults;
    for (t_pathlink *l = path_defaultlist; l; l = l->l_next)
        defaults.push_back(" " + zov_test::pathname_of(l->l_path));
    zov_test::console_capture console;
    send("paths");
    std::vector<std::string> texts = console.texts();
    // Gives the position of a line, or the number of lines when it is missing.
    auto at = [&](const std::string &t) { return std::find(texts.begin(), texts.end(), t) - texts.begin(); };
    auto startup = at("-- startup paths:"), search = at("-- search paths:"), help = at("-- help paths:"),
         action = at("-- action paths:"), current = at("-- current default paths:");
    // Together with the ordering below, this check proves that every heading is present: a missing
    // one would get the position texts.size(), which is not less than that of the heading after
    // it.
    ASSERT_LT(current, static_cast<long>(texts.size()));
    EXPECT_LT(startup, search);
    EXPECT_LT(search, help);
    EXPECT_LT(help, action);
    EXPECT_EQ(action + 1, current) << "no action paths are kept";
    EXPECT_EQ(texts[static_cast<size_t>(startup + 1)], " " + zov_test::disk(home / "listed/zov-startup"));
    EXPECT_LT(at(" " + zov_test::disk(home / "listed")), help);
    // The default paths must be the last thing posted, with no extra line behind them.
    EXPECT_EQ(std::vector<std::string>(texts.begin() + current + 1, texts.end()), defaults);

    zov_test::search_path_set({});
    console.clear();
    send("paths");
    texts = console.texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[1], " <no named path>");
}

TEST_F(zov_messages_test, help_path_messages_fill_the_help_list_and_the_action_path_is_ignored)
{
    fs::create_directories(home / "helpfiles/sub");
    // The capture covers the whole test, so the final check applies to each message sent from here
    // on.
    zov_test::console_capture console;
    send("sethelppath", {S(zov_test::disk(home / "helpfiles").c_str())});
    std::vector<short> help;
    for (t_pathlink *l = path_helplist; l; l = l->l_next)
        help.push_back(l->l_path);
    // Finding the sub folder's id in the list shows that the help path is added with the folders
    // below it.
    short sub = zov_test::folder_id(home / "helpfiles/sub");
    EXPECT_NE(std::find(help.begin(), help.end(), sub), help.end());
    t_symbol *name = nullptr;
    path_getprefstring(3, 0, &name);
    EXPECT_EQ(name->s_name, zov_test::disk(home / "helpfiles"));

    send("sethelppath");
    path_getprefstring(3, 0, &name);
    EXPECT_STREQ(name->s_name, "<none>:/") << "without a path only the name is cleared";
    send("setactionpath", {S(zov_test::disk(home / "helpfiles").c_str())});
    send("setactionpath");
    send("dumppathcache");
    EXPECT_EQ(console.texts(), std::vector<std::string>{}) << "every message is understood, none posts";
}

TEST_F(zov_messages_test, sendapppath_sends_the_application_folder_as_a_selector)
{
    // The list of received messages is shared between tests and has to start empty for the exact
    // comparison.
    zov_test::g_received.clear();
    zov_test::named_receiver reply("apppathreply");
    send("sendapppath", {S("apppathreply")});
    // Nobody is bound to this name. The message must have no effect, and the single expected entry
    // below confirms it.
    send("sendapppath", {S("nobodyhere")});
    char app[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(path_getapppath(), "", app), 0);
    // The path arrives as the message name itself, without arguments, and with a slash added that
    // path_topathname does not supply.
    EXPECT_EQ(zov_test::g_received, (std::vector<std::string>{"apppathreply " + std::string(app) + "/"}));
}

TEST_F(zov_messages_test, pathtest_posts_the_conversion_result)
{
    zov_test::console_capture console;
    send("pathtest", {S("nothing-here.txt")});
    // Without an argument the message only has to return; the check looks at the first line
    // posted, which belongs to the call before.
    send("pathtest");
    std::vector<std::string> texts = console.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().rfind("result is ", 0), 0u);
}

TEST_F(zov_messages_test, shortcut_lines_add_their_key_and_message_to_the_list_and_post_nothing)
{
    zov_test::console_capture console;
    // The list may already hold entries, so positions and the final count are taken relative to
    // this size.
    const size_t before = shortcut_entries().size();
    send("shortcut", {S("k"), S("open"), S("mixer.zovpat")});
    // A key can be a number as well as a symbol. The remaining arguments are joined with spaces
    // into one text, here "dsp 1".
    send("shortcut", {L(7), S("dsp"), L(1)});
    send("shortcut", {S("k")}); // no message: nothing kept
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
    const auto &entries = shortcut_entries();
    ASSERT_EQ(entries.size(), before + 2);
    EXPECT_EQ(atom_getsym(&entries[before].key), gensym("k"));
    EXPECT_STREQ(entries[before].text->s_name, "open mixer.zovpat");
    EXPECT_EQ(atom_getlong(&entries[before + 1].key), 7);
    EXPECT_STREQ(entries[before + 1].text->s_name, "dsp 1");
    // A selector the object does not know posts exactly one line. That also shows that the capture
    // was working while the shortcut messages stayed silent.
    send("shortcutx", {S("k")});
    EXPECT_EQ(console.texts().size(), 1u);
}

TEST_F(zov_messages_test, notypeinfo_keeps_the_setting)
{
    send("notypeinfo", {L(1)});
    EXPECT_EQ(zov_notypeinfo_get(), 1);
    send("notypeinfo", {L(0)});
    EXPECT_EQ(zov_notypeinfo_get(), 0);
}

TEST_F(zov_messages_test, boxcolor_stores_16_bit_components_and_rewrites_the_preferences_file)
{
    // The arguments are the entry, then red, green and blue from 0 to 255. Each component is
    // stored in the upper byte of 16 bits, so 255 becomes 0xff00.
    send("boxcolor", {L(3), L(255), L(0), L(0), L(1)});
    t_boxrgb c{};
    box_getcolor(nullptr, 3, &c);
    EXPECT_EQ(c.red, 0xff00);
    EXPECT_EQ(c.green, 0);
    EXPECT_EQ(c.blue, 0);
    short prefs = 0;
    ASSERT_EQ(preferences_path(nullptr, 0, &prefs), 0);
    char posix[MAX_PATH_CHARS];
    ASSERT_EQ(path_toabsolutesystempath(prefs, "zovboxcolors.txt", posix), 0);
    std::string text = zov_test::read_file(posix);
    EXPECT_NE(text.find("zov boxcolor 3 255 0 0 0;\r"), std::string::npos);
    // Lines in this file end with a carriage return alone, and rewriting it gives 16 of them, not
    // just the changed colour.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 16);

    // Entries 0 and 16 are out of reach.
    t_boxrgb entry0{};
    // Read before the two messages, so the comparison does not depend on what entry 0 happens to
    // hold.
    box_getcolor(nullptr, 0, &entry0);
    send("boxcolor", {L(0), L(1), L(2), L(3), L(0)});
    send("boxcolor", {L(16), L(1), L(2), L(3), L(0)});
    t_boxrgb after{};
    box_getcolor(nullptr, 0, &after);
    EXPECT_EQ(after.red, entry0.red);
    t_boxrgb odd{0x100, 0x200, 0x300};
    // A colour that matches no entry has the index -1.
    EXPECT_EQ(boxcolor_rgb2index(&odd), -1);

    t_boxrgb initial{0xcccc, 0x8ccc, 0x8ccc};
    // Puts entry 3 back, since the colour table outlives the test.
    boxcolor_setcolor(3, &initial, 0);
}

TEST_F(zov_messages_test, getboxcolor_replies_8_bit_components_to_the_receiver)
{
    zov_test::g_received.clear();
    zov_test::named_receiver reply("colorreply");
    t_boxrgb before{};
    box_getcolor(nullptr, 4, &before);
    // Going through 16 bits and back must lose nothing: 18 is stored as 0x1200 and is reported as
    // 18 again.
    send("boxcolor", {L(4), L(18), L(52), L(86), L(0)});
    send("getboxcolor", {L(4), S("colorreply")});
    // Neither an entry beyond the table nor a name without a receiver may produce a reply, so the
    // list below holds a single message.
    send("getboxcolor", {L(16), S("colorreply")});
    send("getboxcolor", {L(4), S("nobodyhere")});
    EXPECT_EQ(zov_test::g_received, (std::vector<std::string>{"colorreply list i18 i52 i86"}));
    boxcolor_setcolor(4, &before, 0);
}


TEST_F(zov_messages_test, traceenable_counts_the_tracing_patchers)
{
    // Each step: the flag sent (none: no argument), then the count; the
    // answer is always 0.
    struct step {
        std::vector<t_atom> args;
        long count;
    };
    // Each switch on adds one and each switch off takes one away, but never below 0. The steps
    // build on each other and end at 0, which the plain sends after the loop rely on.
    const step steps[] = {
        {{L(0)}, 0}, // off while off stays at 0
        {{L(1)}, 1},
        {{L(1)}, 2},
        {{L(0)}, 1},
        {{L(0)}, 0},
        {{L(1)}, 1},
        {{}, 0}, // a missing flag is 0
    };
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    for (const step &st : steps) {
        // Copied because the steps are const and the message takes a pointer to writable atoms.
        std::vector<t_atom> args = st.args;
        auto answer = reinterpret_cast<t_ptr_int>(
            object_method(app, gensym("traceenable"), gensym("traceenable"),
                          reinterpret_cast<void *>(static_cast<t_ptr_int>(args.size())), args.data()));
        EXPECT_EQ(g_zov_trace.load(), st.count);
        EXPECT_EQ(answer, 0);
    }
    send("traceenable", {L(1)});
    EXPECT_EQ(g_zov_trace.load(), 1);
    send("traceenable", {L(0)});
    EXPECT_EQ(g_zov_trace.load(), 0);
}

TEST_F(zov_messages_test, tracing_holds_overdrive_off_until_the_last_switch_off)
{
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    // Both settings are tried, because restoring must bring back the saved value and not simply
    // turn overdrive on. With 1 saved, the count goes 1, 2, 1, 0 and overdrive reads 0 until the
    // last step makes it 1 again.
    for (long saved : {1L, 0L}) {
        object_attr_setlong(app, gensym("overdrive"), saved);
        send("traceenable", {L(1)});
        EXPECT_EQ(object_attr_getlong(app, gensym("overdrive")), 0) << saved;
        // The second switch on happens while overdrive is already held at 0. If it saved the
        // setting again, the original value would be lost.
        send("traceenable", {L(1)});
        send("traceenable", {L(0)});
        EXPECT_EQ(object_attr_getlong(app, gensym("overdrive")), 0) << saved;
        send("traceenable", {L(0)});
        EXPECT_EQ(object_attr_getlong(app, gensym("overdrive")), saved);
        EXPECT_EQ(g_zov_trace.load(), 0);
    }
    // Off while off leaves the setting alone.
    object_attr_setlong(app, gensym("overdrive"), 1);
    send("traceenable", {L(0)});
    EXPECT_EQ(object_attr_getlong(app, gensym("overdrive")), 1);
    // Leaves overdrive off for the tests that follow.
    object_attr_setlong(app, gensym("overdrive"), 0);
}

TEST_F(zov_messages_test, collective_options_and_debug_output)
{
    struct row {
        std::vector<t_atom> args;
        long expected;
    };
    // The order matters: the unrelated option is sent with 0 while the flag is 1, and the flag has
    // to keep its value until its own option clears it.
    const row rows[] = {
        {{S("cantclosetoplevelpatchers"), L(1)}, 1},
        {{S("someotheroption"), L(0)}, 1},
        {{S("cantclosetoplevelpatchers"), L(0)}, 0},
    };
    for (const row &r : rows) {
        send("setoption", r.args);
        EXPECT_EQ(g_cantclosetoplevelpatchers, r.expected);
    }
    zov_test::console_capture console;
    send("dumpxpcolls", {L(1)});
    send("dumpxpcolls", {L(0)});
    // Other console output is allowed here; only a complaint about an unknown message fails the
    // test.
    for (const std::string &t : console.texts())
        EXPECT_EQ(t.find("doesn't understand"), std::string::npos) << t;
}

}

namespace {

std::string registered(const char *name)
{
    // The lookup has to fill both pointers when it succeeds, since they are turned into strings.
    // The result "|" stands for a registered name without package and tags, as opposed to "none".
    const char *package = nullptr, *tags = nullptr;
    if (!fakeobject_lookup(gensym(name), &package, &tags))
        return "none";
    return std::string(package) + "|" + tags;
}

TEST_F(zov_messages_test, definition_messages_need_a_name_and_more)
{
    // A name and a class symbol are enough; further arguments are allowed. The calls after it are
    // incomplete or have a number where a symbol is needed, and must register nothing.
    send("define", {S("appcount"), S("counter"), L(0), S("@step"), L(2)});
    send("define", {S("appnameonly")});
    send("define", {S("appnumberclass"), L(3)});
    send("define", {L(3), S("counter")});
    send("definesubstitution", {S("appfoo"), S("bar"), L(1)});
    send("definesubstitution", {S("appalone")});
    // Tags belong to the class, so a name defined afterwards on "appclass" picks them up as "math
    // tools".
    send("definetag", {S("appclass"), S("math"), S("tools")});
    send("define", {S("apptagged"), S("appclass")});
    // A package alone is no setting; "" clears one.
    send("setdefinepackage", {S("apppkg"), S("apptags")});
    send("setdefinepackage", {S("otherpkg")});
    // Gets the package and tags from the last complete setting, "apppkg" and "apptags".
    send("define", {S("apppackaged"), S("counter")});
    // The setting applies to later definitions until it is replaced. The symbols sent here consist
    // of two quote characters each, the way an empty text is written in a message.
    send("setdefinepackage", {S("\"\""), S("\"\"")});
    send("define", {S("appcleared"), S("counter")});
    EXPECT_EQ(registered("appcount"), "|");
    EXPECT_EQ(registered("appnameonly"), "none");
    EXPECT_EQ(registered("appnumberclass"), "none");
    EXPECT_EQ(registered("apptagged"), "|math tools");
    EXPECT_EQ(registered("apppackaged"), "apppkg|apptags");
    EXPECT_EQ(registered("appcleared"), "|");
    ASSERT_NE(substitute_gettext(gensym("appfoo")), nullptr);
    EXPECT_STREQ(substitute_gettext(gensym("appfoo")), "bar 1");
    EXPECT_EQ(substitute_gettext(gensym("appalone")), nullptr);
}

TEST_F(zov_messages_test, definition_messages_from_another_thread_wait_for_the_main_one)
{
    // The thread has ended before the first check, so the message was certainly sent and its
    // effect is still pending.
    std::thread([] { send("definesubstitution", {S("appfromthread"), S("later"), L(2)}); }).join();
    EXPECT_EQ(substitute_gettext(gensym("appfromthread")), nullptr);
    // Running the queue on the main thread applies the definition. The argument vector ended with
    // the sending call, so "later 2" can only come out right if the queued work holds its own
    // copy.
    zov_test::pump_low_priority_queue();
    ASSERT_NE(substitute_gettext(gensym("appfromthread")), nullptr);
    EXPECT_STREQ(substitute_gettext(gensym("appfromthread")), "later 2");
}

}
