// Opening project files, the project folder in the default folder, the
// default-folder preferences and duplicating a project.
#include "tests/projects/project/project_fixture.h"

#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/linklist.h"

#include <filesystem>
#include <string>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

// Opens, creates and clones projects in a temporary home and checks which folders they end up in.
// Open projects are held in a list that hangs on a symbol; it is null while none is open, which
// lets the tests see that a second opening shares the first project and that the list goes away
// with the last one. Projects are handed to the fixture to be freed, and a test that frees one
// earlier must also forget it. The default folder is a preference outside any project, set and
// read back through text buffers.
linklist *open_projects()
{
    return static_cast<linklist *>(gensym("##currently_open_projects##")->s_thing);
}

class ProjectFolders : public project_test {
protected:
    // Use this for a first opening only. A repeated one returns the same pointer, which would then
    // be listed and freed twice.
    t_project *load(const char *name, short path) { return keep(project_load(name, path)); }
    // The "Projects" folder of the user's application folder, as a POSIX path.
    std::string user_projects() const
    {
        // The front part that disk("") gives is cut off by its length, which leaves a path the
        // filesystem library can use.
        const std::string full = pathname_of(path_userzovfolder()), boot = disk("");
        return full.substr(boot.size()) + "/Projects";
    }
};

TEST_F(ProjectFolders, a_project_file_opens_only_from_a_folder_named_like_it)
{
    const struct {
        const char *folder;
        // Case does not matter, and the folder may go on after the project name or stop short of
        // it: "song project 2" and "So" both pass for Song, while "Backup" shares no beginning
        // with it.
        bool loads;
    } rows[] = {{"Song Project", true}, {"Song", true}, {"So", true}, {"song project 2", true}, {"Backup", false}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.folder);
        file(std::string(r.folder) + "/Song.zovproj", "{}");
        console.clear();
        t_project *x = load("Song.zovproj", folder(r.folder));
        EXPECT_EQ(x != nullptr, r.loads);
        if (x) {
            EXPECT_EQ(object_attr_getsym(x, gensym("name")), gensym("Song"));
            object_free(x);
            forget(x);
        } else {
            // The whole console is compared, so a refusal posts these two lines and nothing else.
            EXPECT_EQ(console.texts(),
                      (std::vector<std::string>{
                          "project 'Song.zovproj' is probably not in its project folder (which should have the same "
                          "name)",
                          "to avoid unwanted side effects, project 'Song.zovproj' will not be loaded."}));
        }
    }
    EXPECT_EQ(open_projects(), nullptr) << "the list goes with its last project";
}

TEST_F(ProjectFolders, a_second_opening_brings_back_the_first_project)
{
    file("Song Project/Song.zovproj", "{}");
    const short root = folder("Song Project");
    t_project *x = load("Song.zovproj", root);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(open_projects(), nullptr);
    EXPECT_EQ(linklist_getsize(open_projects()), 1);
    // Called directly and not through load(), since the project already belongs to the fixture.
    EXPECT_EQ(project_load("Song.zovproj", root), x);
    EXPECT_EQ(linklist_getsize(open_projects()), 1);
    EXPECT_EQ(object_attr_getsym(x, gensym("filepath")), gensym((pathname_of(root) + "/Song.zovproj").c_str()));
    object_free(x);
    forget(x);
    // One free is enough after two openings: the second did not add a claim of its own.
    EXPECT_EQ(open_projects(), nullptr);
}

TEST_F(ProjectFolders, a_project_without_folder_gets_one_in_the_default_folder)
{
    // A folder of 0 asks for one to be made in the default place.
    t_project *x = make("Song", 0, PROJECT_FLAG_NOAUTOOPEN | PROJECT_FLAG_NODATABASE);
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(fs::is_directory(user_projects() + "/Song Project"));
    EXPECT_EQ(project_getprojectpath(x), folder_id(user_projects() + "/Song Project"));
    char name[MAX_PATH_CHARS] = "";
    object_method(x, gensym("getfoldername"), name);
    EXPECT_STREQ(name, "Song Project");
    t_project *y = make("Tune", 0, PROJECT_FLAG_NOAUTOOPEN | PROJECT_FLAG_NODATABASE | PROJECT_FLAG_NOCREATEFOLDER);
    ASSERT_NE(y, nullptr);
    EXPECT_FALSE(fs::exists(user_projects() + "/Tune Project"));
    // With the flag that forbids creating a folder, the project is still made and reports 0 as its
    // path.
    EXPECT_EQ(project_getprojectpath(y), 0);
    // The suffix is dropped before " Project" is added, so Synth.zdev gives "Synth Project".
    t_project *z = make("Synth.zdev", 0x7fff);
    object_method(z, gensym("getfoldername"), name);
    EXPECT_STREQ(name, "Synth Project");
}

TEST_F(ProjectFolders, the_default_folder_preference_names_a_projects_folder)
{
    folder("Work");
    folder("Mine/Projects");
    folder("Old/Zov 6 Projects");
    // Each row has the text given, whether it is for devices, and the text kept. A folder whose
    // name already ends in Projects is kept as it is, and others get "/Projects" added. Work/Later
    // does not exist, so its parent Work is used and Work/Projects results. Devices get a folder
    // name of their own.
    const struct {
        std::string given;
        long device;
        std::string kept;
    } rows[] = {
        {home / "Work/", 0, home / "Work/Projects"},
        {home / "Mine/Projects", 0, home / "Mine/Projects"},
        {home / "Old/Zov 6 Projects", 0, home / "Old/Zov 6 Projects"},
        {home / "Work/Later", 0, home / "Work/Projects"},
        {home / "Work", 1, home / "Work/Zov for Dova Devices"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.given);
        char text[MAX_PATH_CHARS];
        // The setter rewrites the text in place, so it needs a writable buffer of full path size
        // and not the row's string.
        std::snprintf(text, sizeof text, "%s", r.given.c_str());
        project_setdefaultpotentialpath(text, r.device);
        EXPECT_EQ(std::string(text), r.kept);
        char back[MAX_PATH_CHARS] = "";
        // Reading the preference back shows that the corrected text was stored, not just returned.
        project_getdefaultpotentialpath(back, r.device);
        EXPECT_EQ(std::string(back), r.kept);
    }
    // Neither this folder nor its parent exists, so nothing can be kept and the buffer comes back
    // empty.
    char bad[MAX_PATH_CHARS] = "/no/such/folder/x";
    project_setdefaultpotentialpath(bad, 0);
    EXPECT_STREQ(bad, "");
}

TEST_F(ProjectFolders, an_empty_old_default_folder_is_deleted_when_another_is_chosen)
{
    folder("First/Projects");
    folder("Second");
    char text[MAX_PATH_CHARS];
    std::snprintf(text, sizeof text, "%s", (home / "First/Projects").c_str());
    project_setdefaultpotentialpath(text, 0);
    std::snprintf(text, sizeof text, "%s", (home / "Second").c_str());
    // Choosing Second removes the former folder First/Projects, which held no files.
    project_setdefaultpotentialpath(text, 0);
    EXPECT_FALSE(fs::exists(home / "First/Projects"));
    file("Second/Projects/keep.txt");
    project_get_defaultpath(nullptr);
    std::snprintf(text, sizeof text, "%s", (home / "First").c_str());
    project_setdefaultpotentialpath(text, 0);
    EXPECT_TRUE(fs::exists(home / "Second/Projects/keep.txt")) << "a folder with files stays";
}

TEST_F(ProjectFolders, a_clone_is_a_copy_with_its_own_name_and_no_first_search_entry)
{
    file("Song Project/notes.txt");
    const short root = folder("Song Project");
    const short a = folder("A");
    t_project *x = make("Song", root);
    object_method(x, gensym("pathslot_addslot"), reinterpret_cast<void *>(2), gensym(pathname_of(a).c_str()),
                  nullptr, nullptr);
    // Written first, so that the original's file holds the search entry the copy is then shown to
    // lack.
    ASSERT_EQ(project_write(x), 0);
    const short dest = folder("Copies");
    t_project *copy = keep(project_clone(x, gensym("Tune"), dest));
    ASSERT_NE(copy, nullptr);
    // The clone's folder has the bare name Tune, without " Project", and the project file is
    // renamed to match.
    EXPECT_TRUE(fs::exists(home / "Copies/Tune/Tune.zovproj"));
    EXPECT_FALSE(fs::exists(home / "Copies/Tune/Song.zovproj"));
    EXPECT_TRUE(fs::exists(home / "Copies/Tune/data/notes.txt")) << "the copy, read with organising on, organises";
    t_dictionary *d = nullptr;
    ASSERT_EQ(dictionary_read("Tune.zovproj", folder("Copies/Tune"), &d), 0);
    t_symbol *name = nullptr;
    dictionary_getsym(d, gensym("name"), &name);
    EXPECT_EQ(name, gensym("Tune"));
    t_object *sp = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("searchpath"), &sp), 0);
    // The "searchpath" dictionary itself is still there; only its entry "0" is gone.
    EXPECT_FALSE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(sp), gensym("0")));
    // Only d is freed, as sp was looked up inside it; neither may be used after this.
    object_free(d);
    EXPECT_EQ(object_attr_getsym(copy, gensym("name")), gensym("Tune"));
    console.clear();
    // The destination already has a Tune, so the result is null, which keep() passes on without
    // storing.
    EXPECT_EQ(keep(project_clone(x, gensym("Tune"), dest)), nullptr);
    EXPECT_TRUE(posted("project 'Tune' already exists in the destination folder"));
    // Joined to Copies, this name would lead to Outside in the home folder, which is where the
    // next check looks.
    EXPECT_EQ(keep(project_clone(x, gensym("../Outside"), dest)), nullptr);
    EXPECT_FALSE(fs::exists(home / "Outside"));
}

}
