/*
 * Checks how an external stored in a collective becomes a bundle on disk again. The fixture writes
 * a small collective file, opens it and holds a reference while a test works on it. The tests then
 * rebuild the bundle from its stored pieces, go through the load call that does the same in the
 * zvt folder, or copy the bundle from a known disk folder. Results are judged by the return code
 * and by comparing the folder tree with an expected map in which "/" marks a folder.
 */
#include "core/path/collectives/xpcoll.h"
#include "support/collective_writer.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/zip_writer.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using zov_test::collective_item;
using zov_test::four_cc;
using zov_test::temp_folder;

const char *kPlist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>synthcode</string>"
                     "</dict></plist>\n";

class XpcollExtern : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        xpcoll_init();
    }

    // Hands back null when the open fails, so callers check the pointer before using it. On
    // success the collective carries one reference, which keeps it alive until the test itself
    // calls xpcoll_free.
    t_xpcoll *open(const std::vector<collective_item> &items)
    {
        zov_test::write_collective("ext.zvf", folder(), items);
        t_xpcoll *x = xpcoll_open("ext.zvf", folder(), four_cc("zv@c"), 0, 0, nullptr);
        if (x)
            xpcoll_reference(x);
        return x;
    }
    short folder() { return zov_test::folder_id(tmp.path()); }

    temp_folder tmp, out;
};

TEST_F(XpcollExtern, a_bundle_is_rebuilt_from_its_pieces)
{
    struct row {
        const char *what;
        std::vector<collective_item> items;
        long result;
        std::map<std::string, std::string> tree; // below the bundle; empty: no bundle at all
    };
    // The stored names start with "Synth/", the external's name without its extension, and the
    // last part tells which piece it is. The last row has a plist but neither executable nor
    // zipfile, so -1 is expected and no folder may remain.
    const row rows[] = {
        {"every piece",
         {{"Synth.zvo", "iLaX", 0, ""},
          {"Synth/plist", "TEXT", 0, kPlist},
          {"Synth/executable", "iLaX", 0, "ELF?"},
          {"Synth/resource", "rsrc", 0, "res"},
          {"Synth/resfile/Icon.PNG", "PNG ", 0, "png"}},
         0,
         {{"Contents", "/"},
          {"Contents/Info.plist", kPlist},
          {"Contents/PkgInfo", "iLaX????"},
          {"Contents/Linux", "/"},
          {"Contents/Linux/synthcode", "ELF?"},
          {"Contents/Resources", "/"},
          {"Contents/Resources/Synth.rsrc", "res"},
          {"Contents/Resources/icon.png", "png"}}},
        {"no plist: NAME.so and no PkgInfo",
         {{"Synth.zvo", "iLaX", 0, ""}, {"Synth/executable", "iLaX", 0, "ELF!"}},
         0,
         {{"Contents", "/"}, {"Contents/Linux", "/"}, {"Contents/Linux/Synth.so", "ELF!"}}},
        {"a zipped bundle",
         {{"Synth.zvo", "iLaX", 0, ""},
          {"Synth/zipfile", "iLaX", 0,
           [] {
               // The names in the zip already begin with the bundle's folder, so
               // "Synth.zvo/Contents/Linux/Synth.so" has to end up at that same path below the
               // destination and not one level deeper.
               zov_test::zip_writer z;
               z.add("Synth.zvo/Contents/Linux/Synth.so", "zipped elf");
               return z.bytes();
           }()}},
         0,
         {{"Contents", "/"}, {"Contents/Linux", "/"}, {"Contents/Linux/Synth.so", "zipped elf"}}},
        {"plist without executable", {{"Synth.zvo", "iLaX", 0, ""}, {"Synth/plist", "TEXT", 0, kPlist}}, -1, {}},
    };
    for (const row &r : rows) {
        t_xpcoll *x = open(r.items);
        ASSERT_NE(x, nullptr) << r.what;
        // Stored as "Synth.zvo" but looked up in lower case. The write call below gets both
        // spellings, and the bundle on disk is expected under the stored one.
        t_xpcentry *e = xpcoll_entrynamed(x, "synth.zvo");
        ASSERT_NE(e, nullptr);
        short dest = zov_test::folder_id(out.path());
        EXPECT_EQ(xpcoll_writemachoextern(x, e, "synth.zvo", "Synth.zvo", dest, 0), r.result) << r.what;
        std::string bundle = out / "Synth.zvo";
        if (r.tree.empty())
            EXPECT_FALSE(fs::exists(bundle)) << r.what << ": nothing is left behind";
        else
            EXPECT_EQ(zov_test::file_tree(bundle), r.tree) << r.what;
        // All rows write to the same bundle path, so it must be gone before the next row.
        // Otherwise old files would show up in that row's tree, or make the last row's check for
        // an absent bundle fail.
        fs::remove_all(bundle);
        xpcoll_free(x);
    }
}

TEST_F(XpcollExtern, loading_rebuilds_into_zvt_and_replaces_an_older_copy)
{
    t_xpcoll *x = open({{"Synth.zvo", "iLaX", 0, ""},
                        {"notanexternal.txt", "TEXT", 0, "x"},
                        {"Synth/executable", "iLaX", 0, "not an ELF object"}});
    ASSERT_NE(x, nullptr);
    short vol = xpcoll_getvol(x);
    char zvt[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_toabsolutesystempath(xpcoll_zvtpath(), nullptr, zvt), 0);
    // This file has a name that the rebuilt bundle does not use. If the load merged into the
    // existing folder instead of replacing it, old.so would appear in the exact comparison below.
    zov_test::write_file(std::string(zvt) + "/Synth.zvo/Contents/Linux/old.so", "older copy");
    zov_test::console_capture console;
    // A piece that is no object for this machine is refused at load.
    EXPECT_EQ(xpcoll_extload("Synth.zvo", gensym("synth"), vol), -1);
    // The load has returned -1, yet the rebuilt bundle is expected to stay in the zvt folder: the
    // pieces are written first and the object is judged afterwards.
    EXPECT_EQ(zov_test::file_tree(std::string(zvt) + "/Synth.zvo"),
              (std::map<std::string, std::string>{{"Contents", "/"},
                                                  {"Contents/Linux", "/"},
                                                  {"Contents/Linux/Synth.so", "not an ELF object"}}));
    struct refused {
        const char *name;
        short vol;
    };
    // Two cases pair a valid name with a volume id that is not this collective's, and two pair the
    // right volume with an unsuitable name. The text file does exist in the collective, so its
    // refusal rests on what it is, not on a failed lookup.
    for (const refused &r : {refused{"Synth.zvo", -3}, refused{"Synth.zvo", 9999}, refused{"notanexternal.txt", vol},
                             refused{"missing.zvo", vol}})
        EXPECT_EQ(xpcoll_extload(r.name, gensym("synth"), r.vol), -1) << r.name << " " << r.vol;
    // The zvt folder is not one of the fixture's temporary folders, so the bundle has to be
    // removed by hand.
    fs::remove_all(std::string(zvt) + "/Synth.zvo");
    xpcoll_free(x);
}

TEST_F(XpcollExtern, an_external_copied_from_its_disk_folder)
{
    zov_test::write_file(tmp / "Disk.zvo/Contents/Linux/Disk.so", "disk");
    t_xpcoll *x = open({{"Disk.zvo", "iLaX", 0, ""}});
    ASSERT_NE(x, nullptr);
    t_xpcentry *e = xpcoll_entrynamed(x, "disk.zvo");
    short dest = zov_test::folder_id(out.path());
    EXPECT_EQ(xpcoll_copymachoextern(nullptr, e, dest), -1) << "no disk folder known yet";
    // The entry needs the folder that contains Disk.zvo, not the path of the bundle itself. The
    // same call that failed before this assignment now succeeds, with the collective argument
    // still null.
    e->e_diskpath = folder();
    EXPECT_EQ(xpcoll_copymachoextern(nullptr, e, dest), 0);
    EXPECT_EQ(zov_test::read_file(out / "Disk.zvo/Contents/Linux/Disk.so"), "disk");
    xpcoll_free(x);
}

} // namespace
