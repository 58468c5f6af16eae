// Workspace entries of patchers that belong to a project: the project is
// loaded and kept and the patcher opens from it; a patcher the project
// lacks is told and opens nothing; a project that cannot be loaded only
// loses the project.
#include "tests/projects/project/project_fixture.h"

#include "ui/editing/workspace/patcher_workspace.h"

#include "objects/control/common/internals.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "support/patcher_fixture.h"
#include "zov/jpatcher_api.h"

#include <string>

namespace {

using namespace zov_test;

// The least a patcher file needs here: a version and empty lists of boxes and lines.
const char *const k_patcher = R"({"patcher": {"fileversion": 1, "boxes": [], "lines": []}})";

// The system's path name of a file below the temporary home.
std::string pathname(const std::filesystem::path &native)
{
    // Splitting the name into folder and leaf and joining it again gives the spelling that the
    // path functions produce, so it can be compared with the text of console messages.
    short path = 0;
    char name[MAX_PATH_CHARS] = "";
    path_frompathname(native.string().c_str(), &path, name);
    char full[MAX_PATH_CHARS] = "";
    path_topathname(path, name, full);
    return full;
}

class workspace_restore_project_test : public project_test {
protected:
    static void SetUpTestSuite()
    {
        // The base suite is set up before the patcher classes, and the file format then ties
        // .zovpat to patchers.
        project_test::SetUpTestSuite();
        zov_patcher_init();
        zov_patcher_internals_init();
        zov_internals_init();
        fileformat_add(gensym(".zovpat"), gensym("JSON"), 0, gensym("Patcher"), gensym("patcher"));
    }
    void SetUp() override
    {
        project_test::SetUp();
        file("Song Project/Song.zovproj", "{\"autoorganize\": 0}");
        file("Song Project/main.zovpat", k_patcher);
        file("loose.zovpat", k_patcher);
    }
    void TearDown() override
    {
        for (t_object *p : opened)
            object_free(p);
        // A project goes with its last document.
        pump_low_priority_queue();
        project_test::TearDown();
    }
    // The open project with the patcher as its item.
    t_project *open_project()
    {
        // Gives null when the project does not load, which callers check before going on.
        t_project *x = project_load("Song.zovproj", folder("Song Project"));
        if (x) {
            t_dataspec *d = project_create_dataspec(x, gensym("main.zovpat"), nullptr, 1, 1, 1, 0);
            project_add_dataspec(x, d);
        }
        return x;
    }
    // The caller passes the result to restored(), which frees it. The serial number 4 is what the
    // first test expects back from the patcher.
    t_dictionary *entry(const std::string &project, const std::string &patcher)
    {
        t_dictionary *e = dictionary_new();
        dictionary_appendsym(e, gensym("projectfilepath"), gensym(project.c_str()));
        dictionary_appendsym(e, gensym("filepath"), gensym(patcher.c_str()));
        dictionary_appendlong(e, gensym("savedserialnumber"), 4);
        return e;
    }
    // The patcher of that file name that the restore opened, or null.
    t_object *restored(t_dictionary *e, const char *leaf)
    {
        // The log of made patchers is a local, so it is hooked in just for the restore call and
        // the previous one is put back at once.
        std::vector<t_object *> made, *previous = jpatcher_setmadelog(&made);
        jpatcher_restorefromzovworkspace(e, 1);
        jpatcher_setmadelog(previous);
        object_free(e);
        t_object *found = nullptr;
        for (t_object *p : made)
            if (jpatcher_get_toppatcher(p) == p) {
                // All top-level patchers are kept for tear-down, including those with another file
                // name. Subpatchers are skipped, since they go with their parent.
                opened.push_back(p);
                if (jpatcher_get_filename(p) == gensym(leaf))
                    found = p;
            }
        return found;
    }
    std::vector<t_object *> opened;
};

TEST_F(workspace_restore_project_test, the_patcher_opens_from_its_project)
{
    t_project *x = open_project();
    ASSERT_NE(x, nullptr);
    const std::string project = pathname(home / "Song Project/Song.zovproj");
    t_object *p = restored(entry(project, pathname(home / "Song Project/main.zovpat")), "main.zovpat");
    ASSERT_NE(p, nullptr);
    // The project was already open, so the same pointer shows that the restore used it and did not
    // load a second one.
    EXPECT_EQ(object_attr_getobj(p, gensym("project")), reinterpret_cast<t_object *>(x));
    EXPECT_EQ(jpatcher_getsavedserialnumber(p), 4);
    EXPECT_FALSE(posted("crash recovery: unable to load project from path [" + project + "]"));
}

TEST_F(workspace_restore_project_test, a_patcher_the_project_lacks_is_told_and_nothing_opens)
{
    ASSERT_NE(keep(open_project()), nullptr);
    const std::string project = pathname(home / "Song Project/Song.zovproj");
    // The file exists on disk; it is merely not an item of the project, so the refusal comes from
    // the project and not from a missing file.
    const std::string loose = pathname(home / "loose.zovpat");
    EXPECT_EQ(restored(entry(project, loose), "loose.zovpat"), nullptr);
    EXPECT_TRUE(posted("crash recovery: unable to open patcher [" + loose + "] from project [" + project + "]"));
}

TEST_F(workspace_restore_project_test, a_project_that_is_gone_only_loses_the_project)
{
    // Only the folder goes through pathname(), as there is no Gone.zovproj to resolve; the leaf is
    // added by hand.
    const std::string project = pathname(home / "Song Project") + "/Gone.zovproj";
    const std::string loose = pathname(home / "loose.zovpat");
    t_object *p = restored(entry(project, loose), "loose.zovpat");
    EXPECT_TRUE(posted("crash recovery: unable to load project from path [" + project + "]"));
    ASSERT_NE(p, nullptr);
    // The patcher still opens from its own file path, just without a project.
    EXPECT_EQ(object_attr_getobj(p, gensym("project")), nullptr);
}

}
