// Project creation and its items: the categories of kinds, lookups by name,
// the walk over the items, missing files, watching and file usage.
#include "tests/projects/project/project_fixture.h"
#include "tests/projects/project/project_test_objects.h"

#include "platform/folderwatch/folderwatch.h"
#include "projects/project/project_record.h"
#include "support/sched_driver.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utime.h>
#include <vector>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

// Files items in projects and checks how they are sorted into categories, found by name, walked
// over, replaced, watched and copied. Many tests use the folder number 0x7fff, which gives a
// project without a folder, so their items need not exist on disk. The others build real files,
// because watching, copying and adding folders depend on them. In the item flags tested here, 2
// marks an explicit item and 8 a missing file. The last argument of the lookup by category chooses
// between exact spelling, 0, and ignoring case, 1.
class ProjectItems : public project_test {
protected:
    // An item filed by hand: it need not exist.
    t_dataspec *add(t_project *x, const char *name, const char *kind)
    {
        t_dataspec *d = project_create_dataspec(x, gensym(name), kind ? gensym(kind) : nullptr, 1, 1, 0, 0);
        EXPECT_EQ(project_add_dataspec(x, d), 0);
        return d;
    }
};

TEST_F(ProjectItems, kinds_are_filed_in_their_category)
{
    t_project *x = make("Kinds", 0x7fff);
    ASSERT_NE(x, nullptr);
    // The category follows from the kind, not from the suffix, and a kind that is not known, as
    // for i.xyz, goes to "other".
    const struct {
        const char *name;
        const char *kind;
        const char *category;
    } rows[] = {
        {"a.zovpat", "patcher", "patchers"},   {"b.zovhelp", "helpfile", "patchers"},
        {"c.wav", "audiofile", "media"},       {"d.js", "javascript", "code"},
        {"e.txt", "textfile", "data"},         {"f.json", "json", "data"},
        {"g.zvo", "object", "externals"},      {"h.bin", "file", "other"},
        {"i.xyz", "nosuchkind", "other"},      {"j.zovsnap", "zovsnapshot", "data"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        t_dataspec *d = add(x, r.name, r.kind);
        // Comparing pointers shows that the lookup returns the very record that was added and not
        // a copy.
        EXPECT_EQ(project_spec_from_cat_item_impl(x, gensym(r.category), gensym(r.name), 0), d);
        EXPECT_TRUE(project_dataspec_flags(d) & 8) << "a file that is not there is still an item, missing";
    }
}

TEST_F(ProjectItems, lookups_ignore_case_and_find_the_first_inserted)
{
    t_project *x = make("Case", 0x7fff);
    t_dataspec *first = add(x, "Song.txt", "textfile");
    // Names that differ only in case are two items, and the second does not replace the first.
    t_dataspec *second = add(x, "SONG.txt", "textfile");
    t_symbol *data = gensym("data");
    EXPECT_EQ(project_spec_from_cat_item_impl(x, data, gensym("SONG.txt"), 0), second);
    EXPECT_EQ(project_spec_from_cat_item_impl(x, data, gensym("song.TXT"), 0), nullptr);
    // Both records match when case is ignored, and the one added earlier wins.
    EXPECT_EQ(project_spec_from_cat_item_impl(x, data, gensym("song.TXT"), 1), first);
    // A lookup stays in the category it is given, and a category that does not exist gives null,
    // too.
    EXPECT_EQ(project_spec_from_cat_item_impl(x, gensym("media"), gensym("Song.txt"), 1), nullptr);
    EXPECT_EQ(project_spec_from_cat_item_impl(x, gensym("nocategory"), gensym("Song.txt"), 1), nullptr);
}

// What the walk visited, in order, and the item names at which the visitor asks for removal or for
// a stop.
struct walk_record {
    std::vector<std::string> seen;
    std::string remove, stop;
};

long walk_fn(t_project *, t_dataspec *d, t_symbol *category, void *data)
{
    auto *w = static_cast<walk_record *>(data);
    const std::string name = project_dataspec_name(d)->s_name;
    w->seen.push_back(std::string(category->s_name) + "/" + name);
    // The name is noted before this test, so the item that stops the walk is still in the list.
    // The results mean: 0 goes on, 1 removes the item, 2 stops.
    if (name == w->stop)
        return 2;
    return name == w->remove ? 1 : 0;
}

TEST_F(ProjectItems, the_walk_goes_category_by_category_from_the_last_item_and_may_remove_or_stop)
{
    t_project *x = make("Walk", 0x7fff);
    // Added as a, b, c, with the patcher last. The walk shows the patcher first, since its
    // category comes before data, and then c, b, a.
    for (const char *n : {"a.txt", "b.txt", "c.txt"})
        add(x, n, "textfile");
    add(x, "p.zovpat", "patcher");
    walk_record w;
    w.remove = "b.txt";
    EXPECT_EQ(project_iterate_specs(x, walk_fn, &w), 0);
    // a.txt is still visited after b.txt was removed under the walk, so a visitor may drop the
    // current item without losing the next.
    EXPECT_EQ(w.seen, (std::vector<std::string>{"patchers/p.zovpat", "data/c.txt", "data/b.txt", "data/a.txt"}));
    EXPECT_EQ(project_spec_from_cat_item_impl(x, gensym("data"), gensym("b.txt"), 1), nullptr);
    walk_record again;
    again.stop = "c.txt";
    // A stopped walk returns -1, where a complete one returns 0 even if it removed items.
    EXPECT_EQ(project_iterate_specs(x, walk_fn, &again), -1);
    EXPECT_EQ(again.seen, (std::vector<std::string>{"patchers/p.zovpat", "data/c.txt"}));
}

TEST_F(ProjectItems, inappropriate_folders_and_missing_names_make_no_project)
{
    const short desktop = folder("Desktop");
    console.clear();
    EXPECT_EQ(make("Song", desktop), nullptr);
    const std::string where = pathname_of(desktop);
    EXPECT_EQ(console.texts(),
              (std::vector<std::string>{"The project 'Song' appears to have been moved to an inappropriate location (" +
                                            where + ").",
                                        "Please put the Song.zovproj file back in its original enclosing folder and "
                                        "try again."}));
    // The home folder and the root of the disk are refused just as the desktop is.
    EXPECT_EQ(make("Song", folder_id(home.path())), nullptr);
    EXPECT_EQ(make("Song", folder_id("/")), nullptr);
    console.clear();
    // A null name and an empty one are both refused, each with the same message, so the list below
    // has it twice.
    EXPECT_EQ(keep(project_new(nullptr, 0x7fff, 0)), nullptr);
    EXPECT_EQ(make("", 0x7fff), nullptr);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"a project without a name is like a day without sunshine. fatal.",
                                                         "a project without a name is like a day without sunshine. fatal."}));
}

TEST_F(ProjectItems, a_project_without_folder_builds_its_cache_at_once_and_takes_the_flags)
{
    t_project *x = make("Memory", 0x7fff, PROJECT_FLAG_NOAUTOOPEN | PROJECT_FLAG_NOCREATEFOLDER);
    ASSERT_NE(x, nullptr);
    t_object *paths = static_cast<t_object *>(object_method(x, gensym("getpathlist")));
    EXPECT_NE(paths, nullptr) << "the path cache exists";
    // The list of paths is handed over to the caller, who has to free it.
    object_free(paths);
    EXPECT_EQ(project_has_path(x), 0);
    // Both results start with values that cannot be right, so the checks below prove that the call
    // wrote them even though there is nothing to report.
    long count = -1;
    short *found = reinterpret_cast<short *>(1);
    EXPECT_EQ(project_getsearchpath(x, &count, &found), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(found, nullptr);
}

TEST_F(ProjectItems, found_files_are_watched_and_take_their_kind_missing_ones_are_not)
{
    const short root = folder("Song Project");
    file("Song Project/patchers/main.zovpat", "{}");
    file("Song Project/notes.txt", "hello");
    t_project *x = make("Song", root);
    ASSERT_NE(x, nullptr);
    // No kind is given, so the project has to find it from the file; the check below expects
    // textfile.
    t_dataspec *found = project_create_dataspec(x, gensym("notes.txt"), nullptr, 1, 1, 0, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(project_add_dataspec(x, found), 0);
    EXPECT_EQ(project_dataspec_flags(found) & 8, 0);
    EXPECT_EQ(project_dataspec_kind(found), gensym("textfile"));
    t_dataspec *gone = project_create_dataspec(x, gensym("gone.txt"), gensym("textfile"), 1, 1, 0, 0);
    ASSERT_NE(gone, nullptr);
    // An item whose file is missing is still accepted with 0; only its flag tells the difference.
    EXPECT_EQ(project_add_dataspec(x, gone), 0);
    EXPECT_TRUE(project_dataspec_flags(gone) & 8);
    long count = 0;
    short *paths = nullptr;
    project_getsearchpath(x, &count, &paths);
    // This has to stop the test, as the next check reads the first element of the array.
    ASSERT_GE(count, 2) << "the project folder and its sub-folder";
    EXPECT_EQ(paths[0], root) << "the folder of the found item comes first";
    // The array belongs to the caller.
    sysmem_freeptr(paths);
}

// A record replaced by one of the same name, and a freed one, give their
// file watchers back whole.
TEST_F(ProjectItems, replaced_and_freed_items_free_their_watchers)
{
    file("Song Project/notes.txt", "hello");
    t_project *x = make("Song", folder("Song Project"));
    // The listener counts the objects it is attached to that are freed, which shows the end of a
    // watcher without touching it afterwards.
    free_listener *heard = free_listener_new();
    t_dataspec *first = add(x, "notes.txt", nullptr);
    ASSERT_NE(first->watcher, nullptr);
    object_attach_byptr_register(heard, first->watcher, gensym("nobox"));
    // The same name in the same spelling replaces the earlier record, so first must not be used
    // from here on.
    t_dataspec *second = add(x, "notes.txt", nullptr);
    EXPECT_EQ(heard->freed, 1) << "the replaced record's watcher";
    EXPECT_EQ(project_item_named(x, gensym("notes.txt")), second);
    ASSERT_NE(second->watcher, nullptr);
    object_attach_byptr_register(heard, second->watcher, gensym("nobox"));
    // Removing the record also has to free its watcher, which raises the count from 1 to 2.
    project_delete_dataspec(x, second, 1);
    EXPECT_EQ(heard->freed, 2) << "the removed record's watcher";
    object_free(heard);
}

TEST_F(ProjectItems, the_wanted_copy_is_set_and_read_by_name)
{
    t_project *x = make("Global", 0x7fff);
    add(x, "Clip.wav", "audiofile");
    EXPECT_EQ(object_method(x, gensym("filewantsglobal"), gensym("clip.wav")), nullptr);
    // Stored as Clip.wav, set as clip.wav and read as CLIP.WAV: the name is matched without regard
    // to case.
    object_method(x, gensym("setfilewantsglobal"), gensym("clip.wav"), reinterpret_cast<void *>(1));
    EXPECT_NE(object_method(x, gensym("filewantsglobal"), gensym("CLIP.WAV")), nullptr);
    // A name that is no item reads the same as one whose wish is not set.
    EXPECT_EQ(object_method(x, gensym("filewantsglobal"), gensym("other.wav")), nullptr);
}

TEST_F(ProjectItems, file_usage_copies_a_file_once_into_its_category_folder)
{
    const short root = folder("Use Project");
    const short outside = folder("elsewhere");
    file("elsewhere/notes.txt", "text");
    t_project *x = make("Use", root);
    ASSERT_NE(x, nullptr);
    // The arguments are the flags, the file name and the folder it lies in. The short folder
    // number is widened to pointer size before the cast.
    object_method(x, gensym("addfile"), reinterpret_cast<void *>(1), gensym("notes.txt"),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(outside)));
    EXPECT_FALSE(fs::exists(home / "Use Project/data/notes.txt")) << "bit 0 copies nothing";
    object_method(x, gensym("addfile"), nullptr, gensym("notes.txt"),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(outside)));
    ASSERT_TRUE(fs::exists(home / "Use Project/data/notes.txt"));
    // The copy is given other contents than the source, so a second copying would show by bringing
    // "text" back.
    write_file(home / "Use Project/data/notes.txt", "kept");
    object_method(x, gensym("addfile"), nullptr, gensym("notes.txt"),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(outside)));
    EXPECT_EQ(read_file(home / "Use Project/data/notes.txt"), "kept") << "a file already there is not copied again";
    // A name that climbs out of the folder is not copied anywhere.
    file("outer.txt", "outer");
    // Seen from "elsewhere", this name leads to a file that does exist, so the copy is refused for
    // the name and not for want of a source.
    object_method(x, gensym("addfile"), nullptr, gensym("../outer.txt"),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(outside)));
    EXPECT_FALSE(fs::exists(home / "Use Project/outer.txt"));
    EXPECT_FALSE(fs::exists(home / "Use Project/data/outer.txt"));
}

TEST_F(ProjectItems, a_change_to_a_watched_file_drops_the_items_nothing_depends_on)
{
    sched_driver driver;
    const short root = folder("Watch Project");
    file("Watch Project/notes.txt", "one");
    t_project *x = make("Watch", root);
    t_dataspec *notes = project_create_dataspec(x, gensym("notes.txt"), nullptr, 1, 1, 0, 0);
    ASSERT_EQ(project_add_dataspec(x, notes), 0);
    // The zero after the kind makes the item implicit, and no other item needs it, so the update
    // after a change should drop it.
    t_dataspec *implicit = project_create_dataspec(x, gensym("dep.txt"), gensym("textfile"), 0, 1, 0, 0);
    ASSERT_EQ(project_add_dataspec(x, implicit), 0);
    driver.settime(0);
    // The count is taken before the file is written, so the event cannot slip by unnoticed.
    const long before = platform_folderwatch_events();
    write_file(home / "Watch Project/notes.txt", "two");
    // A fixed time far in the past differs from the file's present one, however coarse the clock
    // of the file system is.
    utimbuf times{2000000, 2000000};
    ::utime((home / "Watch Project/notes.txt").c_str(), &times);
    // The reader thread passes the change on in real time.
    for (int i = 0; i < 1000 && platform_folderwatch_events() == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The wait above ends after at most 1000 rounds of 5 milliseconds, about five seconds, and
    // then the test fails here instead of hanging.
    ASSERT_GT(platform_folderwatch_events(), before);
    // The event has arrived, but the test has not yet advanced the scheduler, so the project has
    // not acted on it.
    EXPECT_NE(project_spec_from_cat_item_impl(x, gensym("data"), gensym("dep.txt"), 0), nullptr);
    // The rest of the burst may come later on a loaded machine: the change
    // is told a second after its last event.
    bool dropped = false;
    // The argument grows by 1500 with each pass, up to 30000 in the twentieth. The short real
    // sleep between passes lets late events come in.
    for (int step = 1; step <= 20 && !dropped; ++step) {
        driver.advance(1500.0 * step);
        dropped = !project_spec_from_cat_item_impl(x, gensym("data"), gensym("dep.txt"), 0);
        if (!dropped)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(dropped);
    // The changed file's own item is explicit and stays, as the same record.
    EXPECT_EQ(project_spec_from_cat_item_impl(x, gensym("data"), gensym("notes.txt"), 0), notes);
}

TEST_F(ProjectItems, a_folder_adds_its_files_and_those_of_its_sub_folders)
{
    const short root = folder("Add Project");
    file("elsewhere/a.txt");
    file("elsewhere/sub/b.txt");
    t_project *x = make("Add", root);
    // Null means success here; the call at the end of the test gets a non-null result for its
    // failure.
    EXPECT_EQ(object_method(x, gensym("addfolder"), reinterpret_cast<void *>(static_cast<t_ptr_int>(folder("elsewhere")))),
              nullptr);
    for (const char *name : {"a.txt", "b.txt"}) {
        SCOPED_TRACE(name);
        t_dataspec *d = project_spec_from_cat_item_impl(x, gensym("data"), gensym(name), 0);
        ASSERT_NE(d, nullptr);
        // The mask picks two bits out of the flags: 2 must be set and 8 must not, so the result is
        // exactly 2.
        EXPECT_EQ(project_dataspec_flags(d) & (2 | 8), 2) << "explicit and found";
    }
    EXPECT_NE(object_method(x, gensym("addfolder"), reinterpret_cast<void *>(static_cast<t_ptr_int>(1))), nullptr)
        << "a folder that cannot be opened";
}

}
