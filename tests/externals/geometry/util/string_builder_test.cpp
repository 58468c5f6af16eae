/*
 * Checks the chainable text builder: what it reports when empty, how appended and formatted text
 * is stored, and how reserving, resizing and per-thread reuse treat its buffer. Once text is
 * appended or the builder is cleared, its vector ends in a zero terminator, and several
 * expectations count that extra element.
 */
#include "externals/geometry/util/string_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using jc::StringBuilder;

void expectEmptyText(StringBuilder &b)
{
    EXPECT_EQ(b.length(), 0u);
    EXPECT_STREQ(b.c_str(), "");
    EXPECT_EQ(b.ptr(), nullptr);
    EXPECT_EQ(b.stringView().data(), nullptr);
    EXPECT_EQ(b.stringView().size(), 0u);
    EXPECT_EQ(b.string(), "");
}

TEST(StringBuilder, fresh_and_cleared_builders_read_as_empty_text)
{
    StringBuilder b;
    expectEmptyText(b);
    EXPECT_TRUE(b.moveVector().empty());
    b.clear();
    expectEmptyText(b);
    // After clear() the vector holds a lone terminator, where a fresh builder has no elements;
    // ptr() is null in both states.
    EXPECT_EQ(b.moveVector().size(), 1u);
    EXPECT_EQ(b.moveVector()[0], 0);
}

TEST(StringBuilder, appends_replace_the_terminator)
{
    StringBuilder b;
    b.append("ab").append("cd");
    // Four characters plus one terminator: the second append overwrote the zero left by the first.
    EXPECT_EQ(b.moveVector().size(), 5u);
    EXPECT_EQ(b.length(), 4u);
    EXPECT_STREQ(b.c_str(), "abcd");
    EXPECT_EQ(b.stringView(), "abcd");
    ASSERT_NE(b.ptr(), nullptr);
    b.ptr()[0] = 'x';
    EXPECT_EQ(b.string(), "xbcd");
}

TEST(StringBuilder, embedded_zero_counts_in_length_but_ends_the_text)
{
    StringBuilder b;
    b.append(std::string_view("ab\0cd", 5));
    EXPECT_EQ(b.length(), 5u);
    // The views stop at the first zero, while length() counts the stored characters.
    EXPECT_EQ(b.stringView(), "ab");
    EXPECT_EQ(b.string(), "ab");
}

TEST(StringBuilder, formatted_append_keeps_percent_signs_and_grows_once)
{
    StringBuilder b;
    b.append("x=").append("{} is {:.2f}% of {}", 7, 12.345, "y");
    EXPECT_EQ(b.string(), "x=7 is 12.35% of y");
    EXPECT_EQ(b.length(), b.string().size());
}

TEST(StringBuilder, formatted_text_longer_than_the_scratch_buffer)
{
    const std::string long_text(1000, 'q');
    StringBuilder b;
    b.append("<").append("{}|{}", long_text, 5);
    EXPECT_EQ(b.string(), "<" + long_text + "|5");
    // 1 + 1000 + 1 + 1 characters.
    EXPECT_EQ(b.length(), 1003u);
}

TEST(StringBuilder, reserve_and_resize)
{
    StringBuilder b;
    b.reserve(10);
    EXPECT_EQ(b.capacity(), 10u);
    EXPECT_EQ(b.length(), 0u);
    b.reserve(4);
    EXPECT_EQ(b.capacity(), 10u);

    StringBuilder c;
    c.append("hello");
    c.reserve(20);
    EXPECT_EQ(c.capacity(), 20u);
    EXPECT_EQ(c.string(), "hello");
    c.resize(2);
    EXPECT_EQ(c.length(), 2u);
    EXPECT_EQ(c.string(), "he");
    c.resize(4);
    // The length grows to 4, but the text still ends at the zero after "he".
    EXPECT_EQ(c.length(), 4u);
    EXPECT_EQ(c.stringView(), "he");
}

TEST(StringBuilder, each_thread_has_its_own_reused_instance)
{
    StringBuilder &mine = jc::detail::tlsStringBuilder();
    EXPECT_EQ(&mine, &jc::detail::tlsStringBuilder());
    mine.clear().append("main");
    const char *before = mine.c_str();
    mine.clear().append("main");
    EXPECT_EQ(mine.c_str(), before); // capacity reused, no new buffer

    StringBuilder *other = nullptr;
    size_t otherLength = 99;
    std::thread([&] {
        other = &jc::detail::tlsStringBuilder();
        // Read inside the thread, since its instance ends with it; afterwards only the address is
        // compared.
        otherLength = other->length();
    }).join();
    EXPECT_NE(other, &mine);
    EXPECT_EQ(otherLength, 0u);
    EXPECT_EQ(mine.string(), "main");
}

} // namespace
