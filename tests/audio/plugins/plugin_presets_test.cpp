// Preset files and base-64 state of the hosted test plug-in.
#include "tests/audio/plugins/plugin_host.h"

#include "core/path/files/fileformat.h"
#include "support/path_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using zov_test::direct;
using zov_test::object_ptr;
using zov_test::PluginHostTest;

using filetypes_fn = void (*)(void *, uint32_t *, t_symbol **, short *, long);
using presetfile_fn = void (*)(void *, const char *, short, long);

// Parallel lists: types[i] belongs to extensions[i].
struct kinds {
    std::vector<uint32_t> types;
    std::vector<std::string> extensions;
};

kinds kinds_of(void *x, long which)
{
    // The method is not told the arrays' size, so two entries are the most it may write.
    uint32_t types[2] = {};
    t_symbol *extensions[2] = {};
    // Starts below zero, so a method that leaves count alone yields empty lists and no unset
    // entries are read.
    short count = -1;
    direct<filetypes_fn>(x, "presetfiletypes")(x, types, extensions, &count, which);
    kinds out;
    for (short i = 0; i < count; ++i) {
        out.types.push_back(types[i]);
        out.extensions.push_back(extensions[i]->s_name);
    }
    return out;
}

// Reads parameter 0. The -1 stays if the method writes nothing, and then fails the comparisons
// with the gains set by these tests.
double gain_of(void *x)
{
    double value = -1;
    direct<void (*)(void *, long, double *)>(x, "getparameter")(x, 0, &value);
    return value;
}

void set_gain(void *x, double value)
{
    direct<void (*)(void *, long, double)>(x, "setparameter")(x, 0, value);
}

// Directory iteration has no fixed order, so the names are sorted to compare with a literal list.
// A missing folder throws.
std::vector<std::string> files_in(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The program's rows for the preset suffixes: here a file's type comes
// from its suffix.
void add_preset_formats()
{
    // The table is found relative to the fixtures, two folders above their root. If it cannot be
    // opened the loop ends at once, and the count at the end fails.
    std::ifstream in(zov_test::fixtures_root().parent_path().parent_path() / "app/init/zov-fileformats.txt");
    std::string word, suffix, type;
    int found = 0;
    while (in >> word) {
        // Reads word by word: only after "fileformat" are the next two words taken as suffix and
        // type. A row's remaining words are then skipped one at a time, until the next
        // "fileformat".
        if (word != "fileformat" || !(in >> suffix >> type))
            continue;
        if (suffix == ".vstpreset" || suffix == ".vst3preset") {
            fileformat_add(gensym(suffix.c_str()), gensym(type.c_str()), 0, gensym("plug-in preset"),
                           gensym("pluginpreset"));
            ++found;
        }
    }
    // Exactly one row for each suffix: a missing or repeated row shows up here, before it can
    // confuse the type checks.
    EXPECT_EQ(found, 2);
}

class PluginPresetTest : public PluginHostTest {
protected:
    // The base goes first, because it registers the class and makes the owner that make_vst3
    // passes on. The folder is created before its id is taken.
    void SetUp() override
    {
        PluginHostTest::SetUp();
        add_preset_formats();
        std::filesystem::create_directories(folder);
        path = zov_test::folder_id(folder);
        x = make_vst3();
        ASSERT_NE(x, nullptr);
    }
    // Initialised from home, a base member, which is already constructed at this point.
    std::string folder = home / "presets";
    short path = 0;
    // Destroyed before the base's members, so the wrapper is gone before its owner and the home
    // folder.
    object_ptr x;
};

// Selectors 0 and 2 list both kinds in the same order, while 1 and 3 list none.
TEST_F(PluginPresetTest, vst3_preset_kinds)
{
    const uint32_t v3p2 = zov_test::type_code("V3p2"), v3ps = zov_test::type_code("V3ps");
    for (long which : {0L, 2L}) {
        const kinds k = kinds_of(x.get(), which);
        EXPECT_EQ(k.types, (std::vector<uint32_t>{v3p2, v3ps})) << which;
        EXPECT_EQ(k.extensions, (std::vector<std::string>{"vstpreset", "vst3preset"})) << which;
    }
    EXPECT_TRUE(kinds_of(x.get(), 1).types.empty());
    EXPECT_TRUE(kinds_of(x.get(), 3).types.empty());
}

TEST_F(PluginPresetTest, saved_names_get_the_state_extension_unless_they_ask_for_a_preset)
{
    auto save = direct<presetfile_fn>(x.get(), "savepresetfile");
    save(x.get(), "plain", path, 0);
    // Trailing dots are dropped before the suffix is added, so this becomes "dots.vst3preset" in
    // the list below.
    save(x.get(), "dots...", path, 0);
    save(x.get(), "kept.vst3preset", path, 0);
    save(x.get(), "preset.vstpreset", path, 0);
    save(x.get(), "", path, 0);
    // Written in sorted order, as files_in returns it. The whole folder is compared, so an extra
    // file fails the test too.
    EXPECT_EQ(files_in(folder), (std::vector<std::string>{"dots.vst3preset", "kept.vst3preset", "plain.vst3preset",
                                                          "preset.vstpreset"}));
    // ".vstpreset" holds the format's own preset data, the others the whole
    // state the host keeps.
    std::ifstream in(folder + "/preset.vstpreset", std::ios::binary);
    // Four characters with no terminator, which is why the string below is built with an explicit
    // length. A short or absent file leaves zeros that do not match.
    char head[4] = {};
    in.read(head, 4);
    EXPECT_EQ(std::string(head, 4), "VST3");
    // Types come from the suffixes here.
    for (const auto &[name, code] : {std::pair{"plain.vst3preset", "V3ps"}, std::pair{"preset.vstpreset", "V3p2"}}) {
        t_fileinfo info{};
        EXPECT_EQ(path_fileinfo(name, path, &info), 0) << name;
        EXPECT_EQ(info.type, zov_test::type_code(code)) << name;
    }
}

// Both formats must bring back the gain, although one holds the host's whole state and the other
// the format's own data.
TEST_F(PluginPresetTest, files_load_back_by_their_type)
{
    auto save = direct<presetfile_fn>(x.get(), "savepresetfile");
    auto load = direct<presetfile_fn>(x.get(), "loadpresetfile");
    for (const char *name : {"state.vst3preset", "preset.vstpreset"}) {
        set_gain(x.get(), 0.8);
        save(x.get(), name, path, 0);
        // Moves the gain away from the saved value; otherwise a load that did nothing would pass.
        set_gain(x.get(), 0.1);
        load(x.get(), name, path, 0);
        // The tolerance leaves room for a gain stored as a float: 0.8 becomes about 0.80000001.
        EXPECT_NEAR(gain_of(x.get()), 0.8, 1e-6) << name;
    }
    // A file that is not there changes nothing.
    load(x.get(), "missing.vst3preset", path, 0);
    EXPECT_NEAR(gain_of(x.get()), 0.8, 1e-6);
}

TEST_F(PluginPresetTest, base64_blobs_carry_the_whole_state_and_count_their_zero)
{
    set_gain(x.get(), 0.3);
    unsigned long length = 0;
    char *text = nullptr;
    direct<void (*)(void *, long, unsigned long *, char **)>(x.get(), "getpresetblobbase64")(x.get(), 0, &length,
                                                                                           &text);
    ASSERT_NE(text, nullptr);
    // The length includes the terminating zero, so 100 characters of text report 101.
    EXPECT_EQ(length, std::strlen(text) + 1);
    // Changed after the blob was taken, so that the 0.3 below can only come from the blob.
    set_gain(x.get(), 0.9);
    direct<void (*)(void *, long, const char *)>(x.get(), "setpresetblobbase64")(x.get(), 0, text);
    EXPECT_NEAR(gain_of(x.get()), 0.3, 1e-6);
    // Bank or not, VST3 gives the whole state.
    EXPECT_EQ(zov_test::blob_of(x.get(), 0), zov_test::blob_of(x.get(), 1));
    // The text is this test's to free, and only after setpresetblobbase64 has read it.
    sysmem_freeptr(text);
}

TEST_F(PluginPresetTest, user_presets_are_none_here)
{
    // Starts as a real string, so the null below proves that the method wrote to it.
    const char *name = "unchanged";
    direct<void (*)(void *, long, const char **)>(x.get(), "getpresetname")(x.get(), 0, &name);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(object_attr_getlong(x.get(), gensym("presetcount")), 0);
}

}
