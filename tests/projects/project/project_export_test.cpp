// Exporting a project with one top-level patcher as a device file: the
// count of top-level items, the device kind, the dialog, the embedded
// project that the frozen patcher carries, and the enabler.
#include "tests/projects/project/project_fixture.h"
#include "tests/projects/project/project_test_objects.h"

#include "app/platform/file_panels.h"
#include "objects/control/common/internals.h"
#include "patcher/record/jpatcher.h"
#include "projects/project/project_record.h"
#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/obex.h"
#include "zov/sysmem.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

// Exports a small project as a device file and checks the result code, the posted messages, the
// save dialog and the bytes on disk. Each test builds its project with song() and item(), while
// the save panel answers with a path set beforehand. Where a frozen form is wanted,
// use_fixture_freezing puts a substitute method on the project class, which notes the embedded
// project in seen() and hands back four bytes. Both the class and seen() outlive a test, so SetUp
// clears the notes and TearDown restores the method.
const char *const k_patcher = R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 300.0, 200.0], "boxes": [],
    "lines": []}})";

// What the exported patcher's project held when the patcher froze itself.
struct frozen_seen {
    long calls = 0;
    std::string name;
    long items = 0;
    long zdevtype = 0;
    long viewmode = 0;
    bool hidden = false;
};

// The substitute method gets no pointer to the running test, so its notes go through this one
// function-local static.
frozen_seen &seen()
{
    static frozen_seen s;
    return s;
}

// A zero result keeps the item and lets the walk go on, so the total covers the whole project.
long count_items(t_project *, t_dataspec *, t_symbol *, void *data)
{
    ++*static_cast<long *>(data);
    return 0;
}

// The frozen form a plug-in build makes; here a few bytes, after noting the
// project the patcher embeds.
void *fixture_buildtohandle(t_project *x, t_handle *h, long, void *)
{
    frozen_seen &s = seen();
    // Calls add up within a test, while the other notes are overwritten and describe the latest
    // freeze.
    ++s.calls;
    s.name = x->name ? x->name->s_name : "";
    // The visitor only adds, so a second export in the same test would otherwise pile its count on
    // the first.
    s.items = 0;
    project_iterate_specs(x, count_items, &s.items);
    s.zdevtype = static_cast<long>(x->zdevtype);
    s.viewmode = x->viewmode;
    s.hidden = x->hideprojectwindow;
    *h = sysmem_newhandle(4);
    // Four characters go in without a terminator, which fills the handle exactly.
    std::memcpy(**h, "FRZ!", 4);
    return nullptr;
}

class ProjectExport : public project_test {
protected:
    static void SetUpTestSuite()
    {
        // The editor saves patchers; the runtime has no saving.
        kernel_init_editor();
        // This static function hides the one of the base, so it has to call it: otherwise
        // project_init would not run and .zovproj would stay undeclared.
        project_test::SetUpTestSuite();
        zov_patcher_init();
        zov_patcher_internals_init();
        zov_internals_init();
        declare_format(".zovpat", "JSON", "Zov patcher", "patcher");
        declare_format(".zdev", "zdev", "Zov for Dova device", "patcher");
    }
    void SetUp() override
    {
        project_test::SetUp();
        seen() = {};
        folder("out");
        // The answer is named Bass while the project is named Song, so a test can tell which of
        // the two names the embedded project takes.
        save_panel::answer_with(home / "out/Bass.zdev");
    }
    void TearDown() override
    {
        // Null means the class was not touched in this test and there is nothing to put back.
        if (least)
            class_addmethod(project_class(), least, "buildtohandle", ATOM_PRIVATE, 0);
        // One test installs a presenter that cancels; it must not answer the dialogs of a later
        // test.
        file_panels_setpresenter(nullptr);
        project_test::TearDown();
    }
    static t_class *project_class() { return class_findbyname(gensym("nobox"), gensym("project")); }
    // The project class freezes as a plug-in build does, until the test ends.
    void use_fixture_freezing(t_project *x)
    {
        // The present method is read before it is replaced. In the other order, or on a second
        // call in one test, the substitute itself would be saved and TearDown would restore the
        // wrong one.
        least = zgetfn(x, gensym("buildtohandle"));
        class_addmethod(project_class(), fn_cast<method>(fixture_buildtohandle), "buildtohandle", ATOM_PRIVATE, 0);
    }
    t_project *song()
    {
        file("Song Project/patchers/main.zovpat", k_patcher);
        file("Song Project/patchers/other.zovpat", k_patcher);
        file("Song Project/notes.txt", "n");
        t_project *x = make("Song", folder("Song Project"));
        // With organising off the files stay where they were put, and items are added only by the
        // test itself.
        object_attr_setlong(x, gensym("autoorganize"), 0);
        return x;
    }
    t_dataspec *item(t_project *x, const char *name, long toplevel)
    {
        t_dataspec *d = project_create_dataspec(x, gensym(name), nullptr, 1, 1, toplevel, 0);
        // A helper that returns a value cannot use ASSERT, so a failure is noted here and the test
        // runs on.
        EXPECT_EQ(project_add_dataspec(x, d), 0);
        return d;
    }
    method least = nullptr;
};

TEST_F(ProjectExport, only_a_project_with_exactly_one_top_level_item_is_exported)
{
    t_project *x = song();
    item(x, "notes.txt", 0);
    struct row {
        const char *what;
        const char *top;
    };
    const row rows[] = {{"no top-level item", nullptr}, {"two top-level items", "other.zovpat"}};
    // The patcher starts as an ordinary item, so the first row has none at top level. The second
    // row raises its flag in the record and adds another, which makes two.
    item(x, "main.zovpat", 0);
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        if (r.top) {
            project_item_named(x, gensym("main.zovpat"))->toplevel = 1;
            item(x, r.top, 1);
        }
        console.clear();
        EXPECT_EQ(project_do_exportzdev(x), -1);
        EXPECT_TRUE(posted("Project needs to have exactly one top-level patcher."));
        // An empty request shows that the count is checked before the user is asked for a file
        // name.
        EXPECT_TRUE(save_panel::asked().filename.empty()) << "no dialog";
        EXPECT_EQ(object_commandenabled(x, gensym("exportzdev")), 0);
        // The command still marks itself done.
        t_atom rv;
        // Starting from 0 proves that the 1 read below was set by the command handler.
        atom_setlong(&rv, 0);
        EXPECT_EQ(object_handlecommand(x, gensym("exportzdev"), 0, nullptr, &rv), 0);
        EXPECT_EQ(atom_getlong(&rv), 1);
    }
    EXPECT_FALSE(fs::exists(save_panel::answer()));
}

TEST_F(ProjectExport, the_top_level_patcher_is_saved_frozen_with_a_project_of_the_other_items)
{
    t_project *x = song();
    item(x, "main.zovpat", 1);
    item(x, "notes.txt", 0);
    object_attr_setlong(x, gensym("viewmode"), 1);
    EXPECT_EQ(object_commandenabled(x, gensym("exportzdev")), 1);
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("exportzdevenable_internal"))), 1);
    use_fixture_freezing(x);
    EXPECT_EQ(project_do_exportzdev(x), 0);
    EXPECT_TRUE(posted("No Zov for Dova device type specified in the Project Inspector, exporting as Audio Effect"));
    EXPECT_EQ(save_panel::asked().filename.substr(0, 4), "Song") << save_panel::asked().filename;
    EXPECT_EQ(seen().calls, 1) << "the patcher froze itself through its project";
    EXPECT_EQ(seen().name, "Bass.zdev");
    // The file other.zovpat lies in the same folder but was never added as an item, so it does not
    // count: main.zovpat and notes.txt make 2.
    EXPECT_EQ(seen().items, 2) << "the patcher itself and the item that is not top-level";
    EXPECT_EQ(seen().zdevtype, 0x61616161) << "an audio effect";
    EXPECT_EQ(seen().viewmode, 1);
    EXPECT_TRUE(seen().hidden);
    ASSERT_TRUE(fs::exists(save_panel::answer()));
    EXPECT_EQ(read_file(save_panel::answer()), "FRZ!");
    EXPECT_TRUE(fs::exists(home / "Song Project/patchers/main.zovpat")) << "the source stays";

    // A chosen device kind is kept; a cancelled dialog writes nothing.
    object_method(x, gensym("setzdevtype"), reinterpret_cast<void *>(t_ptr_int{0x69696969}));
    // The message of the first export would otherwise still be found and spoil the check that none
    // is posted now.
    console.clear();
    fs::remove(save_panel::answer());
    EXPECT_EQ(project_do_exportzdev(x), 0);
    EXPECT_FALSE(posted("No Zov for Dova device type specified in the Project Inspector, exporting as Audio Effect"));
    EXPECT_EQ(seen().zdevtype, 0x69696969);
    // An empty answer stands for a cancelled dialog. The export still returns 0, unlike the -1 for
    // a wrong number of top-level items.
    file_panels_setpresenter([](const panel_request &) { return panel_answer{}; });
    // The export just before may have written the device again, so it is removed to give the last
    // check a meaning.
    fs::remove(save_panel::answer());
    EXPECT_EQ(project_do_exportzdev(x), 0);
    EXPECT_FALSE(fs::exists(save_panel::answer()));
}

// The program's own freezing builds nothing: the export writes no device.
TEST_F(ProjectExport, without_a_frozen_form_no_device_is_written)
{
    t_project *x = song();
    item(x, "main.zovpat", 1);
    // Zero does not tell the caller that a file was written; only the file itself does.
    EXPECT_EQ(project_do_exportzdev(x), 0);
    EXPECT_FALSE(fs::exists(save_panel::answer()));
}

// The count rule is met here with one top-level item, so it is the missing file that disables the
// command, and the result is 0 instead of -1.
TEST_F(ProjectExport, a_top_level_item_that_cannot_be_found_disables_the_export)
{
    t_project *x = song();
    item(x, "gone.zovpat", 1);
    EXPECT_EQ(object_commandenabled(x, gensym("exportzdev")), 0);
    EXPECT_EQ(project_do_exportzdev(x), 0) << "nothing to load";
    EXPECT_TRUE(save_panel::asked().filename.empty());
}

}
