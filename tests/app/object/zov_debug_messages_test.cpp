// The diagnostic messages of the application object post what they report
// and set their flags.
#include "app/object/zov_object.h"

#include "core/object/interfaces/post.h"
#include "core/object/interfaces/zov_core_init.h"
#include "core/object/messages/outlet_send.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "zov/dispatch.h"
#include "zov/jdialog.h"
#include "zov/legacy.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

using zov_test::F;
using zov_test::L;
using zov_test::S;

namespace {

// One kernel serves the whole suite, and the debug flags are globals of the application. Tests
// that change a flag or bind a symbol undo it themselves.
class zov_debug_messages_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Local time is universal time, so dates have known seconds.
        setenv("TZ", "UTC", 1);
        // Makes the C library read the changed TZ variable. Without it, the numbers expected from
        // "goto" would depend on the time zone of the machine.
        tzset();
        zov_test::kernel_init_editor();
        m_obj_init();
    }
    void SetUp() override { zov_test::g_received.clear(); }

    // The capture lasts for this one message, so the result holds only the lines posted while it
    // ran. The texts are handed out by value before the capture ends.
    static std::vector<std::string> posted(const char *selector, std::vector<t_atom> args = {})
    {
        zov_test::console_capture console;
        object_method_typed(gensym("zov")->s_thing, gensym(selector), static_cast<long>(args.size()),
                            args.data(), nullptr);
        return console.texts();
    }
};

TEST_F(zov_debug_messages_test, messages_post_their_texts)
{
    // Not a real object: 255 is chosen for its printed form, "ff (255)". Nothing may follow this
    // pointer, so the binding is cleared at the end of the test.
    gensym("h61_printsym")->s_thing = reinterpret_cast<void *>(255);
    const struct {
        const char *selector;
        std::vector<t_atom> args;
        std::vector<std::string> rows;
    } rows[] = {
        {"test2floats", {F(1.5), F(2)}, {"f1=1.500000, f2=2.000000"}},
        {"test3floats", {F(1), F(2), F(3)}, {"f1=1.000000, f2=2.000000, f3=3.000000"}},
        {"test4floats", {F(1), F(2), F(3), F(-4)}, {"f1=1.000000, f2=2.000000, f3=3.000000, f4=-4.000000"}},
        {"test5floats",
         {F(1), F(2), F(3), F(4), F(0.25)},
         {"f1=1.000000, f2=2.000000, f3=3.000000, f4=4.000000, f5=0.250000"}},
        {"goto", {L(1), L(1), L(1904)}, {"0"}},
        {"goto", {L(1), L(2), L(1904)}, {"15180"}},
        {"printsymvalue", {S("h61_printsym")}, {"h61_printsym value ff (255)"}},
        {"printsymvalue", {S("h61_unbound")}, {"h61_unbound value 0 (0)"}},
        {"printproperty", {S("h61_noclass"), S("orvfactoryexternal")}, {}},
        {"printversion", {}, {zov_core_version_text()}},
        {"midilist", {}, {"input ports", "output ports"}},
        {"crash", {}, {}},
        {"debugbreak", {}, {}},
        {"mempagetest", {}, {}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.selector);
        // An empty list means that the message must be accepted and post nothing. A mismatch does
        // not leave the loop, so the cleanup below is still reached.
        EXPECT_EQ(posted(r.selector, r.args), r.rows);
    }
    gensym("h61_printsym")->s_thing = nullptr;
}

TEST_F(zov_debug_messages_test, counts_are_posted_with_their_numbers)
{
    const struct {
        const char *selector;
        const char *pattern;
    } rows[] = {
        {"size", "[0-9]+ symbols in memory"},
        {"dict:instances", "dictionary: [0-9]+ instances alive, [0-9]+ instances cumulative"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.selector);
        // The symbol table posts its static count before.
        const auto texts = posted(r.selector);
        // Calling back() on an empty vector is undefined, so the test must stop here if nothing
        // was posted.
        ASSERT_FALSE(texts.empty());
        // Only the last line is compared, and it must match the pattern from end to end. The
        // counts depend on what has run before, so any number is accepted.
        EXPECT_TRUE(std::regex_match(texts.back(), std::regex(r.pattern))) << texts.back();
    }
}

TEST_F(zov_debug_messages_test, switches_set_their_flags)
{
    EXPECT_EQ(posted("debug", {L(1)}), std::vector<std::string>{"turning on debugging"});
    EXPECT_EQ(g_zov_debug.load(), 1);
    EXPECT_EQ(posted("debug", {L(0)}), std::vector<std::string>{"turning off debugging"});
    EXPECT_EQ(g_zov_debug.load(), 0);
    // Any non-zero number is stored as 1, so 5 reads back as 1. Without an argument the flag goes
    // to 0, which also leaves it cleared for later tests.
    posted("postobjectcasts", {L(5)});
    EXPECT_EQ(g_zov_postobjectcasts.load(), 1);
    posted("postobjectcasts");
    EXPECT_EQ(g_zov_postobjectcasts.load(), 0);
}

TEST_F(zov_debug_messages_test, the_version_is_replied_as_a_number)
{
    zov_test::named_receiver receiver("h61_version");
    posted("getversion", {S("h61_version")});
    ASSERT_EQ(zov_test::g_received.size(), 1u);
    // The reply carries only the low 16 bits of the version, read as a signed number. If those
    // bits are 0x0909, the entry ends in "i2313".
    EXPECT_EQ(zov_test::g_received[0], "h61_version int i" + std::to_string(static_cast<int16_t>(zovversion())));
}

TEST_F(zov_debug_messages_test, a_suppressed_text_dialog_posts_its_cancel)
{
    // The switch is global, so its old value is kept and restored. While it is set the dialog
    // answers as if cancelled, which is the 0 in the posted result, and the test does not wait for
    // a user.
    const long before = g_zov_testing_dialogsuppress;
    g_zov_testing_dialogsuppress = 1;
    EXPECT_EQ(posted("testdialog", {S("Name?"), S("me")}), std::vector<std::string>{"result is 0"});
    g_zov_testing_dialogsuppress = before;
}

TEST_F(zov_debug_messages_test, freeing_depth_is_zero_outside_a_free)
{
    // The untyped call returns the depth as a pointer-sized value, so it is cast back to an
    // integer before it is compared with 0.
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(gensym("zov")->s_thing, gensym("within_freeobject"))),
              0);
}

}
