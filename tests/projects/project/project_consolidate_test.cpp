// Consolidating and deconsolidating the project folder from its items, and
// archiving a consolidated copy through the save dialog.
#include "tests/projects/project/project_fixture.h"

#include "support/patcher_fixture.h"

#include "app/platform/file_panels.h"
#include "objects/control/common/internals.h"
#include "patcher/record/jpatcher.h"
#include "platform/zip/zovzlib.h"
#include "projects/project/project_record.h"
#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/registration.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

// A document that refuses to close, as when the user cancels.
struct stubborn_document {
    // Has to come first: the same pointer is used as a t_object by the object calls and as a
    // stubborn_document when the counter is read.
    t_object ob;
    // Counts the requests to close. A test reads it to tell a document that was asked and refused
    // from one that was never asked.
    long asked;
};

void stubborn_wclose(stubborn_document *x)
{
    ++x->asked;
}

// The static local registers the class on the first call only, so later tests in the same process
// reuse it instead of registering the name twice.
t_object *stubborn_new()
{
    static t_class *c = [] {
        t_class *made = class_new("projteststubborn", nullptr, nullptr, sizeof(stubborn_document), nullptr, 0);
        class_addmethod(made, fn_cast<method>(stubborn_wclose), "wclose", 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

// A project file that keeps organising off while it is read.
const char *const k_unorganized = "{\"autoorganize\": 0}";

// Builds a project folder from a map of relative paths and contents, adds items, runs
// project_consolidate and compares the whole folder tree with what is expected. The second
// argument of project_consolidate is 1 to consolidate and 0 to deconsolidate, and the third is 1
// to archive. Since the tree comparison covers files nobody asked about, organising has to stay
// off, or files would move before the call under test.
class ProjectConsolidate : public project_test {
protected:
    static void SetUpTestSuite()
    {
        project_test::SetUpTestSuite();
        zovzlib_initclass();
    }
    void TearDown() override
    {
        // Reset for every test, although only the archiving test sets a presenter, so none
        // outlives the test that installed it.
        file_panels_setpresenter(nullptr);
        project_test::TearDown();
    }
    t_project *song(const std::map<std::string, std::string> &files)
    {
        for (const auto &[rel, bytes] : files)
            file("Song Project/" + rel, bytes);
        t_project *x = make("Song", folder("Song Project"));
        // Set here as well because some tests pass no project file, and then nothing read from
        // disk has turned organising off.
        object_attr_setlong(x, gensym("autoorganize"), 0);
        return x;
    }
    t_dataspec *item(t_project *x, const char *name)
    {
        // No type is given, so the category follows from the file itself: main.zovpat ends up in
        // patchers and clip.txt in data.
        t_dataspec *d = project_create_dataspec(x, gensym(name), nullptr, 1, 1, 0, 0);
        EXPECT_EQ(project_add_dataspec(x, d), 0);
        return d;
    }
    // Gives the project a search folder outside its own. The rebuild of the path cache must
    // follow, as items are looked up through that cache and the new folder would not be seen
    // without it.
    void search_also(t_project *x, const std::string &rel)
    {
        const std::string full = pathname_of(folder(rel));
        project_searchpath_doadd(x, gensym(full.c_str()), 1, -1, 1, 0, 0, nullptr, nullptr);
        project_pathcache_rebuild(x);
    }
    std::map<std::string, std::string> tree() const { return file_tree(home / "Song Project"); }
};

TEST_F(ProjectConsolidate, items_come_back_to_their_folders_and_the_rest_goes_to_deleted_items)
{
    file("library/shared.zovpat", "{}");
    t_project *x = song({{"Song.zovproj", k_unorganized},
                         {"openactions.txt", "o"},
                         {"main.zovpat", "{\"m\":1}"},
                         {"stuff/clip.txt", "c"},
                         {"stuff/leftover.txt", "l"},
                         {"loose.txt", "x"}});
    // Must come before the items are made, so that shared.zovpat can be found in the library and
    // copied in from there.
    search_also(x, "library");
    item(x, "main.zovpat");
    item(x, "clip.txt");
    item(x, "shared.zovpat");
    // The three items cover three starting places: main.zovpat loose in the project, clip.txt in a
    // folder of the user's and shared.zovpat outside. What no item claims is set aside with its
    // relative path kept, so stuff/leftover.txt becomes _DeletedItems/stuff/leftover.txt. The
    // project file and openactions.txt stay at the top.
    EXPECT_EQ(project_consolidate(x, 1, 0), 0);
    const std::map<std::string, std::string> expected = {
        {"Song.zovproj", k_unorganized},
        {"openactions.txt", "o"},
        {"patchers", "/"},
        {"patchers/main.zovpat", "{\"m\":1}"},
        {"patchers/shared.zovpat", "{}"},
        {"data", "/"},
        {"data/clip.txt", "c"},
        {"_DeletedItems", "/"},
        {"_DeletedItems/loose.txt", "x"},
        {"_DeletedItems/stuff", "/"},
        {"_DeletedItems/stuff/leftover.txt", "l"}};
    EXPECT_EQ(tree(), expected);
    EXPECT_TRUE(fs::exists(home / "library/shared.zovpat")) << "the original stays where it was found";
}

TEST_F(ProjectConsolidate, deconsolidating_points_items_found_elsewhere_there)
{
    file("library/shared.zovpat", "{}");
    t_project *x = song({{"patchers/shared.zovpat", "{}"}, {"patchers/own.zovpat", "{\"own\":1}"}});
    // After this shared.zovpat exists twice, in the project and in the library, while own.zovpat
    // has a project copy alone. That difference decides which of the two is set aside.
    search_also(x, "library");
    t_dataspec *shared = item(x, "shared.zovpat");
    item(x, "own.zovpat");
    EXPECT_EQ(project_consolidate(x, 0, 0), 0);
    const auto t = tree();
    EXPECT_EQ(t.at("patchers/own.zovpat"), "{\"own\":1}") << "an item only in the project returns to its folder";
    EXPECT_EQ(t.count("patchers/shared.zovpat"), 0u);
    EXPECT_EQ(t.count("_DeletedItems/patchers/shared.zovpat"), 1u) << "its project copy is set aside";
    EXPECT_EQ(t.count("_ConsolidateTemp"), 0u);
    char name[MAX_PATH_CHARS];
    short found = 0;
    // Looks the item up again, to show that the record as well as the disk now leads to the
    // library.
    ASSERT_EQ(project_locate_dataspec(x, shared, name, &found, nullptr), 0);
    EXPECT_EQ(found, folder("library"));
}

TEST_F(ProjectConsolidate, a_cancelled_close_stops_before_anything_moves)
{
    t_project *x = song({{"main.zovpat", "{}"}, {"loose.txt", "x"}});
    t_dataspec *main = item(x, "main.zovpat");
    t_object *document = stubborn_new();
    // The pointer and the count are set together, as for a document opened by the project itself.
    // Both are undone at the end, before the document is freed, so that the teardown does not meet
    // it.
    main->openobject = document;
    ++x->openitemcount;
    const auto before = tree();
    // A cancelled close also returns 0, so the return value cannot tell the two outcomes apart.
    // The request counter and the unchanged tree do.
    EXPECT_EQ(project_consolidate(x, 1, 0), 0);
    EXPECT_EQ(reinterpret_cast<stubborn_document *>(document)->asked, 1);
    EXPECT_EQ(tree(), before);
    main->openobject = nullptr;
    --x->openitemcount;
    object_free(document);
}

TEST_F(ProjectConsolidate, the_folder_commands_need_a_project_folder)
{
    t_project *x = song({});
    t_project *none = make("Floating", 0x7fff);
    for (const char *command : {"consolidate", "archive", "deconsolidate"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(object_commandenabled(x, gensym(command)), 1);
        EXPECT_EQ(object_commandenabled(none, gensym(command)), 0);
    }
}

// A document that closes at once, as an unchanged patcher does.
struct closing_document {
    t_object ob;
};

// The document frees itself inside its own close message, so a caller must not touch the pointer
// after sending wclose.
void closing_wclose(closing_document *x)
{
    object_free(x);
}

t_object *closing_new()
{
    static t_class *c = [] {
        t_class *made = class_new("projtestclosing", nullptr, nullptr, sizeof(closing_document), nullptr, 0);
        class_addmethod(made, fn_cast<method>(closing_wclose), "wclose", 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

// A patcher with a single box whose text is sub. It loads fully only if sub.zovpat can be found,
// which makes it a probe for whether lookup works at the moment of reopening.
const char *const k_uses_sub = R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 300.0, 200.0], "boxes": [
    {"box": {"zovclass": "newobj", "text": "sub", "id": "obj-1", "patching_rect": [10.0, 10.0, 40.0, 22.0]}}],
    "lines": []}})";
const char *const k_plain = R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 300.0, 200.0], "boxes": [],
    "lines": []}})";

// Consolidating with real patcher documents, which find their abstractions
// through the project.
class ProjectConsolidateDocuments : public ProjectConsolidate {
protected:
    static void SetUpTestSuite()
    {
        // The base suite comes first and the patcher classes after it. They are needed because
        // these tests load real patcher files when a closed item is opened again.
        ProjectConsolidate::SetUpTestSuite();
        zov_patcher_init();
        zov_patcher_internals_init();
        zov_internals_init();
    }
    // The item's document as the user had it open: it closes when asked.
    void open_as_closing(t_project *x, t_dataspec *d)
    {
        t_object *doc = closing_new();
        // Attaching makes the project hear when the document goes. As the document frees itself on
        // wclose, the project could not otherwise clear openobject and lower its count.
        object_attach_byptr_register(x, doc, gensym("nobox"));
        d->openobject = doc;
        ++x->openitemcount;
    }
    // A project read from its file, with no window, whose one patcher item
    // the user has open; it goes with its last document.
    t_dataspec *windowless_with_open_patcher(t_project *&x)
    {
        file("Song Project/Song.zovproj", k_unorganized);
        // Loaded instead of made through the fixture, so the fixture does not hold it and the
        // project's lifetime is left to its documents. The caller's pointer is set through the
        // reference, and a null return means that loading failed.
        x = project_load("Song.zovproj", folder("Song Project"));
        if (!x)
            return nullptr;
        t_dataspec *main = item(x, "main.zovpat");
        open_as_closing(x, main);
        return main;
    }
};

TEST_F(ProjectConsolidateDocuments, a_closed_patcher_reopens_once_its_files_are_back_in_place)
{
    // Each case starts from the layout its direction expects: with "" the patchers lie loose in
    // the project folder, with "patchers/" they are already in their category folder. Both must
    // end in patchers with the document open again.
    const struct {
        const char *name;
        long consolidating;
        const char *from; // where the two patchers lie before
    } cases[] = {{"consolidate", 1, ""}, {"deconsolidate", 0, "patchers/"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string from = c.from;
        t_project *x = song({{"Song.zovproj", k_unorganized}, {from + "sub.zovpat", k_plain},
                             {from + "main.zovpat", k_uses_sub}});
        item(x, "sub.zovpat");
        t_dataspec *main = item(x, "main.zovpat");
        open_as_closing(x, main);
        EXPECT_EQ(project_consolidate(x, c.consolidating, 0), 0);
        // Reopening is put on the low priority queue, so nothing is open again until the queue has
        // run.
        pump_low_priority_queue();
        EXPECT_TRUE(fs::exists(home / "Song Project/patchers/main.zovpat"));
        EXPECT_FALSE(fs::exists(home / "Song Project/_ConsolidateTemp"));
        t_object *doc = project_dataspec_openobject(main);
        ASSERT_NE(doc, nullptr) << "the closed patcher opens again";
        EXPECT_EQ(object_classname(doc), gensym("jpatcher"));
        // The first object is the box with the text sub. Its object being a jpatcher, and not
        // merely non-null, shows that the file was loaded as an abstraction.
        t_object *box = jpatcher_get_firstobject(doc);
        ASSERT_NE(box, nullptr);
        t_object *sub = jbox_get_object(box);
        ASSERT_NE(sub, nullptr) << "the abstraction is found";
        EXPECT_STREQ(object_classname(sub)->s_name, "jpatcher");
        // Reopening too early would also find the abstraction, but in the temporary work folder.
        // The path tells the two apart.
        EXPECT_EQ(reinterpret_cast<t_jpatcher *>(sub)->p_path, folder("Song Project/patchers"))
            << "from its category folder, not the work folder";
        // The project goes with its last document.
        forget(x);
        // Freeing the last document takes the project with it, and that too waits for the queue.
        // The fixture has already let go of x, so it is not freed a second time.
        object_free(doc);
        pump_low_priority_queue();
        // The next case writes its files in another layout, and leftovers from this one would
        // upset it.
        fs::remove_all(home / "Song Project");
    }
}

TEST_F(ProjectConsolidateDocuments, a_project_without_a_window_lives_until_its_patcher_has_reopened)
{
    file("Song Project/main.zovpat", k_plain);
    t_project *x = nullptr;
    t_dataspec *main = windowless_with_open_patcher(x);
    ASSERT_NE(main, nullptr);
    // Closing the one document would normally end a project without a window. It has to survive
    // the gap between that close and the queued reopening, or the reopening would work on a freed
    // project.
    EXPECT_EQ(project_consolidate(x, 1, 0), 0);
    pump_low_priority_queue();
    ASSERT_NE(gensym("##currently_open_projects##")->s_thing, nullptr) << "the project is still there";
    t_object *doc = project_dataspec_openobject(main);
    ASSERT_NE(doc, nullptr);
    // The closing took one off the count and the reopening added one, so it is 1 again and the
    // next free is once more the last.
    EXPECT_EQ(x->openitemcount, 1);
    // It still goes with its last document.
    object_free(doc);
    pump_low_priority_queue();
    EXPECT_EQ(gensym("##currently_open_projects##")->s_thing, nullptr);
}

TEST_F(ProjectConsolidateDocuments, patchers_closed_before_a_cancelled_close_stay_closed)
{
    // refusing.zovpat gets no file on disk; it serves only to carry the document that will not
    // close.
    t_project *x = song({{"Song.zovproj", k_unorganized}, {"main.zovpat", k_plain}});
    t_dataspec *refusing = item(x, "refusing.zovpat");
    // Added last, so walked first: it closes before the other refuses.
    t_dataspec *main = item(x, "main.zovpat");
    t_object *stubborn = stubborn_new();
    refusing->openobject = stubborn;
    ++x->openitemcount;
    open_as_closing(x, main);
    // main closes, then the other refuses and the consolidation stops. The queue is run all the
    // same, to show that no reopening was left waiting in it.
    EXPECT_EQ(project_consolidate(x, 1, 0), 0);
    pump_low_priority_queue();
    EXPECT_EQ(project_dataspec_openobject(main), nullptr);
    EXPECT_TRUE(fs::exists(home / "Song Project/main.zovpat")) << "nothing moved";
    // The user closes the other one and consolidates again.
    refusing->openobject = nullptr;
    --x->openitemcount;
    object_free(stubborn);
    // This run moves the files but closes no document. If the list of closed patchers had survived
    // the cancelled run, main would open now.
    EXPECT_EQ(project_consolidate(x, 1, 0), 0);
    pump_low_priority_queue();
    EXPECT_TRUE(fs::exists(home / "Song Project/patchers/main.zovpat"));
    EXPECT_EQ(project_dataspec_openobject(main), nullptr) << "not reopened by a later consolidation";
}

TEST_F(ProjectConsolidateDocuments, a_closed_patcher_that_is_not_found_again_stays_closed)
{
    t_project *x = nullptr;
    // main.zovpat has no file yet, so its document closes and the reopening finds nothing to open.
    ASSERT_NE(windowless_with_open_patcher(x), nullptr);
    EXPECT_EQ(project_consolidate(x, 1, 0), 0);
    // Found at the next consolidation, which closed nothing.
    file("Song Project/main.zovpat", k_plain);
    // Called before the queue runs, so the project is still there. The file can be found now, but
    // this run closed nothing, so main must not open on its account.
    EXPECT_EQ(project_consolidate(x, 1, 0), 0);
    pump_low_priority_queue();
    EXPECT_EQ(gensym("##currently_open_projects##")->s_thing, nullptr)
        << "nothing reopened: the project went with its last document";
}

// At file scope because the presenter below captures nothing. The answer is a single string here
// and is wrapped into a list when the panel replies.
panel_request s_asked;
std::string s_answer;

TEST_F(ProjectConsolidate, archiving_writes_a_dated_zip_of_a_consolidated_copy)
{
    t_project *x = song({{"main.zovpat", "{}"}, {"loose.txt", "x"}});
    item(x, "main.zovpat");
    // No project file was passed to song(), so one is written here for the archive to contain.
    project_write(x);
    folder("out");
    // Given without an extension, to show that .zovzip is added. The name also matters inside the
    // archive, whose top folder and project file both become Backup.
    s_answer = home / "out/Backup";
    file_panels_setpresenter([](const panel_request &r) {
        s_asked = r;
        return panel_answer{{s_answer}, 0};
    });
    EXPECT_EQ(project_consolidate(x, 1, 1), 0);
    // The proposed name is the project's name, eight digits, an underscore and six digits. The
    // extension is optional, so the check holds whether or not the request includes it.
    EXPECT_TRUE(std::regex_match(s_asked.filename, std::regex("Song_\\d{8}_\\d{6}(\\.zovzip)?"))) << s_asked.filename;
    ASSERT_TRUE(fs::exists(home / "out/Backup.zovzip"));
    // A separate zip reader checks the archive, so the writer is not judged by its own code.
    // testzip returns None when every entry passes its checksum, and the assert otherwise ends the
    // script with a non-zero status, which std::system reports.
    write_file(home / "names.py", "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\n"
                                  "assert z.testzip() is None\nprint(' '.join(sorted(z.namelist())))\n");
    const std::string out = home / "names.txt";
    // Needs python3 on the machine. The paths are put in single quotes for the shell, so a home
    // path with spaces still arrives as one argument.
    ASSERT_EQ(std::system(("python3 '" + (home / "names.py") + "' '" + (home / "out/Backup.zovzip") + "' > '" +
                           out + "'")
                              .c_str()),
              0);
    const std::string names = read_file(out);
    EXPECT_NE(names.find("Backup/Backup.zovproj"), std::string::npos) << names;
    EXPECT_NE(names.find("Backup/patchers/main.zovpat"), std::string::npos) << names;
    // loose.txt belongs to no item, so its place under _DeletedItems in the archive, and its
    // absence from the top folder, show that the copy was consolidated before it was zipped.
    EXPECT_NE(names.find("Backup/_DeletedItems/loose.txt"), std::string::npos) << "the copy was consolidated";
    EXPECT_EQ(names.find("Backup/loose.txt"), std::string::npos) << names;
    EXPECT_TRUE(fs::exists(home / "Song Project/loose.txt")) << "the project itself is not changed";
    EXPECT_FALSE(fs::exists(pathname_of(path_tempfolder()).substr(disk("").size()) + "/Backup")) << "the clone goes";
    // Cancelled: nothing is written.
    file_panels_setpresenter([](const panel_request &) { return panel_answer{}; });
    // The first archive is removed, since its presence would hide whether the cancelled run had
    // written one. The cancelled run still returns 0.
    fs::remove(home / "out/Backup.zovzip");
    EXPECT_EQ(project_consolidate(x, 1, 1), 0);
    EXPECT_FALSE(fs::exists(home / "out/Backup.zovzip"));
}

}
