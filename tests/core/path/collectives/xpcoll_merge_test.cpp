/*
 * Checks how a collective's entries are compared with files on the search path and then written
 * out. Merging has two steps: xpcoll_initmerge gives the entries an action by size, date and
 * flags, and xpcoll_merge carries the actions out, so tests change a decision between the two.
 * Unfreezing a device runs the comparison again itself before it writes. As the tests use the
 * numbers, 0 is undecided, 2 takes the collective's version, 3 keeps the disk's, and 1 is given
 * where nothing needs to be written. File dates are set explicitly because they decide the
 * outcome.
 */
#include "core/path/collectives/xpcoll.h"

#include "core/object/messages/dispatch.h"
#include "support/collective_writer.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "support/zip_writer.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using zov_test::collective_item;
using zov_test::four_cc;
using zov_test::temp_folder;

constexpr uint32_t kDate = 3800000000u; // seconds since 1904, in 2024

// A device that counts what the unfreeze asks of it.
struct fake_device {
    // Must stay the first member: the tests pass &device->ob to the kernel, and the methods below
    // receive the same address as a fake_device.
    t_object ob;
    // Counts the calls of "setunfreezing" and ignores their argument. One unfreeze is expected to
    // add two, one to mark the device and one to unmark it.
    long unfreezing;
    short project;
};

// The static local runs the registration once, on the first call, so later calls reuse the same
// class instead of registering the name again.
t_class *device_class()
{
    static t_class *c = [] {
        t_class *k = class_new("xpcoll_test_device", nullptr, nullptr, sizeof(fake_device), nullptr, 0);
        class_addmethod(k, fn_cast<method>(+[](fake_device *d) { ++d->unfreezing; }), "setunfreezing",
                        ATOM_PRIVATE, 0);
        // A method's result travels as a pointer, so the folder id is widened to a pointer-sized
        // integer before the cast.
        class_addmethod(
            k, fn_cast<method>(+[](fake_device *d) { return reinterpret_cast<void *>(t_ptr_int{d->project}); }),
            "getprojectpath", ATOM_PRIVATE, 0);
        return k;
    }();
    return c;
}

// Two folders keep the sides apart: the collective file lies in store, while disk is the search
// path on which its entries are looked up. A test that needs a real project folder replaces the
// search path, and TearDown empties it for the next test.
class XpcollMerge : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        xpcoll_init();
    }
    void SetUp() override { zov_test::search_path_set({disk.path()}); }
    void TearDown() override
    {
        // x is still null when a test never opened a collective or the open failed.
        if (x)
            xpcoll_free(x);
        zov_test::search_path_set({});
    }

    void open(const std::vector<collective_item> &items)
    {
        zov_test::write_collective("frozen.zvf", zov_test::folder_id(store.path()), items);
        x = xpcoll_open("frozen.zvf", zov_test::folder_id(store.path()), four_cc("zv@c"), 0, 0, nullptr);
        ASSERT_NE(x, nullptr);
        xpcoll_reference(x);
    }
    // A file on the search path with the given date.
    void on_disk(const char *name, const std::string &data, uint32_t date)
    {
        // The date has to be set after the write, since writing the file would set it to the
        // current time.
        zov_test::write_file(disk / name, data);
        ASSERT_EQ(path_setfilemoddate(name, zov_test::folder_id(disk.path()), date), 0);
    }
    long action(const char *name) { return xpcentry_mergeaction(xpcoll_entrynamed(x, name)); }

    temp_folder store, disk;
    t_xpcoll *x = nullptr;
};

TEST_F(XpcollMerge, comparing_entries_with_the_disk)
{
    // The size and date of same.txt match its entry, five bytes at kDate. Each of the next two
    // files differs in one respect: older.txt is 60 seconds older at the same size, and
    // resized.txt has four bytes at the same date. Either difference alone must count as a
    // conflict.
    on_disk("same.txt", "12345", kDate);
    on_disk("older.txt", "12345", kDate - 60);
    on_disk("resized.txt", "1234", kDate);
    on_disk("low.txt", "other", kDate - 60);
    on_disk("main.zovpat", "{}", kDate - 60);
    zov_test::write_file(disk / "Synth.zvo/Contents/Linux/Synth.so", "a different size");
    // Dates the bundle folder itself. The object inside has a different size from the empty entry,
    // yet the row below expects action 1, so for an external the size must not decide.
    ASSERT_EQ(path_setfilemoddate("Synth.zvo", zov_test::folder_id(disk.path()), kDate), 0);
    open({{"same.txt", "TEXT", 0, "12345", kDate},
          {"older.txt", "TEXT", 0, "12345", kDate},
          {"resized.txt", "TEXT", 0, "12345", kDate},
          {"missing.txt", "TEXT", 0, "12345", kDate},
          {"low.txt", "TEXT", XPCOLL_FLAG_LOWPRIORITY, "12345", kDate},
          {"lowmissing.txt", "TEXT", XPCOLL_FLAG_LOWPRIORITY, "12345", kDate},
          {"main.zovpat", "JSON", XPCOLL_FLAG_MAIN, "{ }", kDate},
          {"kept.txt", "TEXT", XPCOLL_FLAG_NOMERGE, "12345", kDate},
          {"Synth.zvo", "iLaX", 0, "", kDate},
          {"media/zipfolder", "fold", 0, "zip", kDate}});
    EXPECT_EQ(xpcoll_initmerge(x, 0), 3) << "low-priority entries, one missing on disk";
    struct row {
        const char *name;
        long action;
        bool conflict;
    };
    // Action and conflict are separate answers. missing.txt takes the collective's version without
    // a conflict, as there is nothing on disk to lose, while low.txt conflicts and still leaves
    // the disk file alone. lowmissing.txt shows that low priority gives way when the file is
    // absent.
    const row rows[] = {
        {"same.txt", 1, false},    {"older.txt", 2, true},     {"resized.txt", 2, true},
        {"missing.txt", 2, false}, {"low.txt", 1, true},       {"lowmissing.txt", 2, false},
        {"main.zovpat", 1, false}, {"kept.txt", 1, false},     {"Synth.zvo", 1, false},
        {"media/zipfolder", 2, false},
    };
    for (const row &r : rows) {
        EXPECT_EQ(action(r.name), r.action) << r.name;
        EXPECT_EQ(xpcentry_isconflict(xpcoll_entrynamed(x, r.name)), r.conflict ? 1 : 0) << r.name;
    }
    // The conflicts are older.txt, resized.txt and low.txt. None counts as unresolved, because the
    // defaults have already given each of them an action other than 0.
    EXPECT_EQ(xpcoll_numconflicts(x), 3);
    EXPECT_EQ(xpcoll_numunresolvedconflicts(x), 0);
    // The five are older.txt, resized.txt, missing.txt, lowmissing.txt and media/zipfolder. The
    // other five rows have action 1, which the next line counts.
    EXPECT_EQ(xpcoll_nummergeactionusecollective(x), 5);
    EXPECT_EQ(xpcoll_nummergeaction(x, 1), 5);
    EXPECT_EQ(xpcoll_haslowpriority(x), 1);
    // The main document joins with flag 1.
    xpcoll_initmerge(x, 1);
    EXPECT_EQ(action("main.zovpat"), 2);
}

TEST_F(XpcollMerge, a_decision_holds_until_the_disk_file_changes)
{
    on_disk("older.txt", "12345", kDate - 60);
    open({{"older.txt", "TEXT", 0, "12345", kDate}});
    xpcoll_initmerge(x, 0);
    t_xpcentry *e = xpcoll_entrynamed(x, "older.txt");
    xpcentry_setmergeaction(e, 0);
    EXPECT_EQ(xpcoll_numunresolvedconflicts(x), 1) << "the setter marks for recounting";
    // A second initmerge with the same disk file must keep this 3 and not fall back to the default
    // of 2.
    xpcentry_setmergeaction(e, 3);
    xpcoll_initmerge(x, 0);
    EXPECT_EQ(xpcentry_mergeaction(e), 3);
    EXPECT_EQ(xpcoll_nummergeactionusedisk(x), 1);
    // Size and content stay the same and only the date moves, from 60 to 120 seconds before the
    // entry's. That alone is enough to drop the earlier decision.
    on_disk("older.txt", "12345", kDate - 120);
    xpcoll_initmerge(x, 0);
    EXPECT_EQ(xpcentry_mergeaction(e), 2) << "a changed disk file takes the default again";
}

TEST_F(XpcollMerge, entry_flags_and_renaming_by_message)
{
    open({{"a.txt", "TEXT", 0, "a"}, {"main.zovpat", "JSON", XPCOLL_FLAG_MAIN, "{}"}});
    // The number 40 is passed in a pointer-sized argument and comes back the same way, so the
    // reply is cast to an integer before comparing. The name is given in capitals to show that
    // messages match entries in any case.
    object_method(x, gensym("setentryflags"), gensym("A.TXT"), reinterpret_cast<void *>(40));
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("getentryflags"), gensym("a.txt"))), 40);
    EXPECT_EQ(xpcoll_getentryflags(x, gensym("nothing.txt")), 0);
    // A null name stands for the main document, here as in the lookups that follow. After the
    // renaming the entry is found under the lower-case form, while e_storedname keeps the
    // capitals.
    xpcoll_renameentry(x, nullptr, gensym("Renamed.zovpat"));
    EXPECT_EQ(xpcoll_getnamedentry(x, nullptr), xpcoll_entrynamed(x, "renamed.zovpat"));
    EXPECT_STREQ(xpcoll_getnamedentry(x, nullptr)->e_storedname->s_name, "Renamed.zovpat");
}

TEST_F(XpcollMerge, merging_writes_the_chosen_versions_and_backs_up_the_rest)
{
    temp_folder parent;
    short project = 0;
    ASSERT_EQ(path_createfolder(zov_test::folder_id(parent.path()), "project", &project), 0);
    zov_test::search_path_set({parent / "project"});
    zov_test::write_file(parent / "project/replaced.txt", "old disk");
    zov_test::write_file(parent / "project/diskwins.txt", "disk wins");
    // Both files are older than their entries, so both start as conflicts with action 2. Only
    // diskwins.txt is switched to 3 below, which gives one file for each direction of the backup.
    path_setfilemoddate("replaced.txt", project, kDate - 60);
    path_setfilemoddate("diskwins.txt", project, kDate - 60);
    open({{"replaced.txt", "TEXT", 0, "new", kDate},
          {"diskwins.txt", "TEXT", 0, "rejected", kDate},
          {"new.txt", "TEXT", 0, "fresh", kDate},
          {"../outside.txt", "TEXT", 0, "escaped", kDate},
          {"Synth/executable", "iLaX", 0, "piece", kDate},
          {"main.zovpat", "JSON", XPCOLL_FLAG_MAIN, "{}", kDate}});
    xpcoll_initmerge(x, 0);
    xpcentry_setmergeaction(xpcoll_entrynamed(x, "diskwins.txt"), 3);
    zov_test::console_capture console;
    EXPECT_EQ(xpcoll_merge(x, nullptr, zov_test::folder_id(parent.path()), gensym("project"), 2), 0);
    auto tree = zov_test::file_tree(parent / "project");
    std::string backup;
    // The backup folder's name ends in the time of the merge, so it is found by its prefix. The
    // "/" test keeps out the files inside it, whose paths begin the same way.
    for (const auto &[name, data] : tree)
        if (name.rfind("discarded/discarded_", 0) == 0 && data == "/")
            backup = name;
    ASSERT_FALSE(backup.empty());
    // Only the length can be compared, as the time varies: 20 characters of "discarded/discarded_"
    // and 19 of date and time make 39.
    EXPECT_EQ(backup.size(), std::string("discarded/discarded_2024-01-01_00-00-00").size());
    EXPECT_EQ(tree["replaced.txt"], "new");
    EXPECT_EQ(tree[backup + "/replaced.txt"], "old disk");
    EXPECT_EQ(tree["diskwins.txt"], "disk wins");
    // Whichever side loses is kept. Where the collective wins, the old disk file goes to the
    // backup, and where the disk wins, the collective's data goes there instead.
    EXPECT_EQ(tree[backup + "/diskwins.txt"], "rejected");
    EXPECT_EQ(tree["new.txt"], "fresh");
    // The merge was prepared with flag 0, which leaves the main document out.
    EXPECT_EQ(tree.count("main.zovpat"), 0u);
    EXPECT_FALSE(fs::exists(parent / "outside.txt")) << "a name leaving the folder is refused";
    EXPECT_EQ(tree.count("Synth"), 0u) << "pieces of externals are no files of their own";
    // A written file takes the date of its entry and not the time of the merge. Otherwise the next
    // comparison would find a different date and report a conflict.
    uint64_t date = 0;
    path_getfilemoddate("new.txt", project, &date);
    EXPECT_EQ(date, kDate);
    bool copied = false;
    for (const std::string &t : console.texts())
        copied |= t.rfind("copied original disk file from ", 0) == 0;
    EXPECT_TRUE(copied);
}

TEST_F(XpcollMerge, a_disk_file_that_cannot_be_backed_up_is_not_replaced)
{
    temp_folder parent;
    zov_test::write_file(parent / "project/mine.txt", "the user's version");
    // A plain file occupies the name of the backup folder, so the folder cannot be created and the
    // backup has to fail.
    zov_test::write_file(parent / "project/discarded", "a file where the folder would go");
    short project = zov_test::folder_id(parent / "project");
    path_setfilemoddate("mine.txt", project, kDate - 60);
    zov_test::search_path_set({parent / "project"});
    open({{"mine.txt", "TEXT", 0, "collective", kDate}});
    xpcoll_initmerge(x, 0);
    // Makes sure the entry is due to replace the disk file. Without this, the unchanged file below
    // could just mean that no write was planned.
    ASSERT_EQ(action("mine.txt"), 2);
    zov_test::console_capture console;
    xpcoll_merge(x, nullptr, zov_test::folder_id(parent.path()), gensym("project"), 2);
    EXPECT_EQ(zov_test::read_file(parent / "project/mine.txt"), "the user's version");
    std::vector<std::string> texts = console.texts();
    EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                           [](const std::string &t) { return t.rfind("error writing file to ", 0) == 0; }),
              texts.end());
}

TEST_F(XpcollMerge, unfreezing_a_device)
{
    temp_folder parent;
    // "disk" and "coll" both have four bytes, so the conflict comes from the date alone.
    zov_test::write_file(parent / "project/conflict.txt", "disk");
    short project = zov_test::folder_id(parent / "project");
    path_setfilemoddate("conflict.txt", project, kDate - 60);
    zov_test::search_path_set({parent / "project"});
    zov_test::zip_writer zip;
    zip.add("media/clip.txt", "clip");
    open({{"conflict.txt", "TEXT", 0, "coll", kDate},
          {"extra.txt", "TEXT", 0, "extra", kDate},
          {"media/zipfolder", "fold", 0, zip.bytes(), kDate}});
    auto *device = static_cast<fake_device *>(object_alloc(device_class()));
    // Starts the count at zero, so the totals of 2 and 4 below are exact numbers of calls.
    device->unfreezing = 0;
    device->project = project;

    // A conflict left undecided (and the disk file untouched since) stops it
    // before anything is written.
    xpcoll_initmerge(x, 0);
    t_xpcentry *e = xpcoll_entrynamed(x, "conflict.txt");
    // The unfreeze compares with the disk again, and as the file's date has not changed the 0
    // survives that and blocks the run.
    xpcentry_setmergeaction(e, 0);
    {
        zov_test::console_capture console;
        EXPECT_EQ(xpcoll_unfreezedevice(x, nullptr, &device->ob), -1);
        std::vector<std::string> texts = console.texts();
        EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                               [](const std::string &t) {
                                   return t.find("has new unresolved conflicts and cannot be unfrozen") !=
                                          std::string::npos;
                               }),
                  texts.end());
    }
    EXPECT_EQ(device->unfreezing, 2) << "the device is no longer marked as unfreezing";
    EXPECT_FALSE(fs::exists(parent / "project/extra.txt"));
    EXPECT_EQ(zov_test::read_file(parent / "project/media/clip.txt"), "clip") << "folders are unpacked first";
    EXPECT_NE(x->c_temppath, project) << "the project folder only stood in for the collective's own";

    // With the only conflict decided, the same call goes through. Its two further calls of
    // "setunfreezing" bring the count from 2 to 4.
    xpcentry_setmergeaction(e, 2);
    EXPECT_EQ(xpcoll_unfreezedevice(x, nullptr, &device->ob), 0);
    EXPECT_EQ(device->unfreezing, 4);
    EXPECT_EQ(zov_test::read_file(parent / "project/extra.txt"), "extra");
    EXPECT_EQ(zov_test::read_file(parent / "project/conflict.txt"), "coll");
    object_free(&device->ob);
}

} // namespace
