// Adding files through dialogs, answered through the file panels' seam:
// existing files chosen, a new file saved into its category folder, and a
// cancelled dialog.
#include "tests/projects/project/project_fixture.h"

#include "app/platform/file_panels.h"
#include "patcher/record/jpatcher.h"
#include "projects/project/project_record.h"
#include "zov/class_commands.h"
#include "zov/registration.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

// Read afresh by the presenter at each dialog, so a test changes the next answer by assigning
// here. It sits at file scope because the presenter lambda captures nothing. An empty vector plays
// a cancelled dialog.
std::vector<std::string> s_answer;
// The latest request the presenter received. It outlives the dialog, so a test can check what was
// proposed once the command has returned.
panel_request s_asked;

// Runs the project's add commands without a real dialog: a presenter set before each test records
// the request in s_asked and returns s_answer as the user's choice. Each test then compares the
// items of a category with the files on disk. SetUp has to create the project file before the
// project, so that organising is already off when the folder is read.
class ProjectAddDialogs : public project_test {
protected:
    static void SetUpTestSuite()
    {
        project_test::SetUpTestSuite();
        zov_patcher_init(); // new patchers are saved as files
    }
    void SetUp() override
    {
        project_test::SetUp();
        file("Song Project/Song.zovproj", "{\"autoorganize\": 0}");
        x = make("Song", folder("Song Project"));
        file_panels_setpresenter([](const panel_request &r) {
            s_asked = r;
            return panel_answer{s_answer, 0};
        });
    }
    void TearDown() override
    {
        // The presenter is global state. Left in place, it would go on answering dialogs for
        // whatever test runs next in this process.
        file_panels_setpresenter(nullptr);
        s_answer.clear();
        project_test::TearDown();
    }
    std::vector<std::string> names(int category)
    {
        std::vector<std::string> out;
        for (t_dataspec *d : project_category_items(x, category))
            out.push_back(d->name->s_name);
        return out;
    }
    t_project *x = nullptr;
};

TEST_F(ProjectAddDialogs, existing_files_chosen_in_the_dialog_become_items)
{
    file("outside/a.txt", "a");
    file("outside/b.txt", "b");
    s_answer = {home / "outside/a.txt", home / "outside/b.txt"};
    // The command is checked as enabled first and then run with no arguments, so the file names
    // can come only from the dialog. Both text files land in the data category in the order they
    // were chosen.
    EXPECT_EQ(object_commandenabled(x, gensym("addexistingfile")), 1);
    object_handlecommand(x, gensym("addexistingfile"), 0, nullptr, nullptr);
    EXPECT_EQ(names(project_category_named(gensym("data"))), (std::vector<std::string>{"a.txt", "b.txt"}));
    s_answer.clear();
    object_handlecommand(x, gensym("addexistingfile"), 0, nullptr, nullptr);
    EXPECT_EQ(names(project_category_named(gensym("data"))).size(), 2u) << "cancelled: nothing more";
}

TEST_F(ProjectAddDialogs, a_new_file_proposed_in_the_project_goes_to_its_category_folder)
{
    // The answer lies directly in the project folder, not in patchers. That makes the move into
    // the category folder visible: Tune.zovpat must exist under patchers and must not exist at the
    // place that was answered.
    s_answer = {home / "Song Project/Tune.zovpat"};
    project_do_add_newfile(x, nullptr, nullptr);
    EXPECT_EQ(s_asked.filename.substr(0, 8), "New File");
    EXPECT_EQ(s_asked.folder, home / "Song Project") << "the dialog starts in the project folder";
    EXPECT_TRUE(fs::exists(home / "Song Project/patchers/Tune.zovpat")) << "saved into its category folder";
    EXPECT_FALSE(fs::exists(home / "Song Project/Tune.zovpat"));
    EXPECT_EQ(names(0), (std::vector<std::string>{"Tune.zovpat"}));
    EXPECT_EQ(project_dataspec_flags(project_category_items(x, 0)[0]) & 1, 1) << "the first patcher opens with the project";
    // Adding the patcher may have opened it. The project is detached before the document is freed,
    // so that the free does not reach it as a notification, and the pointer and the open count are
    // put back together because they describe the same document.
    if (t_object *doc = project_category_items(x, 0)[0]->openobject) {
        object_detach_byptr(x, doc);
        project_category_items(x, 0)[0]->openobject = nullptr;
        --x->openitemcount;
        object_free(doc);
    }
}

TEST_F(ProjectAddDialogs, a_cancelled_new_file_dialog_makes_nothing)
{
    s_answer.clear();
    object_handlecommand(x, gensym("addnewfile"), 0, nullptr, nullptr);
    // All six category indexes are walked, since a stray file could land in a category other than
    // patchers.
    for (int c = 0; c < 6; ++c)
        EXPECT_TRUE(project_category_items(x, c).empty());
    EXPECT_EQ(object_commandenabled(x, gensym("addtemplatepatcher")), 1);
    // Run first with no argument and then with a template name that does not exist. Neither may
    // add an item, which the second walk over the categories confirms.
    object_handlecommand(x, gensym("addtemplatepatcher"), 0, nullptr, nullptr);
    t_atom a;
    atom_setsym(&a, gensym("no such template"));
    object_handlecommand(x, gensym("addtemplatepatcher"), 1, &a, nullptr);
    for (int c = 0; c < 6; ++c)
        EXPECT_TRUE(project_category_items(x, c).empty());
}

}
