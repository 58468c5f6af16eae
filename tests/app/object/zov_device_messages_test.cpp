// Device files written from patchers and opened as test devices.
#include "app/object/zov_object.h"

#include "support/app_patchers.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/file_size_limit.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "support/temp_home.h"
#include "zov/dispatch.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using zov_test::L;
using zov_test::S;

// The folder dialog answers with the folder the test chose.
short g_chosen_folder = 0;

// Takes the place of the real dialog, so the tests run without a user. A result of 1 means
// cancelled and leaves the path alone, while 0 means that the path was filled in. Folder id 0
// stands for "cancel" here, so it cannot be used as a choice.
extern "C" short jdialog_choosefolder(short *path, short)
{
    if (!g_chosen_folder)
        return 1;
    *path = g_chosen_folder;
    return 0;
}

namespace {

// The smallest useful patcher, with one box and no lines. Device files must hold these bytes
// unchanged, and the expected sizes are taken from this string, so its text can be edited without
// touching the checks.
const std::string kPatcher = R"({"patcher": {"fileversion": 1, "rect": [0, 0, 200, 200], "boxes": [
  {"box": {"id": "obj-1", "zovclass": "newobj", "text": "print device", "patching_rect": [10, 10, 60, 20]}}],
  "lines": []}})";

std::string read_bytes(const std::string &path)
{
    // Binary mode keeps every byte as it is on disk. A file that cannot be opened gives an empty
    // string, which the size checks of the callers then report.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads four bytes with the lowest first, so 40 01 00 00 in hex gives 0x140, or 320. Each byte
// becomes unsigned before it is widened, otherwise one of 0x80 or more would fill the upper bits
// with ones. There is no bounds check, so callers compare the file size first.
uint32_t le32(const std::string &b, size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Every test has its own temporary home with a fresh "dev" folder. The search path is global and
// points into that home, so TearDown clears it while the home, a member of the fixture, still
// exists.
class zov_device_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::app_patchers_init(); }
    void SetUp() override
    {
        // The second dot in the name is deliberate: the device must become "a.b.zdev", so only the
        // last extension may be replaced.
        zov_test::write_file(home / "dev/a.b.zovpat", kPatcher);
        zov_test::search_path_set({zov_test::disk(home / "dev")});
    }
    void TearDown() override { zov_test::search_path_set({}); }
    static void send(const char *selector, std::vector<t_atom> args = {})
    {
        object_method_typed(gensym("zov")->s_thing, gensym(selector), static_cast<long>(args.size()), args.data(),
                            nullptr);
    }
    // Turns a folder below the home into the path id that messages and the dialog work with. The
    // name part that the call also fills in is not needed.
    short folder(const std::string &child) const
    {
        short id = 0;
        char name[MAX_PATH_CHARS];
        path_frompathname(zov_test::disk(home / child).c_str(), &id, name);
        return id;
    }
    short dev() const { return folder("dev"); }
    std::vector<std::string> tree(const std::string &child) const
    {
        std::vector<std::string> names;
        // Folders are marked by "/" in place of their contents and are left out, so the result
        // lists files only and an empty folder does not show.
        for (const auto &[name, bytes] : zov_test::file_tree(home / child))
            if (bytes != "/")
                names.push_back(name);
        return names;
    }

    zov_test::temp_home home;
};

TEST_F(zov_device_test, makezdev_writes_the_kind_annotation_and_patcher_blocks)
{
    const struct {
        std::vector<t_atom> args; // the folder, when needed, is added below
        const char *kind;
        std::string annotation; // with its zero byte; empty: no block
    } rows[] = {
        {{S("midi"), S("a.b.zovpat")}, "mmmm", ""},
        {{S("a.b.zovpat")}, "aaaa", ""}, // one atom: no file name, the dialog is cancelled
        {{S("i"), S("a.b.zovpat")}, "iiii", ""},
        {{S("notealgorithm_generator"), S("a.b.zovpat")}, "nagg", ""},
        {{S("notealgorithm_transformation"), S("a.b.zovpat")}, "natt", ""},
        {{S("a.b.zovpat"), S("unused")}, "aaaa", ""}, // an unknown kind: the first atom is the file
        {{S("m"), S("a.b.zovpat"), L(0), S("abc")}, "mmmm", std::string("abc", 4)},
        {{S("audio"), S("a.b.zovpat"), L(0)}, "aaaa", ""},
    };
    const std::string out = home / "dev/a.b.zdev";
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.kind) + " " + std::to_string(r.args.size()));
        // Removes the output of the row before, so a row that writes nothing cannot pass on an old
        // file.
        std::filesystem::remove(out);
        std::vector<t_atom> args = r.args;
        // The 0 in the table is a placeholder, because the folder id is known only once the
        // temporary home exists.
        if (args.size() >= 3)
            args[2] = L(dev());
        send("makezdev", args);
        if (r.args.size() == 1) {
            EXPECT_FALSE(std::filesystem::exists(out));
            continue;
        }
        const std::string b = read_bytes(out);
        // The "ampf" tag, its length and the kind take 12 bytes. An annotation block adds an
        // 8-byte header and its text: "abc" with its zero byte is 4 bytes long, so the patcher
        // block starts at 12 + 8 + 4 = 24 and its contents at 32.
        const size_t head = 12 + (r.annotation.empty() ? 0 : 8 + r.annotation.size());
        // Has to come before the reads below and stop the test on a wrong size, since they use
        // fixed offsets into the file.
        ASSERT_EQ(b.size(), head + 8 + kPatcher.size());
        EXPECT_EQ(b.substr(0, 4), "ampf");
        EXPECT_EQ(le32(b, 4), 4u);
        EXPECT_EQ(b.substr(8, 4), r.kind);
        if (!r.annotation.empty()) {
            EXPECT_EQ(b.substr(12, 4), "anno");
            EXPECT_EQ(le32(b, 16), r.annotation.size());
            EXPECT_EQ(b.substr(20, r.annotation.size()), r.annotation);
        }
        EXPECT_EQ(b.substr(head, 4), "ptch");
        EXPECT_EQ(le32(b, head + 4), kPatcher.size());
        EXPECT_EQ(b.substr(head + 8), kPatcher);
    }
}

TEST_F(zov_device_test, a_failed_makezdev_leaves_the_old_device_file)
{
    const std::string out = home / "dev/a.b.zdev";
    const std::string old(64, 'o');
    zov_test::write_file(out, old);
    zov_test::console_capture console;
    {
        // Room for the old file's size but not for the new one.
        zov_test::file_size_limit limit(old.size());
        ASSERT_TRUE(limit.set());
        send("makezdev", {S("midi"), S("a.b.zovpat")});
    }
    EXPECT_EQ(read_bytes(out), old);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"Could not open a.b.zdev for writing"});
}

TEST_F(zov_device_test, makezdev_with_a_missing_or_empty_source_writes_nothing)
{
    zov_test::write_file(home / "dev/empty.zovpat", "");
    zov_test::console_capture console;
    send("makezdev", {S("midi"), S("nosuch.zovpat")});
    // This source exists but has no bytes. It is treated like a missing one: no device file, and
    // no line in the console either.
    send("makezdev", {S("midi"), S("empty.zovpat"), L(dev())});
    EXPECT_FALSE(std::filesystem::exists(home / "dev/nosuch.zdev"));
    EXPECT_FALSE(std::filesystem::exists(home / "dev/empty.zdev"));
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
}

TEST_F(zov_device_test, openzdev_makes_the_test_device_from_a_written_file)
{
    send("makezdev", {S("midi"), S("a.b.zovpat")});
    // Patchers may already be open in the shared kernel, so the test compares counts before and
    // after and does not expect a fixed number.
    const long before = zov_test::top_patchers();
    send("openzdev", {S("a.b.zdev")});
    const long after = zov_test::top_patchers();
    EXPECT_EQ(after, before + 1);
    // A name that is not found asks, and the cancelled dialog opens nothing.
    send("openzdev", {S("nosuch.zdev")});
    send("openzdev");
    EXPECT_EQ(zov_test::top_patchers(), after);
}

TEST_F(zov_device_test, snippets_mirror_the_folder_and_skip_ways_back_into_it)
{
    zov_test::write_file(home / "src/one.zovpat", kPatcher);
    zov_test::write_file(home / "src/notes.txt", "not a patcher");
    zov_test::write_file(home / "src/deep/two.zovpat", kPatcher);
    std::filesystem::create_directories(home / "Desktop");
    // A link back to the source, and one to the desktop that will hold the target.
    std::filesystem::create_directory_symlink(home / "src", home / "src/deep/loop");
    std::filesystem::create_directory_symlink(home / "Desktop", home / "src/desk");
    // Puts the desktop inside the temporary home, so the converted folder does not land on the
    // desktop of whoever runs the test.
    zov_test::scoped_env desktop("XDG_DESKTOP_DIR", (home / "Desktop").c_str());
    g_chosen_folder = folder("src");
    send("zovpat_to_zovsnip");
    // The second run must not write into the folder of the first. It gets a new one with a number
    // added, "Converted Snippets 1".
    send("zovpat_to_zovsnip");
    g_chosen_folder = 0;
    send("zovpat_to_zovsnip"); // cancelled: no third folder
    // The numbered folder comes first because a space sorts before a slash. The text file and both
    // links are absent, and the "deep" subfolder is kept.
    const std::vector<std::string> expected = {"Converted Snippets 1/deep/two.zovsnip",
                                               "Converted Snippets 1/one.zovsnip",
                                               "Converted Snippets/deep/two.zovsnip", "Converted Snippets/one.zovsnip"};
    EXPECT_EQ(tree("Desktop"), expected);
}

TEST_F(zov_device_test, snippets_of_the_desktop_itself_leave_out_the_target)
{
    zov_test::write_file(home / "Desktop/one.zovpat", kPatcher);
    zov_test::scoped_env desktop("XDG_DESKTOP_DIR", (home / "Desktop").c_str());
    // The source is now the folder in which the target is created, so the walk comes across its
    // own output folder. That folder must be skipped, leaving one converted file next to the
    // untouched original.
    g_chosen_folder = folder("Desktop");
    send("zovpat_to_zovsnip");
    // The choice is a global, so it goes back to "cancelled" for the tests that run later.
    g_chosen_folder = 0;
    EXPECT_EQ(tree("Desktop"), (std::vector<std::string>{"Converted Snippets/one.zovsnip", "one.zovpat"}));
}

}
