// The project's commands and enablers, its inspector hooks, removing items,
// the attribute setters with effects and the shut-down.
#include "tests/projects/project/project_fixture.h"

#include "projects/project/project_record.h"
#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/linklist.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

// Exercises the project through its public entrances: commands sent by name, attributes set by
// name and messages such as deleteitem or notify. Effects are read from the record's fields, the
// console or the disk. Most tests start from song(), and item() adds entries straight to the
// record without writing a file, so those entries need not exist on disk. Tests that attach a
// document by hand must keep openobject and openitemcount in step.
class ProjectCommands : public project_test {
protected:
    t_project *song()
    {
        file("Song Project/Song.zovproj", "{\"autoorganize\": 0}");
        return make("Song", folder("Song Project"));
    }
    t_dataspec *item(t_project *x, const char *name, long isexplicit)
    {
        // isexplicit decides how the item fares later: deleteitem and switching off
        // showdependencies treat implicit and explicit items in opposite ways.
        t_dataspec *d = project_create_dataspec(x, gensym(name), gensym("textfile"), isexplicit, 1, 0, 0);
        EXPECT_EQ(project_add_dataspec(x, d), 0);
        return d;
    }
};

TEST_F(ProjectCommands, folder_commands_are_enabled_only_with_a_valid_folder)
{
    t_project *x = song();
    // This project is made with a folder value that the folder commands do not accept, so it shows
    // the disabled answer beside the enabled one of the project above.
    t_project *none = make("Floating", 0x7fff);
    for (const char *command : {"showprojectfolder", "showopenactions", "consolidate", "archive", "deconsolidate"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(object_commandenabled(x, gensym(command)), 1);
        EXPECT_EQ(object_commandenabled(none, gensym(command)), 0);
    }
    for (const char *command : {"showprojectinspector", "savecoll", "projectviewmode", "dupeproject",
                                "sidebarsearchbarenabler"})
        EXPECT_EQ(object_commandenabled(x, gensym(command)), 1) << command;
    t_symbol *kept = x->name;
    // An empty name disables the command even though the folder is still valid, and it posts a
    // message. The old symbol is kept and put back so that the teardown meets the project under
    // its real name.
    x->name = gensym("");
    console.clear();
    EXPECT_EQ(object_commandenabled(x, gensym("consolidate")), 0);
    EXPECT_EQ(console.texts(),
              (std::vector<std::string>{"project has invalid name (project_has_path()): what went wrong?"}));
    x->name = kept;
}

TEST_F(ProjectCommands, savecoll_only_posts_its_message_and_marks_the_command_handled)
{
    t_project *x = song();
    t_atom rv;
    // Set to 0 beforehand, so that the 1 read afterwards can only have been written by the command
    // handler.
    atom_setlong(&rv, 0);
    console.clear();
    object_handlecommand(x, gensym("savecoll"), 0, nullptr, &rv);
    EXPECT_EQ(atom_getlong(&rv), 1);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"Successfully built project Song to collective."}));
}

TEST_F(ProjectCommands, open_actions_are_made_when_missing)
{
    t_project *x = song();
    object_handlecommand(x, gensym("showopenactions"), 0, nullptr, nullptr);
    EXPECT_TRUE(fs::exists(home / "Song Project/openactions.txt"));
}

TEST_F(ProjectCommands, the_inspector_gets_its_title_width_and_size)
{
    t_project *x = song();
    char title[256] = "";
    // The hooks answer through the caller's memory: the title is written into this buffer, and the
    // width and height through the two pointers below.
    object_method(x, gensym("inspector_title"), title);
    EXPECT_STREQ(title, "Project Inspector");
    double w = 0, h = 0;
    object_method(x, gensym("inspector_rect"), &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 280);
}

TEST_F(ProjectCommands, deleteitem_removes_explicit_items_only)
{
    t_project *x = song();
    item(x, "kept.txt", 0);
    item(x, "gone.txt", 1);
    object_method(x, gensym("deleteitem"), gensym("data"), gensym("kept.txt"));
    object_method(x, gensym("deleteitem"), gensym("data"), gensym("gone.txt"));
    // The category does not exist, so the call must pass without effect. kept.txt is named again
    // to show that it is not searched for in other categories.
    object_method(x, gensym("deleteitem"), gensym("nocategory"), gensym("kept.txt"));
    EXPECT_NE(project_spec_from_cat_item_impl(x, gensym("data"), gensym("kept.txt"), 0), nullptr)
        << "an implicit item stays";
    EXPECT_EQ(project_spec_from_cat_item_impl(x, gensym("data"), gensym("gone.txt"), 0), nullptr);
}

TEST_F(ProjectCommands, setters_translate_and_apply_their_values)
{
    t_project *x = song();
    object_attr_setlong(x, gensym("zdevtype"), 3);
    // The attribute takes an index, but the field holds a four-character code: index 3 is stored
    // as the code for "iiii". Index 7 has no entry and is stored as 0, which reads back as index
    // 0.
    EXPECT_EQ(x->zdevtype, static_cast<t_atom_long>(path_fourcc("iiii")));
    object_attr_setlong(x, gensym("zdevtype"), 7);
    EXPECT_EQ(x->zdevtype, 0);
    EXPECT_EQ(object_attr_getlong(x, gensym("zdevtype")), 0) << "index 0, \"None\"";
    item(x, "implicit.txt", 0);
    item(x, "explicit.txt", 1);
    // Setting the value it already has must leave the list alone, so the implicit item survives.
    // Only the change from 1 to 0 drops implicit items, and explicit ones stay.
    object_attr_setlong(x, gensym("showdependencies"), 1);
    EXPECT_NE(project_spec_from_cat_item_impl(x, gensym("data"), gensym("implicit.txt"), 0), nullptr)
        << "already on: nothing happens";
    object_attr_setlong(x, gensym("showdependencies"), 0);
    EXPECT_EQ(project_spec_from_cat_item_impl(x, gensym("data"), gensym("implicit.txt"), 0), nullptr);
    EXPECT_NE(project_spec_from_cat_item_impl(x, gensym("data"), gensym("explicit.txt"), 0), nullptr);
    object_attr_setlong(x, gensym("sortmode"), 2);
    EXPECT_EQ(object_attr_getlong(x, gensym("sortmode")), 2);
    object_handlecommand(x, gensym("projectviewmode"), 0, nullptr, nullptr);
    EXPECT_EQ(object_attr_getlong(x, gensym("viewmode")), 1);
}

TEST_F(ProjectCommands, setters_given_no_value_keep_the_one_they_have)
{
    t_project *x = song();
    for (const char *name : {"autoorganize", "hideprojectwindow", "showdependencies", "autolocalize", "sortmode",
                             "viewmode", "readonly", "includepackages", "zdevtype"}) {
        // The value is first made 1, so a setter that read a missing argument as 0 would be
        // noticed. The call below passes a count of 0 and a null argument pointer.
        object_attr_setlong(x, gensym(name), 1);
        ASSERT_EQ(object_attr_getlong(x, gensym(name)), 1) << name;
        object_attr_setvalueof(x, gensym(name), 0, nullptr);
        EXPECT_EQ(object_attr_getlong(x, gensym(name)), 1) << name;
    }
}

TEST_F(ProjectCommands, reloading_reads_the_project_again_unless_a_document_refuses_to_close)
{
    t_project *x = song();
    // Written before notes.txt is added, so a reload at this point would lose the item. Finding
    // the same pointer d afterwards therefore proves that the project was not read again.
    project_write(x);
    t_dataspec *d = item(x, "notes.txt", 1);
    static t_class *stubborn = [] {
        t_class *c = class_new("projcmdstubborn", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        // An empty wclose handler leaves the document alive after it was asked to close, which is
        // how the refusal reaches the reload.
        class_addmethod(c, fn_cast<method>(+[](t_object *) {}), "wclose", 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    t_object *doc = static_cast<t_object *>(object_alloc(stubborn));
    d->openobject = doc;
    ++x->openitemcount;
    project_do_reload(x);
    EXPECT_EQ(project_spec_from_cat_item_impl(x, gensym("data"), gensym("notes.txt"), 0), d) << "untouched";
    // The document was never attached to the project, so the pointer and the count are cleared by
    // hand before it is freed; otherwise the item would point to freed memory and the next reload
    // would ask it to close.
    d->openobject = nullptr;
    --x->openitemcount;
    object_free(doc);
    // Now notes.txt goes into the project file, so that the reread project can be expected to have
    // it.
    project_write(x);
    // The fixture must let go of x first, since the reload frees it and the teardown would
    // otherwise handle a dead pointer.
    forget(x);
    project_do_reload(x); // x is freed and read again
    // The new project has another address, so it is fetched from the list of open projects, which
    // hangs on this symbol. It must be the only entry, and keep() then hands it to the fixture for
    // cleaning up.
    auto *open = static_cast<linklist *>(gensym("##currently_open_projects##")->s_thing);
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(linklist_getsize(open), 1);
    t_project *again = keep(static_cast<t_project *>(linklist_getindex(open, 0)));
    EXPECT_EQ(object_attr_getsym(again, gensym("name")), gensym("Song"));
    EXPECT_NE(project_spec_from_cat_item_impl(again, gensym("data"), gensym("notes.txt"), 0), nullptr);
}

TEST_F(ProjectCommands, the_search_path_window_is_made_once_and_its_close_rebuilds_the_cache)
{
    t_project *x = song();
    object_handlecommand(x, gensym("projectsearchpaths"), 0, nullptr, nullptr);
    t_object *window = x->searchpathwindow;
    ASSERT_NE(window, nullptr);
    object_handlecommand(x, gensym("projectsearchpaths"), 0, nullptr, nullptr);
    EXPECT_EQ(x->searchpathwindow, window);
    // Marked dirty by hand, as if the user had edited the paths. The wclose notice names the
    // window as its sender, and the flag going back to 0 shows that the change was taken up.
    x->searchpathdirty = 1;
    object_method(x, gensym("notify"), gensym("x"), gensym("wclose"), window, nullptr);
    EXPECT_EQ(x->searchpathdirty, 0);
}

TEST_F(ProjectCommands, the_details_command_flips_the_pane)
{
    t_project *x = song();
    EXPECT_EQ(object_commandenabled(x, gensym("showitemdetails")), 1);
    object_handlecommand(x, gensym("showitemdetails"), 0, nullptr, nullptr);
    EXPECT_EQ(x->detailsvisible, 1);
    object_handlecommand(x, gensym("showitemdetails"), 0, nullptr, nullptr);
    EXPECT_EQ(x->detailsvisible, 0);
}

TEST_F(ProjectCommands, releaseresources_frees_the_folder_watchers)
{
    t_project *x = song();
    // Checked to be running first, as the loop over null watchers would prove nothing had none
    // been started.
    project_filewatchers_start(x);
    ASSERT_NE(x->categoryfolderwatchers[0], nullptr);
    object_method(x, gensym("releaseresources"));
    for (t_object *w : x->categoryfolderwatchers)
        EXPECT_EQ(w, nullptr);
}

TEST_F(ProjectCommands, shutting_down_deletes_the_empty_default_folders)
{
    const short projects = project_get_defaultpath(nullptr);
    ASSERT_NE(projects, 0);
    // pathname_of puts a volume prefix in front, which the filesystem library does not understand.
    // Cutting off as many characters as disk("") has leaves a plain path.
    const std::string full = pathname_of(projects).substr(disk("").size());
    ASSERT_TRUE(fs::is_directory(full));
    project_shutdown();
    EXPECT_FALSE(fs::exists(full));
    // The folder remembered from before has just been deleted, so it must be forgotten for the
    // next call to set up a default folder again.
    project_defaults_forget();
    const short again = project_get_defaultpath(nullptr);
    // file() takes a path relative to home, so the prefix, the home path and one slash are cut
    // off. With a prefix of 5 characters and a home path of 9, that is 5 + 9 + 1 = 15. The file
    // makes the folder non-empty, and shut-down must then leave it.
    file(pathname_of(again).substr(disk("").size() + home.path().size() + 1) + "/Kept Project/x.txt");
    project_shutdown();
    EXPECT_TRUE(fs::is_directory(pathname_of(again).substr(disk("").size())));
}

}
