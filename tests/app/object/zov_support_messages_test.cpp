// The support information reaches the clipboard as JSON and other objects
// as a named dictionary, its identity keys first.
#include "app/object/zov_object.h"

#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "support/temp_home.h"
#include "zov/clipboard.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysinfo.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zov_test::S;

namespace {

// Checks the two messages that hand out the support information: one copies it to the clipboard as
// JSON, the other sends a bound object the name of a registered dictionary. Both depend on the
// dictionary bound to the symbol "#zov:supportinfo", and the last test unbinds it for a while to
// show that they then do nothing. Results are read back through the clipboard helper or from the
// lines in g_received.
class zov_support_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        m_obj_init();
    }
    void SetUp() override { zov_test::g_received.clear(); }

    static void send(const char *selector, std::vector<t_atom> args = {})
    {
        object_method_typed(gensym("zov")->s_thing, gensym(selector), static_cast<long>(args.size()),
                            args.data(), nullptr);
    }

    // Returns an empty string when the clipboard gives no text. The text is copied by its reported
    // length, before the handle is freed.
    static std::string clipboard()
    {
        t_handle h = sysmem_newhandle(0);
        long length = 0;
        std::string text;
        if (!systemclip_gettext(&length, h))
            text.assign(*h, static_cast<size_t>(length));
        sysmem_freehandle(h);
        return text;
    }

    zov_test::temp_home home_;
};

TEST_F(zov_support_test, the_clipboard_gets_json_with_the_identity_keys_first)
{
    // A known text goes in first, so a copy that did nothing would fail the check for the opening
    // brace.
    systemclip_puttext("before", 6);
    send("copysupportinfotoclipboard");
    const std::string text = clipboard();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), '{');
    std::vector<size_t> at;
    // The quotes are part of the search, so "version" cannot match inside "osversion".
    for (const char *key : {"\"version\"", "\"platform\"", "\"arch\"", "\"osversion\"", "\"eventinterval\""}) {
        at.push_back(text.find(key));
        EXPECT_NE(at.back(), std::string::npos) << key;
    }
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_LT(at[i - 1], at[i]);
    EXPECT_NE(text.find("\"linux\""), std::string::npos);
    EXPECT_NE(text.find("\"x64\""), std::string::npos);
    EXPECT_NE(text.find("(x64 linux)"), std::string::npos);
    EXPECT_NE(text.find(sysinfo_getosversionstring()), std::string::npos);
}

TEST_F(zov_support_test, a_bound_object_gets_the_same_dictionary_name_each_time)
{
    send("getsupportinfo", {S("h61_support_nobody")}); // nothing bound: nothing sent
    zov_test::named_receiver receiver("h61_support");
    send("getsupportinfo", {S("h61_support")});
    send("getsupportinfo", {S("h61_support")});
    ASSERT_EQ(zov_test::g_received.size(), 2u);
    EXPECT_EQ(zov_test::g_received[0], zov_test::g_received[1]);
    const std::string prefix = "h61_support dictionary s:";
    // An ASSERT, because substr below throws if the line is shorter than the prefix.
    ASSERT_EQ(zov_test::g_received[0].rfind(prefix, 0), 0u) << zov_test::g_received[0];
    t_symbol *name = gensym(zov_test::g_received[0].substr(prefix.size()).c_str());
    t_dictionary *d = dictobj_findregistered_retain(name);
    // The lookup retains the dictionary, so it is paired with the release at the end.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(reinterpret_cast<void *>(d), gensym("#zov:supportinfo")->s_thing);
    t_symbol *platform = nullptr;
    EXPECT_EQ(dictionary_getsym(d, gensym("platform"), &platform), ERR_NONE);
    EXPECT_EQ(platform, gensym("linux"));
    EXPECT_TRUE(dictionary_hasentry(d, gensym("eventinterval")));
    dictobj_release(d);
}

TEST_F(zov_support_test, without_the_dictionary_both_messages_do_nothing)
{
    void *kept = gensym("#zov:supportinfo")->s_thing;
    // The pointer is kept and put back on the last line for the tests that follow. The checks
    // between are EXPECTs, since a failed ASSERT would return early and leave the symbol unbound.
    gensym("#zov:supportinfo")->s_thing = nullptr;
    systemclip_puttext("kept", 4);
    zov_test::named_receiver receiver("h61_support");
    send("copysupportinfotoclipboard");
    send("getsupportinfo", {S("h61_support")});
    EXPECT_EQ(clipboard(), "kept");
    EXPECT_TRUE(zov_test::g_received.empty());
    gensym("#zov:supportinfo")->s_thing = kept;
}

}
