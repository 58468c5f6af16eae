// File-kind icons come from the "fileicons" folder: a kind with an icon
// keeps one image, any other name is looked up again on every call.
#include "app/services/filekind_icons.h"

#include "core/path/files/fileformat.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "zov/jgraphics.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class filekind_icons_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        s_root = new zov_test::temp_folder;
        // The folder must exist before write_icon, which asks for its id and writes into it.
        std::filesystem::create_directories(*s_root / "interfaces/fileicons");
        zov_test::search_path_set({zov_test::disk(*s_root / "interfaces")});
        // Two kinds of the test's own, so no real kind's icon can interfere. Only h61kind gets its
        // image here; h61late has to stay without one until a test writes it.
        filekind_add(gensym("h61kind"), gensym(".h61"), gensym("H61X"));
        filekind_add(gensym("h61late"), gensym(".h61l"), gensym("H61L"));
        write_icon("h61kind_icon.png", 0.25);
    }
    static void TearDownTestSuite()
    {
        // Drops the cached images, so nothing looked up here is kept for tests that follow in the
        // same process.
        filekind_ui_shutdown();
        zov_test::search_path_set({});
        delete s_root;
        s_root = nullptr;
    }

    // A 4 by 4 icon whose red says which file it is.
    static void write_icon(const char *name, double red)
    {
        t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
        ASSERT_NE(s, nullptr);
        // Every pixel has the same colour and is fully opaque, so the red read back is the red
        // written, apart from rounding to a byte: 0.25 becomes 64 / 255 ≈ 0.251. The tolerance of
        // 0.01 covers that.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                jgraphics_image_surface_set_pixel(s, x, y, t_jrgba{red, 0, 0, 1});
        const short folder = zov_test::folder_id(*s_root / "interfaces/fileicons");
        EXPECT_EQ(jgraphics_image_surface_writepng(s, name, folder, 72), ERR_NONE);
        jgraphics_surface_destroy(s);
    }

    static double red_of(t_jsurface *s)
    {
        // Starts at zero, so a read that stored nothing would give red 0, which no icon here uses.
        t_jrgba c = {};
        jgraphics_image_surface_get_pixel(s, 1, 1, &c);
        return c.red;
    }

    static zov_test::temp_folder *s_root;
};

zov_test::temp_folder *filekind_icons_test::s_root = nullptr;

TEST_F(filekind_icons_test, a_kind_with_an_icon_shares_one_image)
{
    t_jsurface *first = filekind_nametoicon(gensym("h61kind"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(first), 4);
    EXPECT_NEAR(red_of(first), 0.25, 0.01);
    // Asked for while the first is still held: the same pointer comes back, but as a further
    // reference. Each call therefore needs a destroy of its own.
    t_jsurface *second = filekind_nametoicon(gensym("h61kind"));
    EXPECT_EQ(second, first);
    jgraphics_surface_destroy(first);
    jgraphics_surface_destroy(second);
    // The cache's own reference keeps the image.
    t_jsurface *third = filekind_nametoicon(gensym("h61kind"));
    ASSERT_NE(third, nullptr);
    EXPECT_NEAR(red_of(third), 0.25, 0.01);
    jgraphics_surface_destroy(third);
}

TEST_F(filekind_icons_test, names_without_an_image_are_tried_on_every_call)
{
    // The file is the kind's name followed by "_icon.png"; without a kind the name "bogus" takes
    // its place. Each row has its own red, so picking up the wrong file would be noticed.
    const struct {
        const char *kind; // null: no kind
        const char *file;
        double red;
    } rows[] = {
        {"h61late", "h61late_icon.png", 0.5},       // a kind whose icon comes later
        {"h61unknown", "h61unknown_icon.png", 0.75}, // no such kind
        {nullptr, "bogus_icon.png", 1.0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.file);
        t_symbol *kind = r.kind ? gensym(r.kind) : nullptr;
        // This miss has to come before the file is written. If it were remembered, the second call
        // would still answer null although the icon is there by then.
        EXPECT_EQ(filekind_nametoicon(kind), nullptr);
        write_icon(r.file, r.red);
        t_jsurface *icon = filekind_nametoicon(kind);
        ASSERT_NE(icon, nullptr);
        EXPECT_NEAR(red_of(icon), r.red, 0.01);
        jgraphics_surface_destroy(icon);
    }
}

TEST_F(filekind_icons_test, the_cache_is_made_again_after_shutting_down)
{
    t_jsurface *before = filekind_nametoicon(gensym("h61kind"));
    ASSERT_NE(before, nullptr);
    // The test's reference goes before the shutdown, which leaves the image to the cache alone.
    jgraphics_surface_destroy(before);
    filekind_ui_shutdown();
    // No separate start is needed: the first request after a shutdown sets the cache up again and
    // finds the icon as before.
    t_jsurface *after = filekind_nametoicon(gensym("h61kind"));
    ASSERT_NE(after, nullptr);
    EXPECT_NEAR(red_of(after), 0.25, 0.01);
    jgraphics_surface_destroy(after);
    // Making an entry directly for a name with no image gives null as well, not an entry without a
    // picture.
    EXPECT_EQ(filekind_ui_new(gensym("h61nothing")), nullptr);
}

}
