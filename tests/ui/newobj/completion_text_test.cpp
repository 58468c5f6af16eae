// The typing mode at the caret and the text a chosen class name makes.
#include "ui/newobj/completion.h"

#include "support/kernel_fixture.h"
#include "zov/kernel.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CompletionTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(ZOV_TARGET_EDITOR_NODB); }
};

TEST_F(CompletionTextTest, token_mode_tells_name_arguments_or_attributes)
{
    struct {
        const char *text;
        long caret;
        long mode;
        size_t start; // offset of the text handed back
    } cases[] = {
        {"pack 1 2", 2, 0, 0},
        {"pack 1 2", 7, 1, 0},
        {"pack 1 2", 4, 1, 0},      // right after the name is past its end
        {"pack 1 2", 3, 0, 0},
        {"pack", 4, 0, 0},          // no space: always the name
        {"pack ", 5, 1, 0},
        {"pack 1 @name x", 5, 2, 0},
        {"pack 1 @name x", 14, 2, 0},
        {"pack 1 @name x", 1, 0, 0},
        {"pack @", 6, 2, 0},
        {"pack 1\t@x", 9, 1, 0},   // a tab is no separator: "1\t@x" is one word
        {"pack a@b", 8, 1, 0},
        {"  pack 1", 3, 0, 2},      // the caret counts in the whole text
        {"  pack 1", 6, 1, 2},
        {"   ", 3, 0, 3},
        {"", 0, 0, 0},
    };
    for (const auto &c : cases) {
        const char *start = nullptr;
        EXPECT_EQ(jnewobj_tokenmode(nullptr, c.text, c.caret, &start), c.mode) << c.text << " @" << c.caret;
        EXPECT_EQ(start, c.text + c.start) << c.text;
    }
}

TEST_F(CompletionTextTest, replacing_the_name_keeps_the_arguments_with_the_caret_after_the_name)
{
    struct {
        const char *name, *text, *made;
    } cases[] = {
        {"pack", "  pac 1 2", "pack 1 2"},
        {"pack", "pac", "pack"},
        {"pack", "", "pack"},
        {"pack", "   ", "pack"},
        {"unpack", "pac  1", "unpack  1"}, // everything from the first space
        {"p", "pack 1", "p 1"},
    };
    for (const auto &c : cases) {
        char *made = nullptr;
        long start = -1, end = -1;
        long length = jnewobj_replacenametext(nullptr, gensym(c.name), c.text, 0, &made, &start, &end);
        ASSERT_NE(made, nullptr) << c.text;
        EXPECT_EQ(std::string(made), c.made) << c.text;
        long expected = static_cast<long>(std::string(c.name).size());
        EXPECT_EQ(length, expected);
        EXPECT_EQ(start, expected);
        EXPECT_EQ(end, expected);
        sysmem_freeptr(made);
    }
}

}
