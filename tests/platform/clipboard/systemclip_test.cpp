/*
 * Puts text on the system clipboard and reads it back, checking the bytes kept, the return codes
 * and the change number. Most readings go through the fixture's read(), which fills the one handle
 * the fixture owns and frees in TearDown. Change numbers are compared with a value read earlier in
 * the same test, so the count a test starts from does not matter.
 */
#include "zov/clipboard.h"

#include "support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class systemclip_test : public ::testing::Test {
protected:
    void SetUp() override { zov_test::kernel_init(); }
    void TearDown() override { sysmem_freehandle(h); }

    // The clipboard's text through a handle, and the length stored.
    std::string read(long *length = nullptr)
    {
        long n = -1;
        EXPECT_EQ(systemclip_gettext(&n, h), 0);
        // The handle holds the text and its ending zero: "hello" stores length 5 in a handle of 6
        // bytes. A shorter text read next has to shrink it, as "ab" does to 3.
        EXPECT_EQ(sysmem_handlesize(h), n + 1);
        EXPECT_EQ((*h)[n], 0);
        if (length)
            *length = n;
        return std::string(*h, static_cast<size_t>(n));
    }

    t_handle h = sysmem_newhandle(0);
};

TEST_F(systemclip_test, puts_exactly_the_bytes_given_and_reads_up_to_the_first_zero)
{
    EXPECT_EQ(systemclip_puttext("hello world", 5), 0);
    EXPECT_EQ(read(), "hello");
    EXPECT_EQ(systemclip_puttext_open("ab\0cd", 5), 0);
    EXPECT_EQ(read(), "ab");
    // Non-ASCII bytes pass unchanged.
    EXPECT_EQ(systemclip_puttext("\xc3\xa9t\xc3\xa9", 5), 0);
    // Lengths count bytes, not characters: these three letters take 2 + 1 + 2 = 5.
    EXPECT_EQ(read(), "\xc3\xa9t\xc3\xa9");
}

TEST_F(systemclip_test, a_null_text_or_no_length_puts_an_empty_text)
{
    struct {
        const char *text;
        long length;
    } cases[] = {{nullptr, 0}, {nullptr, 12}, {"text", 0}, {"text", -3}};
    for (const auto &c : cases) {
        // A known text goes in first, so an empty reading proves that the call replaced it.
        systemclip_puttext("before", 6);
        EXPECT_EQ(systemclip_puttext(c.text, c.length), 0);
        long length = -1;
        EXPECT_EQ(read(&length), "");
        EXPECT_EQ(length, 0);
        systemclip_puttext("before", 6);
        EXPECT_EQ(systemclip_puttext_open(c.text, static_cast<int32_t>(c.length)), 0);
        EXPECT_EQ(read(), "");
    }
}

TEST_F(systemclip_test, without_a_handle_only_the_length_is_stored)
{
    systemclip_puttext("four", 4);
    long length = -1;
    // The length is written even though the call reports failure, so a caller can ask for the size
    // alone.
    EXPECT_EQ(systemclip_gettext(&length, nullptr), -1);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(systemclip_gettext(nullptr, nullptr), -1);
    EXPECT_EQ(systemclip_gettext(nullptr, h), 0);
    EXPECT_EQ(std::string(*h), "four");
}

TEST_F(systemclip_test, every_put_grows_the_change_number_by_one)
{
    const long start = systemclip_changenumber();
    systemclip_puttext("a", 1);
    EXPECT_EQ(systemclip_changenumber(), start + 1);
    // Putting the same text again still counts, as does a null text: the number follows puts, not
    // differences in content.
    systemclip_puttext("a", 1);
    systemclip_puttext_open(nullptr, 0);
    EXPECT_EQ(systemclip_changenumber(), start + 3);
    EXPECT_EQ(systemclip_privatechangenumber(), start + 3);

    // A patcher context changes no answer.
    t_object patcher{};
    systemclip_beginpatchercontext(&patcher);
    EXPECT_EQ(systemclip_privatechangenumber(), systemclip_changenumber());
    systemclip_puttext("b", 1);
    EXPECT_EQ(systemclip_privatechangenumber(), start + 4);
    EXPECT_EQ(read(), "b");
    systemclip_endpatchercontext(nullptr);
    EXPECT_EQ(read(), "b");
}

TEST_F(systemclip_test, clearing_and_images_do_nothing)
{
    systemclip_puttext("kept", 4);
    const long change = systemclip_changenumber();
    EXPECT_EQ(systemclip_clear(), -1);
    EXPECT_EQ(read(), "kept");
    EXPECT_EQ(systemclip_changenumber(), change);

    // The pointer holds its own address as a recognisable value, which shows that the failing call
    // leaves its output alone.
    void *surface = &surface;
    EXPECT_EQ(systemclip_getimage(&surface), -1);
    EXPECT_EQ(surface, &surface);
    EXPECT_EQ(systemclip_getimage(nullptr), -1);
}

}
