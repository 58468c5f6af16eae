#include "platform/keycodes/key_layout.h"

#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Stored key codes and what they give on a layout without modifiers; null
// for dead keys and modifiers.
struct key_row {
    long code;
    const char *text;
};

const key_row kUs[] = {{0, "a"},  {6, "z"},  {16, "y"}, {12, "q"}, {41, ";"}, {50, "`"},
                       {18, "1"}, {56, nullptr}, {55, nullptr}, {127, nullptr}, {49, " "}};
const key_row kDe[] = {{0, "a"},        {6, "y"},         {16, "z"},      {41, "\xc3\xb6"}, {33, "\xc3\xbc"},
                       {39, "\xc3\xa4"}, {24, nullptr /* dead acute */}, {50, nullptr /* dead circumflex */},
                       {10, "<"},        {27, "\xc3\x9f"}};

// Failures as text, for a child process's exit code.
std::string check(const key_row *rows, size_t n)
{
    std::string wrong;
    for (size_t i = 0; i < n; ++i) {
        const char *got = getStringForKey(rows[i].code);
        std::string g = got ? got : "(null)", e = rows[i].text ? rows[i].text : "(null)";
        if (g != e)
            wrong += std::to_string(rows[i].code) + ": " + g + " instead of " + e + "\n";
        char *made = createStringForKey(rows[i].code);
        if ((made ? std::string(made) : "(null)") != e)
            wrong += std::to_string(rows[i].code) + ": made differs\n";
        if (made)
            sysmem_freeptr(made);
    }
    return wrong;
}

const key_row *rows_of(const std::string &layout, size_t *n)
{
    *n = layout == "de" ? std::size(kDe) : std::size(kUs);
    return layout == "de" ? kDe : kUs;
}

// The table is built once per process: each layout is read in a child.
TEST(KeyLayoutTest, without_a_display_the_environment_names_the_layout)
{
    for (const char *layout : {"us", "de"}) {
        EXPECT_EXIT(
            {
                unsetenv("DISPLAY");
                setenv("XKB_DEFAULT_LAYOUT", layout, 1);
                size_t n = 0;
                const key_row *rows = rows_of(layout, &n);
                std::string wrong = check(rows, n);
                if (!wrong.empty())
                    fprintf(stderr, "%s", wrong.c_str());
                std::exit(wrong.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << layout;
    }
    EXPECT_EQ(getStringForKey(-1), nullptr);
    EXPECT_EQ(getStringForKey(128), nullptr);
}

// Run by the next test on an X server of its own, after setxkbmap.
TEST(KeyLayoutTest, on_a_display_the_servers_layout_counts)
{
    const char *layout = std::getenv("ZOV_KEYLAYOUT_EXPECT");
    if (!layout)
        GTEST_SKIP() << "runs inside the display test below";
    // The environment names another layout: the server's must win.
    setenv("XKB_DEFAULT_LAYOUT", std::string(layout) == "de" ? "us" : "de", 1);
    size_t n = 0;
    const key_row *rows = rows_of(layout, &n);
    EXPECT_EQ(check(rows, n), "");
}

TEST(KeyLayoutTest, each_server_layout_in_a_display_of_its_own)
{
    if (std::getenv("ZOV_KEYLAYOUT_EXPECT"))
        GTEST_SKIP();
    // The project's own display script: Xvfb picks a free display itself, so
    // this runs beside other display tests without racing for a number.
    const char *source = std::getenv("ZOV_TEST_SOURCE_DIR");
    if (!source)
        GTEST_SKIP() << "ZOV_TEST_SOURCE_DIR not set";
    if (system("command -v Xvfb >/dev/null && command -v setxkbmap >/dev/null && command -v xkbcomp >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb, setxkbmap or xkbcomp missing";
    std::string display = std::string(source) + "/scripts/with-display";
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    for (const char *layout : {"us", "de"}) {
        // 77 tells that the server did not keep the layout: a server that
        // starts over when its last client (setxkbmap) leaves forgets it.
        std::string cmd = std::string("ZOV_KEYLAYOUT_EXPECT=") + layout + " \"" + display + "\" sh -c 'setxkbmap " + layout +
                          " && xkbcomp -w0 $DISPLAY - 2>/dev/null | grep -q \"xkb_symbols \\\"pc+" + layout +
                          "\" || exit 77; exec \"" + self +
                          "\" --gtest_filter=KeyLayoutTest.on_a_display_the_servers_layout_counts' >/dev/null 2>&1";
        int status = system(cmd.c_str());
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        EXPECT_NE(code, 77) << "the display's server forgot the " << layout << " layout once setxkbmap left";
        EXPECT_EQ(code, 0) << layout;
    }
}

}
