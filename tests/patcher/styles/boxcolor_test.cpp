#include "zov/boxcolor.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "support/zov_receiver.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class boxcolor_test : public ::testing::Test {
protected:
    void SetUp() override { zov_test::kernel_init(); }

    // Saving writes into the preferences folder of this HOME.
    zov_test::temp_home home;
};

TEST_F(boxcolor_test, rgb2index_finds_table_entries_only)
{
    t_boxrgb grey{0xaaaa, 0xaaaa, 0xaaaa};
    t_boxrgb none{1, 2, 3};
    EXPECT_EQ(boxcolor_rgb2index(&grey), 0);
    EXPECT_EQ(boxcolor_rgb2index(&none), -1);
}

TEST_F(boxcolor_test, setcolor_changes_entries_1_to_15_only)
{
    t_boxrgb red{0xff00, 0, 0};
    boxcolor_setcolor(0, &red, 0);
    // 0 is the fixed grey and 16 is one past the end; finding no red afterwards shows that neither
    // call wrote.
    boxcolor_setcolor(16, &red, 0);
    EXPECT_EQ(boxcolor_rgb2index(&red), -1);

    boxcolor_setcolor(3, &red, 1);
    EXPECT_EQ(boxcolor_rgb2index(&red), 3);
    t_boxrgb initial{0xcccc, 0x8ccc, 0x8ccc};
    boxcolor_setcolor(3, &initial, 0);
}

TEST_F(boxcolor_test, the_preferences_file_holds_16_lines_of_8_bit_components_that_never_save)
{
    t_boxrgb red{0xff00, 0, 0};
    boxcolor_setcolor(3, &red, 1);
    short prefs = 0;
    ASSERT_EQ(preferences_path(nullptr, 0, &prefs), 0);
    char posix[MAX_PATH_CHARS];
    ASSERT_EQ(path_toabsolutesystempath(prefs, "zovboxcolors.txt", posix), 0);
    std::string text = zov_test::read_file(posix);
    // Components are saved as their high byte: 0xaaaa gives 170 and 0xff00 gives 255, where
    // dividing by 257 would give 254.
    std::string head = "zov boxcolor 0 170 170 170 0;\rzov boxcolor 1 204 156 97 0;\r"
                       "zov boxcolor 2 255 189 156 0;\r";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("zov boxcolor 3 255 0 0 0;\r"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 16);

    // Reading runs each line as a message to the application object.
    t_boxrgb initial{0xcccc, 0x8ccc, 0x8ccc};
    // The 0 leaves the file as it is, so the red received below must come from the file and not
    // from memory.
    boxcolor_setcolor(3, &initial, 0);
    zov_test::zov_stand_in_scope zov;
    boxcolor_init();
    ASSERT_EQ(zov_test::zov_received().size(), 16u);
    EXPECT_EQ(zov_test::zov_received()[3], "boxcolor 3 255 0 0 0");
}

TEST_F(boxcolor_test, getters_copy_in_range_and_leave_the_output_otherwise)
{
    zov_test::console_capture console;
    t_boxrgb c{1, 2, 3};
    box_getcolor(nullptr, 15, &c);
    EXPECT_EQ(c.red, 0xffff);
    EXPECT_EQ(c.green, 0x8a3c);
    EXPECT_EQ(c.blue, 0xd709);
    ASSERT_FALSE(console.texts().empty());
    EXPECT_EQ(console.texts().back(), "box_getcolor: we need a simple way to do this.");

    t_boxrgb p{1, 2, 3};
    palette_getcolor(nullptr, 47, &p);
    EXPECT_EQ(p.red, 0x5eb3);
    EXPECT_EQ(p.blue, 0xcddd);

    t_boxrgb kept{1, 2, 3};
    // 16, -1 and 48 are the first indexes outside the tables, whose last entries, 15 and 47, are
    // read above.
    box_getcolor(nullptr, 16, &kept);
    palette_getcolor(nullptr, -1, &kept);
    palette_getcolor(nullptr, 48, &kept);
    EXPECT_EQ(kept.red, 1);
    EXPECT_EQ(kept.green, 2);
    EXPECT_EQ(kept.blue, 3);
}

TEST_F(boxcolor_test, legacy_index_gives_the_fixed_palette_and_white_outside)
{
    // Legacy index 4 gives 204 140 140, the 8-bit form of initial entry 3 (0xcccc 0x8ccc 0x8ccc),
    // and 16 likewise matches entry 15. The index counts modulo 65536, so 65536 + 6 reads as 6.
    struct {
        long index;
        double r, g, b;
    } cases[] = {
        {0, 255, 255, 255}, {17, 255, 255, 255}, {1, 255, 255, 255}, {6, 255, 227, 23},
        {16, 255, 138, 215}, {4, 204, 140, 140}, {-1, 255, 255, 255}, {65536 + 6, 255, 227, 23},
    };
    for (const auto &c : cases) {
        t_jrgba out{};
        set_jrgba_from_boxcolor_index(c.index, &out);
        EXPECT_DOUBLE_EQ(out.red, c.r / 255.0) << c.index;
        EXPECT_DOUBLE_EQ(out.green, c.g / 255.0) << c.index;
        EXPECT_DOUBLE_EQ(out.blue, c.b / 255.0) << c.index;
        EXPECT_DOUBLE_EQ(out.alpha, 1.0) << c.index;
    }
}

}
