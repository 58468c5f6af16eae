#include "graphics/colortools/swatches.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zov_colortools;

namespace {

zov_test::temp_home *g_home = nullptr;

// Each test starts with empty preferences and the built-in palette.
class swatches_test : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!g_home)
            g_home = new zov_test::temp_home;
        zov_test::kernel_init();
    }
    void SetUp() override
    {
        for (const auto &entry : fs::directory_iterator(settings()))
            fs::remove_all(entry.path());
        swatches_reset();
    }
    // The preferences folder of this run's mode.
    static std::string settings()
    {
        short path = 0;
        char name[4096] = "";
        if (preferences_path(nullptr, 1, &path) == 0)
            path_toabsolutesystempath(path, "", name);
        return name;
    }
    static void write_file(const std::string &name, const std::string &json)
    {
        std::ofstream(settings() + "/" + name) << json;
    }
    static std::string swatch_list(int count, double red)
    {
        std::string list;
        for (int i = 0; i < count; ++i)
            list += (i ? ", " : "") + std::string("{\"color\": [") + std::to_string(red) + ", 0.5, 0.25, 1.0]}";
        return "{\"swatches\": [" + list + "]}";
    }
    static short prefs()
    {
        short path = 0;
        EXPECT_EQ(preferences_path(nullptr, 1, &path), 0);
        return path;
    }
};

TEST_F(swatches_test, the_built_in_palette_turns_bytes_into_fractions_to_six_places)
{
    EXPECT_EQ(swatches_getcount(), k_swatches_count);
    struct {
        int index;
        double red, green, blue;
    } cases[] = {
        {0, 0, 0, 0}, {1, 1, 1, 1}, {8, 0.811765, 0.372549, 0.372549}, {39, 0.513726, 0.435294, 0.490196},
        {52, 0.96, 0.44, 0.48}, {55, 0.741176, 0.184314, 0.756863},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.index);
        t_jrgba rgba = swatches_getcolor(c.index);
        EXPECT_DOUBLE_EQ(rgba.red, c.red);
        EXPECT_DOUBLE_EQ(rgba.green, c.green);
        EXPECT_DOUBLE_EQ(rgba.blue, c.blue);
        EXPECT_EQ(rgba.alpha, 1.0);
    }
    EXPECT_EQ(swatches_getnumberformat(), 2);
}

TEST_F(swatches_test, a_file_changes_only_its_own_entries_up_to_56)
{
    for (int count : {10, 60}) {
        SCOPED_TRACE(count);
        swatches_reset();
        write_file("many.zovswatches", swatch_list(count, 0.125));
        EXPECT_EQ(swatches_read("many.zovswatches", prefs()), 0);
        int changed = 0;
        for (int i = 0; i < k_swatches_count; ++i)
            changed += swatches_getcolor(i).red == 0.125;
        EXPECT_EQ(changed, std::min(count, k_swatches_count));
        EXPECT_EQ(swatches_getcolor(count < 56 ? count : 55).red, count < 56 ? 0.592157 : 0.125);
    }
}

TEST_F(swatches_test, malformed_entries_and_files_change_nothing)
{
    write_file("mixed.zovswatches",
               R"({"swatches": [{"color": [0.1, 0.2, 0.3]}, 7, {"color": [0.1, 0.2, 0.3, 0.4]}]})");
    write_file("empty.zovswatches", R"({"swatches": []})");
    write_file("other.zovswatches", R"({"colours": 1})");
    std::ofstream(settings() + "/broken.zovswatches") << "{ not json";
    short path = prefs();
    EXPECT_EQ(swatches_read("mixed.zovswatches", path), 0);
    EXPECT_EQ(swatches_getcolor(0).red, 0.0);     // three numbers: left alone
    EXPECT_EQ(swatches_getcolor(1).red, 1.0);     // not a dictionary
    EXPECT_EQ(swatches_getcolor(2).alpha, 0.4);
    for (const char *name : {"empty.zovswatches", "other.zovswatches", "broken.zovswatches", "missing.zovswatches"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(swatches_read(name, path), -1);
    }
    EXPECT_EQ(swatches_getcolor(3).red, 0.827451);
}

TEST_F(swatches_test, the_first_count_loads_the_preferences_file_else_the_older_one)
{
    write_file("swatches.zovswatches", R"({"colours": 1})");
    write_file("swatches.zovpref", swatch_list(1, 0.75));
    EXPECT_EQ(swatches_getcolor(0).red, 0.0);
    swatches_getcount();
    EXPECT_EQ(swatches_getcolor(0).red, 0.75);
    EXPECT_FALSE(swatches_isdirty());

    // Only once: a later file is not read.
    write_file("swatches.zovswatches", swatch_list(1, 0.5));
    swatches_getcount();
    EXPECT_EQ(swatches_getcolor(0).red, 0.75);
}

TEST_F(swatches_test, shut_down_writes_all_56_only_when_dirty)
{
    const std::string file = settings() + "/swatches.zovswatches";
    swatches_getcount();
    swatches_shutdown();
    EXPECT_FALSE(fs::exists(file));

    t_jrgba c = {0.2, 0.4, 0.6, 0.8};
    swatches_setcolor(4, c);
    EXPECT_TRUE(swatches_isdirty());
    swatches_shutdown();
    ASSERT_TRUE(fs::exists(file));
    t_dictionary *d = nullptr;
    ASSERT_EQ(dictionary_read("swatches.zovswatches", prefs(), &d), 0);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("swatches"), &ac, &av), 0);
    ASSERT_EQ(ac, 56);
    auto color_of = [&](int i) {
        long cc = 0;
        t_atom *cv = nullptr;
        dictionary_getatoms(reinterpret_cast<t_dictionary *>(atom_getobj(av + i)), gensym("color"), &cc, &cv);
        std::vector<double> out;
        for (long k = 0; k < cc; ++k)
            out.push_back(atom_getfloat(cv + k));
        return out;
    };
    EXPECT_EQ(color_of(4), (std::vector<double>{0.2, 0.4, 0.6, 0.8}));
    EXPECT_EQ(color_of(1), (std::vector<double>{1, 1, 1, 1}));
    object_free(d);

    swatches_reset();
    swatches_getcount();
    EXPECT_DOUBLE_EQ(swatches_getcolor(4).alpha, 0.8);
}

TEST_F(swatches_test, only_the_three_formats_are_kept)
{
    for (int f : {3, 0, 4, 1}) {
        swatches_setnumberformat(f);
    }
    EXPECT_EQ(swatches_getnumberformat(), 1);
}

}
