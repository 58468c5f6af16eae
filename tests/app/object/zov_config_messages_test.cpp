// The application object's message table, its marks, and the configuration
// messages that start-up files send it.
#include "app/object/zov_config.h"
#include "app/object/zov_object.h"

#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/legacy.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zov_test::L;
using zov_test::S;

namespace {

// The kernel and the application object are set up once for the suite and shared by its tests, so
// a switch or word one test sets is still there for the next. Tests that change such state
// therefore put it back before they end. The list of received messages is global too, and is
// emptied before each test.
class zov_config_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        m_obj_init();
    }
    void SetUp() override { zov_test::g_received.clear(); }

    // Goes through typed dispatch to whatever object is bound to the symbol "zov". No return atom
    // is passed, so a test sees the effect only through a receiver, the console or a getter. The
    // arguments are taken by value because dispatch wants a writable atom array.
    static void send(const char *selector, std::vector<t_atom> args = {})
    {
        object_method_typed(gensym("zov")->s_thing, gensym(selector), static_cast<long>(args.size()), args.data(),
                            nullptr);
    }
    // Gives the method's own object, which carries marks such as "undocumented", or null when the
    // class has no message of that name. Nothing is sent.
    static t_object *method_of(const char *name) { return class_getmethod_object(zov_class(), gensym(name)); }
};

TEST_F(zov_config_test, messages_carry_the_undocumented_marks_of_their_group)
{
    // -1: no mark at all.
    const struct {
        const char *name;
        long mark;
    } rows[] = {
        {"quit", 0},           {"getsystem", 0},       {"appsupport_path", 0},   {"getsupportinfo", 0},
        {"buildcollective", 0}, {"dspstatus", -1},     {"getshortcutinfo", -1}, {"gettargetflags", -1},
        {"v2", 1},             {"jargon", 1},          {"testing_dialogsuppress", 1},
        {"copysupportinfotoclipboard", 1},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        t_object *m = method_of(r.name);
        // Stops the test here, since the attribute calls below need a real method object.
        ASSERT_NE(m, nullptr);
        // No mark and a mark of 0 are different results, so the -1 rows check that the attribute
        // itself is absent instead of reading a number from it.
        if (r.mark < 0)
            EXPECT_EQ(object_attr_get(m, gensym("undocumented")), nullptr);
        else
            EXPECT_EQ(object_attr_getlong(m, gensym("undocumented")), r.mark);
    }
}

TEST_F(zov_config_test, ignored_messages_and_unanswered_gets_post_nothing)
{
    zov_test::console_capture console;
    send("v2");
    send("stop", {L(1)});
    send("setzovwindowsize", {L(1), L(2), L(3), L(4)});
    // No receiver is bound to this name, so the reply has nowhere to go. The query must drop it
    // without an error in the console.
    send("getsystem", {S("nobodylistens")});
    send("getruntime", {S("nobodylistens")});
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
}

TEST_F(zov_config_test, queries_reply_to_the_bound_receiver)
{
    zov_test::named_receiver reply("cfgreply");
    send("getsystem", {S("cfgreply")});
    send("getarch", {S("cfgreply")});
    send("getruntime", {S("cfgreply")});
    send("getenablepathcache", {S("cfgreply")});
    // Switched on so that the query after it has a 1 to report, then switched off again because
    // the setting outlives this test.
    send("setdlgtofilepath", {L(1)});
    send("getsetdlgtofilepath", {S("cfgreply")});
    send("setdlgtofilepath", {L(0)});
    // Each entry is the receiver's name, the message it got and then its atoms, with "i" before an
    // integer. A symbol reply arrives as a bare message ("macintosh"), a number as "int" with one
    // atom ("int i1"). The order is that of the five queries.
    EXPECT_EQ(zov_test::g_received, (std::vector<std::string>{"cfgreply macintosh", "cfgreply x64", "cfgreply int i1",
                                                               "cfgreply int i1", "cfgreply int i1"}));
}

// The first atom is a condition and the remaining atoms are a message to the application object.
// The message used here is itself a query, so one reply proves that it ran and an empty list
// proves that it was skipped. The symbol "one" does not count as the number 1.
TEST_F(zov_config_test, system_and_runtime_perform_the_rest_only_when_they_apply)
{
    zov_test::named_receiver reply("sysreply");
    const struct {
        const char *selector;
        std::vector<t_atom> head;
        bool performed;
    } rows[] = {
        {"system", {S("macintosh")}, true},
        {"system", {S("windows")}, false},
        {"runtime", {L(1)}, true},
        {"runtime", {L(0)}, false},
        {"runtime", {S("one")}, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.selector) + " " + std::to_string(r.performed));
        // SetUp runs once for the whole test, not for each row. Without this the third row would
        // count two replies, its own and that of the first row.
        zov_test::g_received.clear();
        std::vector<t_atom> args = r.head;
        args.push_back(S("getarch"));
        args.push_back(S("sysreply"));
        // For the first row the full message is "system macintosh getarch sysreply": the condition
        // holds, so "getarch sysreply" is performed and one reply arrives.
        send(r.selector, args);
        EXPECT_EQ(zov_test::g_received.size(), r.performed ? 1u : 0u);
    }
}

TEST_F(zov_config_test, jargon_keeps_definitions_until_killed)
{
    // The first atom is the word and the rest are joined with single spaces, so "a" and "document"
    // are kept as "a document". Defining the word again replaces the text and does not add to it.
    send("definejargon", {S("patch"), S("a"), S("document")});
    ASSERT_NE(zov_jargon_definition(gensym("patch")), nullptr);
    EXPECT_STREQ(zov_jargon_definition(gensym("patch")), "a document");
    send("definejargon", {S("patch"), S("replaced")});
    EXPECT_STREQ(zov_jargon_definition(gensym("patch")), "replaced");
    // "clear" is not a word; a word alone defines nothing.
    send("definejargon", {S("clear"), S("x")});
    send("definejargon", {S("lonely")});
    EXPECT_EQ(zov_jargon_definition(gensym("clear")), nullptr);
    EXPECT_EQ(zov_jargon_definition(gensym("lonely")), nullptr);
    // Empties the table, which also keeps these words out of later tests.
    send("killjargon");
    EXPECT_EQ(zov_jargon_definition(gensym("patch")), nullptr);
}

TEST_F(zov_config_test, build_stage_is_development_only_when_named)
{
    // "beta" is not a stage of its own and reads back as "production". Because "production" comes
    // last, that is also the stage left behind for later tests.
    for (const char *stage : {"development", "beta", "production"}) {
        send("setpbs", {S(stage)});
        EXPECT_EQ(zov_getpbs(), gensym(std::string(stage) == "development" ? "development" : "production"));
    }
}

TEST_F(zov_config_test, version_is_909_and_a_newer_patcher_gets_the_five_line_warning)
{
    // The mask keeps the low three hex digits, 9, 0 and 9, which the warning below spells as
    // "9.0.9". Higher bits are left unchecked.
    EXPECT_EQ(zovversion() & 0xfff, 0x909);
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    zov_test::console_capture console;
    // This is an untyped call, so the numbers travel as pointer-sized values and must be cast. A
    // patcher from version 9 is not newer than the application, so the answer is null and nothing
    // is posted.
    EXPECT_EQ(object_method(app, gensym("checkpatcherversion"), reinterpret_cast<void *>(9L),
                            reinterpret_cast<void *>(0L), reinterpret_cast<void *>(0L)),
              nullptr);
    EXPECT_EQ(console.size(), 0u);
    object_method(app, gensym("checkpatcherversion"), reinterpret_cast<void *>(10L), reinterpret_cast<void *>(1L),
                  reinterpret_cast<void *>(0L));
    const std::vector<std::string> texts = console.texts();
    // Must stop the test on a wrong count, because the lines below index up to texts[4].
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "You are opening a patcher or device created with Zov 10 in an older");
    EXPECT_EQ(texts[1], "version of the software (9.0.9). It's possible that everything");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // What follows the prefix is left open.
    EXPECT_EQ(texts[4].rfind("is available at ", 0), 0u);
}

TEST_F(zov_config_test, options_set_their_modules_switches_and_unknown_ones_are_ignored)
{
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    send("setoption", {S("overdrive"), L(1)});
    EXPECT_EQ(object_attr_getlong(app, gensym("overdrive")), 1);
    // Goes back to 0 before the checks that follow, so a missing value that was taken as "on"
    // would show up in the last read of the attribute.
    send("setoption", {S("overdrive"), L(0)});
    EXPECT_EQ(object_attr_getlong(app, gensym("overdrive")), 0);
    zov_test::console_capture console;
    send("setoption", {S("nosuchoption"), L(1)});
    // A known option without a value must change nothing and post nothing, just like an unknown
    // option.
    send("setoption", {S("overdrive")});
    EXPECT_EQ(object_attr_getlong(app, gensym("overdrive")), 0);
    EXPECT_EQ(console.size(), 0u);
}

TEST_F(zov_config_test, sendattr_and_the_internal_answers)
{
    zov_test::named_receiver reply("attrreply");
    send("sendattr", {S("eventinterval"), S("attrreply")});
    // Nobody is bound to this name, so the list still holds only the first reply.
    send("sendattr", {S("eventinterval"), S("nobodyhere")});
    EXPECT_EQ(zov_test::g_received, std::vector<std::string>{"attrreply eventinterval i2"});
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    t_symbol *name = nullptr, *argument = nullptr, *label = nullptr;
    long shown = 0;
    // The key comes first: the answers never land in it.
    t_symbol *key = gensym("zov");
    // The key is passed by value, and the answers are written through the four pointers after it.
    // A method that took the key for its first output would shift every answer by one place.
    object_method(app, gensym("getshortcutinfo"), key, &name, &argument, &label, &shown);
    EXPECT_EQ(key, gensym("zov"));
    EXPECT_EQ(name, gensym("zov"));
    EXPECT_EQ(argument, gensym(""));
    EXPECT_EQ(label, gensym("Zov Object"));
    EXPECT_EQ(shown, 1);
    EXPECT_STREQ(static_cast<const char *>(object_method(app, gensym("getpattr_separator"))), "::");
}

TEST_F(zov_config_test, the_matrix_placeholder_stays_quiet_without_the_engine)
{
    auto *vidra = static_cast<t_object *>(gensym("vidra")->s_thing);
    ASSERT_NE(vidra, nullptr);
    // Both names must lead to the same object, so a message sent through either one is swallowed
    // by the same placeholder.
    EXPECT_EQ(gensym("vdr")->s_thing, vidra);
    zov_test::console_capture console;
    object_method_typed(vidra, gensym("anything"), 0, nullptr, nullptr);
    object_method_typed(vidra, gensym("reset"), 0, nullptr, nullptr);
    EXPECT_EQ(console.size(), 0u);
}

TEST_F(zov_config_test, the_hooks_add_their_messages)
{
    // Only looks the names up in the class and sends nothing, so messages such as "userdb.purge"
    // have no effect here. A missing name is reported and the loop goes on to the next.
    for (const char *name : {"db.reset", "userdb.purge", "traceenable", "preferences", "getsupportinfo",
                             "recentfile", "sendrecentlist", "lowprioritycollectives", "listskinfiles",
                             "inspector_title", "showprefsfolder"})
        EXPECT_NE(method_of(name), nullptr) << name;
}

TEST_F(zov_config_test, loadbang_suspend_answers_zero_when_asked)
{
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    t_atom rv;
    // Starts at 7 so that a zero afterwards must have been written by the call. It is set to 7
    // again before the second message, because the first has already left a zero in it.
    atom_setlong(&rv, 7);
    object_method_typed(app, gensym("loadbangsuspend"), 0, nullptr, &rv);
    EXPECT_EQ(atom_getlong(&rv), 0);
    atom_setlong(&rv, 7);
    object_method_typed(app, gensym("loadbangresume"), 0, nullptr, &rv);
    EXPECT_EQ(atom_getlong(&rv), 0);
}

}
