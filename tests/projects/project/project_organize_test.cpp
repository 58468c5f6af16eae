// Organising the project folder: files into their category folders, the
// names left alone, conflicting copies, emptied folders, the category
// folders and the folder watchers that start organising by themselves.
#include "tests/projects/project/project_fixture.h"

#include "app/interfaces/interfaces.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "parameters/snapshot/snapshot_file.h"
#include "platform/folderwatch/folderwatch.h"
#include "projects/project/project_record.h"
#include "support/program_formats.h"
#include "support/sched_driver.h"
#include "zov/eventcontext.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <utime.h>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

// A project file that keeps organising off while it is read.
const char *const k_unorganized = "{\"autoorganize\": 0}";

// The tests write files below "Song Project", build a project over that folder and then read the
// folder back to see what went where. song() does the first two steps and leaves organising off,
// item() turns names into project items for the cases where only items may move, and tree() gives
// the result as one map. Organising is started by calling project_organize directly, by turning on
// autoorganize with the folder watcher behind it, or by freeing an open item.
class ProjectOrganize : public project_test {
protected:
    static void SetUpTestSuite()
    {
        // This function hides the one in the base class and gtest calls only this one, so the
        // shared setup is skipped unless it is called here.
        project_test::SetUpTestSuite();
        // The tests rely on .wav files having the kind audiofile, which belongs to the media
        // category.
        declare_format(".wav", "WAVE", "Audio file", "audiofile");
    }
    // A project "Song" in "Song Project" with the files given, organising
    // off until the test organises.
    t_project *song(const std::map<std::string, std::string> &files)
    {
        // The keys are paths relative to the project folder and may name sub-folders, as in
        // "stuff/media/a.wav".
        for (const auto &[rel, bytes] : files)
            file("Song Project/" + rel, bytes);
        t_project *x = make("Song", folder("Song Project"));
        object_attr_setlong(x, gensym("autoorganize"), 0);
        return x;
    }
    // In the map a folder has the value "/" and a file has its bytes, so one comparison covers the
    // places, the contents and the folders that were made.
    std::map<std::string, std::string> tree() const { return file_tree(home / "Song Project"); }
    void set_mtime(const std::string &rel, time_t t) const
    {
        // Access and modification time both become t, in whole seconds. The file must already
        // exist, so call this after song().
        utimbuf times{t, t};
        ::utime((home / ("Song Project/" + rel)).c_str(), &times);
    }
    t_dataspec *item(t_project *x, const char *name)
    {
        // The item is explicit and has no kind given. Its file need not exist yet: the watcher
        // test adds "dropped.wav" before it writes the file.
        t_dataspec *d = project_create_dataspec(x, gensym(name), nullptr, 1, 1, 0, 0);
        EXPECT_EQ(project_add_dataspec(x, d), 0);
        return d;
    }
};

// Several of the names that stay have an extension that would otherwise send them away:
// openactions.txt would follow notes.txt into data, and .hidden.wav would follow clip.wav into
// media. Comparing the whole tree also shows that no folder is made for a category without files,
// as code, externals and other are absent.
TEST_F(ProjectOrganize, files_go_to_the_folders_of_their_categories_and_reserved_names_stay)
{
    t_project *x = song({{"main.zovpat", "{}"},
                         {"clip.wav", "RIFF"},
                         {"notes.txt", "n"},
                         {"openactions.txt", "o"},
                         {"package.json", "{}"},
                         {"package-lock.json", "{}"},
                         {".hidden.wav", "h"},
                         {"Song.zovproj", k_unorganized},
                         {".zdev_devpath", ""},
                         {"Other.zovproj.bak", "b"}});
    // The result tells whether anything moved and is no count: three files move here and the
    // answer is still 1.
    EXPECT_EQ(project_organize(x, 1), 1);
    const std::map<std::string, std::string> expected = {
        {"patchers", "/"},         {"patchers/main.zovpat", "{}"},
        {"media", "/"},            {"media/clip.wav", "RIFF"},
        {"data", "/"},             {"data/notes.txt", "n"},
        {"openactions.txt", "o"},  {"package.json", "{}"},
        {"package-lock.json", "{}"}, {".hidden.wav", "h"},
        {"Song.zovproj", k_unorganized}, {".zdev_devpath", ""},
        {"Other.zovproj.bak", "b"}};
    auto got = tree();
    EXPECT_EQ(got, expected);
    EXPECT_EQ(project_organize(x, 1), 0) << "nothing left to move";
}

TEST_F(ProjectOrganize, pictures_and_movies_of_the_program_formats_go_to_media)
{
    // If the formats were not all declared, the three files could be sorted into another category
    // and the checks below would mislead, so the test stops here.
    ASSERT_EQ(declare_program_formats({".png", ".svg", ".mov"}), 3);
    t_project *x = song({{"cover.png", "P"}, {"logo.svg", "S"}, {"intro.mov", "M"}});
    EXPECT_EQ(project_organize(x, 1), 1);
    const auto t = tree();
    for (const char *rel : {"media/cover.png", "media/logo.svg", "media/intro.mov"})
        EXPECT_EQ(t.count(rel), 1u) << rel;
}

TEST_F(ProjectOrganize, without_all_only_items_move_and_only_with_no_item_open)
{
    // Both files are audio and differ only in that clip.wav is made an item, so the item alone
    // decides which of them moves.
    t_project *x = song({{"clip.wav", "RIFF"}, {"loose.wav", "L"}});
    item(x, "clip.wav");
    EXPECT_EQ(project_organize(x, 0), 1);
    EXPECT_TRUE(fs::exists(home / "Song Project/media/clip.wav"));
    EXPECT_TRUE(fs::exists(home / "Song Project/loose.wav")) << "not an item";
    char name[MAX_PATH_CHARS];
    short found = 0;
    // The item is looked up again by name after the move. found starts at 0, which is not the id
    // of a media folder, so a lookup that leaves it untouched fails the comparison.
    ASSERT_EQ(project_locate_dataspec(x, project_item_named(x, gensym("clip.wav")), name, &found, nullptr), 0);
    EXPECT_EQ(found, folder("Song Project/media")) << "the moved item is found where it went";
}

TEST_F(ProjectOrganize, nested_folders_keep_their_own_category_and_loose_files_leave)
{
    // The four files cover one case each: a.wav already lies in a folder named like its category,
    // b.wav lies loose in stuff, c.wav lies in a folder of the wrong category, and readme.zovpat
    // lies in a folder that names no category.
    t_project *x = song({{"stuff/media/a.wav", "A"}, {"stuff/b.wav", "B"}, {"stuff/code/c.wav", "C"},
                         {"stuff/keep/readme.zovpat", "{}"}});
    EXPECT_EQ(project_organize(x, 1), 1);
    const auto t = tree();
    EXPECT_EQ(t.count("stuff/media/a.wav"), 1u) << "a folder named like the category keeps its files";
    EXPECT_EQ(t.count("media/b.wav"), 1u);
    EXPECT_EQ(t.count("stuff"), 1u) << "the folder that held them stays";
    EXPECT_EQ(t.count("media/c.wav"), 1u);
    EXPECT_EQ(t.count("stuff/code"), 0u) << "an emptied category folder below another folder goes";
    EXPECT_EQ(t.count("stuff/keep"), 1u) << "an emptied folder of another name stays";
    EXPECT_EQ(t.count("patchers/readme.zovpat"), 1u);
}

TEST_F(ProjectOrganize, a_differing_copy_in_the_root_is_parked_in_a_dated_folder)
{
    // Both files want to become media/a.wav. The copy in stuff gets there first, and the root copy
    // then differs from it in size, 9 bytes against 10, so it can neither replace it nor stay in
    // the root.
    t_project *x = song({{"stuff/a.wav", "from stuff"}, {"a.wav", "from root"}});
    EXPECT_EQ(project_organize(x, 1), 1);
    const auto t = tree();
    EXPECT_EQ(t.at("media/a.wav"), "from stuff") << "sub-folders are organised first";
    std::string parked;
    // The folder name carries the date and time down to the second, which the test can't know
    // beforehand, so it searches for the shape of the path.
    for (const auto &[rel, bytes] : t)
        if (std::regex_match(rel, std::regex("duplicates/duplicates_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d/a.wav"))) {
            parked = rel;
            EXPECT_EQ(bytes, "from root");
        }
    // Without a match parked is empty and the folder name taken from it below would mean nothing,
    // hence the assert.
    ASSERT_FALSE(parked.empty());
    const std::string dated = fs::path(parked).parent_path().filename().string();
    EXPECT_TRUE(posted("Multiple files named a.wav were found in the project folder. The copy in the root was "
                       "disabled to " +
                       dated + "."));
    EXPECT_EQ(project_organize(x, 1), 0) << "the duplicates folder is never entered";
}

TEST_F(ProjectOrganize, a_differing_copy_elsewhere_stays_with_a_bug_message)
{
    // Unlike a copy in the root, a conflicting copy in a sub-folder is not parked: both files keep
    // their place and their bytes, and the user is told.
    t_project *x = song({{"media/a.wav", "in media"}, {"stuff/a.wav", "in stuff, longer"}});
    // Clearing the console first makes sure that the message found below was posted by this
    // organising.
    console.clear();
    project_organize(x, 1);
    const auto t = tree();
    EXPECT_EQ(t.at("media/a.wav"), "in media") << "a differing file is never overwritten";
    EXPECT_EQ(t.at("stuff/a.wav"), "in stuff, longer");
    const std::string text = "Multiple files named a.wav were found in the project folder (this one in media). "
                             "Please remove or rename any unused copies.";
    bool found = false;
    for (const auto &row : console.rows())
        if (row.text == text) {
            found = true;
            EXPECT_EQ(row.kind, 3);
        }
    EXPECT_TRUE(found);
}

TEST_F(ProjectOrganize, the_same_date_and_size_replaces_the_copy_in_the_category_folder)
{
    // The two files count as the same one because both their size, 4 bytes, and their date agree.
    // The dates are set by hand, as files written one after the other need not get equal times.
    t_project *x = song({{"media/a.wav", "same"}, {"a.wav", "same"}});
    set_mtime("media/a.wav", 1000000);
    set_mtime("a.wav", 1000000);
    project_organize(x, 1);
    const auto t = tree();
    EXPECT_EQ(t.count("a.wav"), 0u);
    EXPECT_EQ(t.at("media/a.wav"), "same");
    // The root copy has gone into media and was not parked, so no duplicates folder appears.
    EXPECT_EQ(t.count("duplicates"), 0u);
}

TEST_F(ProjectOrganize, a_category_folder_is_made_on_demand_and_projects_without_one_answer_none)
{
    t_project *x = song({});
    // The first call makes the folder and the second one must answer the same id. A null category
    // answers 0.
    const short media = project_getpathforcategory(x, gensym("media"));
    EXPECT_NE(media, 0);
    EXPECT_TRUE(fs::is_directory(home / "Song Project/media"));
    EXPECT_EQ(project_getpathforcategory(x, gensym("media")), media);
    EXPECT_EQ(project_getpathforcategory(x, nullptr), 0);
    // The folder id 0x7fff gives a project without a folder. Asking it for a category folder or
    // organising it must answer 0 and not fail.
    t_project *none = make("Floating", 0x7fff);
    EXPECT_EQ(project_getpathforcategory(none, gensym("media")), 0);
    EXPECT_EQ(project_organize(none, 1), 0);
}

// What a caller asking "getpathforfilekind" gets: the category folder of the
// kind, made on demand.
short path_for_kind(t_project *x, t_symbol *kind)
{
    // The method's result arrives as a pointer. It has to pass through an integer as wide as a
    // pointer, since C++ allows no direct cast from a pointer to a short.
    return static_cast<short>(
        reinterpret_cast<t_ptr_int>(object_method(x, gensym("getpathforfilekind"), kind)));
}

TEST_F(ProjectOrganize, a_file_kind_is_answered_with_the_folder_of_its_category)
{
    t_project *x = song({});
    const struct {
        const char *kind;
        const char *folder;
    } rows[] = {{"patcher", "patchers"}, {"audiofile", "media"},  {"javascript", "code"}, {"zovsnapshot", "data"},
                {"object", "externals"}, {"file", "other"},       {"nosuchkind", "other"}};
    // Each row names a kind and the folder expected for it. A kind that nobody declared, such as
    // "nosuchkind", falls into "other" just as "file" does.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.kind);
        const short got = path_for_kind(x, gensym(r.kind));
        EXPECT_NE(got, 0);
        // path_for_kind runs before folder_id on purpose: it is the call that makes the folder
        // whose id is then compared.
        EXPECT_EQ(got, folder_id(home / (std::string("Song Project/") + r.folder)));
    }
    EXPECT_EQ(path_for_kind(x, nullptr), 0);
    EXPECT_EQ(path_for_kind(make("Floating", 0x7fff), gensym("zovsnapshot")), 0) << "no folder, no category folder";
}

TEST_F(ProjectOrganize, a_snapshot_saved_while_the_project_is_current_lands_in_its_data_folder)
{
    t_project *x = song({});
    // The kernel asks the application for the project of the current event.
    zovcore_set_interface(zovapp_zovcore_interface_table());
    // The writer is given no path. It finds the project through the interface table set above and
    // the object of the current event, so both must be in place before the snapshot is written.
    eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, reinterpret_cast<t_object *>(x));
    t_snapshotwriter *w = snapshotwriter_new(gensym("Lead"), gensym("Patch"), "patcher", "Undefined", 0, 0);
    const long written = snapshotwriter_writefilesnapshot(w);
    snapshotwriter_free(w);
    eventcontext_end();
    // The table belongs to the whole process, so it is taken out again to keep later tests from
    // asking the application.
    zovcore_set_interface(nullptr);
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(fs::exists(home / "Song Project/data/Lead.zovsnap"));
}

TEST_F(ProjectOrganize, a_file_dropped_into_the_project_folder_is_organised_through_the_watchers)
{
    sched_driver driver;
    t_project *x = song({{"first.wav", "1"}, {"loose.wav", "l"}});
    item(x, "first.wav");
    driver.settime(0);
    // Turning the attribute on organises at once, without all: first.wav is an item and moves,
    // while loose.wav stays.
    object_attr_setlong(x, gensym("autoorganize"), 1);
    ASSERT_TRUE(fs::exists(home / "Song Project/media/first.wav")) << "turning organising on organises its items";
    EXPECT_TRUE(fs::exists(home / "Song Project/loose.wav"));
    // The name becomes an item before its file exists, because automatic organising moves items
    // only and would leave an unknown file where it is.
    item(x, "dropped.wav");
    // The event count is read before the file is written. Read afterwards, it could already
    // include the event and the loop below would wait in vain.
    const long before = platform_folderwatch_events();
    write_file(home / "Song Project/dropped.wav", "2");
    // The watcher reports in real time, so this polls every 5 ms for up to 1000 rounds, about 5
    // seconds, and ends at the first new event.
    for (int i = 0; i < 1000 && platform_folderwatch_events() == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(platform_folderwatch_events(), before);
    bool moved = false;
    // Scheduler time is driven by hand while the watcher runs in real time, so each round advances
    // the driver and then, if the file hasn't moved, really sleeps for 20 ms. The step grows from
    // 1500 to at most 30000.
    for (int step = 1; step <= 20 && !moved; ++step) {
        driver.advance(1500.0 * step);
        moved = fs::exists(home / "Song Project/media/dropped.wav");
        if (!moved)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(fs::exists(home / "Song Project/loose.wav")) << "only items move without all";
}

TEST_F(ProjectOrganize, with_an_item_open_a_dropped_file_waits_for_the_last_close)
{
    t_project *x = song({{"clip.wav", "c"}});
    item(x, "clip.wav");
    x->openitemcount = 1; // as when its patcher is open
    // clip.wav is an item in the wrong place, so only the open count holds it back: the same call
    // answers 1 as soon as the count is 0 again.
    EXPECT_EQ(project_organize(x, 0), 0);
    EXPECT_TRUE(fs::exists(home / "Song Project/clip.wav"));
    x->openitemcount = 0;
    EXPECT_EQ(project_organize(x, 0), 1);
    EXPECT_TRUE(fs::exists(home / "Song Project/media/clip.wav"));
}

// The document of an item closes with the item: with none left open the
// folder is organised.
TEST_F(ProjectOrganize, freeing_the_last_open_item_organises_the_folder)
{
    t_project *x = song({{"clip.wav", "c"}, {"drum.wav", "d"}});
    item(x, "clip.wav");
    t_dataspec *open = item(x, "drum.wav");
    // An item counts as open when it has an openobject, and openitemcount must agree with it: one
    // open item, count 1.
    open->openobject = sched_test_object_new();
    x->openitemcount = 1;
    // The field is written directly because setting the attribute would organise the folder at
    // once, and the check at the end would then prove nothing.
    x->autoorganize = 1;
    // The document is remembered before the item is deleted, since open must not be read after
    // that call.
    t_object *document = open->openobject;
    // No call to project_organize follows: clip.wav moves because closing drum.wav brings the open
    // count from 1 to 0.
    project_delete_dataspec(x, open, 1);
    object_free(document);
    EXPECT_EQ(x->openitemcount, 0);
    EXPECT_TRUE(fs::exists(home / "Song Project/media/clip.wav"));
}

}
