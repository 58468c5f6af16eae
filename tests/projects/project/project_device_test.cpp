// Device projects and their development folder, the project file written
// after changes, and open actions.
#include "tests/projects/project/project_fixture.h"

#include "core/object/messages/dispatch.h"
#include "projects/project/project_record.h"
#include "support/notify_listener.h"
#include "support/sched_driver.h"
#include "zov/class.h"
#include "zov/obex.h"
#include "zov/registration.h"

#include <filesystem>
#include <string>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

class ProjectDevice : public project_test {
protected:
    // A device patcher stand-in: an object with the "##zdev##" entry.
    t_project *device(const char *name, short pluginvol)
    {
        // owner holds one object at a time. A test that calls device() again must first free the
        // earlier one, as the loop over path types does.
        owner = sched_test_object_new();
        object_obex_store(owner, gensym("##zdev##"), owner);
        t_project *x = make(name, 0x7fff);
        x->devicepatcher = owner;
        x->pluginvol = pluginvol;
        return x;
    }
    void TearDown() override
    {
        // The base teardown comes first, while the object that devicepatcher points at still
        // exists.
        project_test::TearDown();
        if (owner)
            object_free(owner);
    }
    t_object *owner = nullptr;
};

TEST_F(ProjectDevice, the_development_path_type_given_no_value_keeps_its_own)
{
    t_project *x = device("Synth.zdev", folder("A/B"));
    ASSERT_TRUE(project_is_device(x));
    // Both types differ from 0, the disabled type, so a call without a value that reset the
    // attribute would show.
    for (const t_atom_long type : {1, 2}) {
        object_attr_setlong(x, gensym("devpathtype"), type);
        ASSERT_EQ(object_attr_getlong(x, gensym("devpathtype")), type);
        // Zero atoms and a null pointer: the setter must read no value here.
        object_attr_setvalueof(x, gensym("devpathtype"), 0, nullptr);
        EXPECT_EQ(object_attr_getlong(x, gensym("devpathtype")), type);
    }
}

// The text "../Dev" is resolved against the device's folder: from A/B up to A, then down to A/Dev.
// The attribute keeps the text as it was given, and the resolved folder is got through
// project_get_devpath.
TEST_F(ProjectDevice, a_relative_development_path_is_made_from_the_device_folder)
{
    const short b = folder("A/B");
    t_project *x = device("Synth.zdev", b);
    ASSERT_TRUE(project_is_device(x));
    project_set_devpathtype(x, 1);
    project_set_devpath(x, gensym("../Dev"), 0);
    EXPECT_EQ(x->devpath, gensym("../Dev"));
    // Setting the path finds the project folder again: the folder is made.
    EXPECT_TRUE(fs::is_directory(home / "A/Dev"));
    // Filled beforehand, so a function that leaves the buffer alone cannot pass for one that wrote
    // the name.
    char name[MAX_PATH_CHARS] = "x";
    EXPECT_EQ(project_getpotentialprojectpathname(x, name), folder("A/Dev"));
    EXPECT_EQ(std::string(name), pathname_of(folder("A")) + "/Dev");
    const short dev = project_get_devpath(x);
    ASSERT_NE(dev, 0);
    EXPECT_EQ(dev, folder("A/Dev"));
    EXPECT_EQ(project_getprojectpath(x), dev);
    // This marker file is put into a development folder when it is taken into use; the test of the
    // path types looks for it as well.
    EXPECT_TRUE(fs::exists(home / "A/Dev/.zdev_devpath"));
    project_getprojectfoldername(x, name);
    EXPECT_STREQ(name, "") << "a development folder needs no folder name";
}

// The attribute goes from 1 to 0 under type 2 and back to 1 under type 0, so turning the
// development path off brings the earlier choice back. Type 7 ends up as 0.
TEST_F(ProjectDevice, a_development_path_turns_organising_off_until_it_is_disabled)
{
    t_project *x = device("Synth.zdev", folder("A/B"));
    object_attr_setlong(x, gensym("autoorganize"), 1);
    project_set_devpathtype(x, 2);
    EXPECT_EQ(object_attr_getlong(x, gensym("autoorganize")), 0);
    project_set_devpathtype(x, 0);
    EXPECT_EQ(object_attr_getlong(x, gensym("autoorganize")), 1);
    project_set_devpathtype(x, 7);
    EXPECT_EQ(object_attr_getlong(x, gensym("devpathtype")), 0) << "an unknown type counts as disabled";
}

// Choosing a type in the inspector puts the development folder to use at
// once, as setting the path itself does.
TEST_F(ProjectDevice, choosing_a_development_path_type_applies_the_path_it_holds)
{
    struct row {
        long type;
        std::string devpath; // "~" stands for the home folder's path name
        std::string made;    // the development folder, below home
        bool devicefolder = true;
    };
    // "." gives the device's own folder, "../Dev" its neighbour, and the third row a full path
    // that does not depend on the device. The last row has device folder 0, so its "." has no base
    // and the answer must be 0.
    const row rows[] = {
        {1, ".", "A/B"},
        {1, "../Dev", "A/Dev"},
        {2, "~/Elsewhere/Dev", "Elsewhere/Dev"},
        // Nothing to resolve a relative text against: no development
        // folder, never the root folder.
        {2, ".", "", false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.devpath);
        t_project *x = device("Synth.zdev", r.devicefolder ? folder("A/B") : 0);
        std::string text = r.devpath;
        // The "~" is replaced here, so the project is given a full path name and need not know the
        // sign.
        if (text[0] == '~')
            text = home.path() + text.substr(1);
        // The path is set before the type, the reverse of the test above, so it is the change of
        // type that has to put the path to use.
        project_set_devpath(x, gensym(text.c_str()), 0);
        // Attached after the path was set, so a "devpath" notice in its list comes from choosing
        // the type.
        notify_listener *heard = notify_listener_new();
        object_attach_byptr_register(heard, x, gensym("nobox"));
        object_attr_setlong(x, gensym("devpathtype"), r.type);
        const short dev = project_get_devpath(x);
        if (r.made.empty()) {
            EXPECT_EQ(dev, 0);
        } else {
            EXPECT_TRUE(fs::exists(home / (r.made + "/.zdev_devpath")));
            ASSERT_NE(dev, 0);
            ASSERT_TRUE(x->searchpath && !x->searchpath->empty());
            EXPECT_EQ((*x->searchpath)[0]->vol, dev) << "the project's own entry is the development folder";
        }
        bool touched = false;
        // The notice's data is the attribute object, asked for its name; data is tested first
        // because a message may come without any.
        for (const auto &[msg, data] : *heard->heard)
            touched |= msg == "attr_modified" && data &&
                       static_cast<t_symbol *>(object_method(data, gensym("getname"))) == gensym("devpath");
        EXPECT_TRUE(touched) << "the path's listeners are told";
        // The listener lets go before either object is freed, and the project goes before the
        // owner it points at.
        object_detach_byptr(heard, x);
        object_free(heard);
        object_free(x);
        // Takes the freed project off the fixture's hands, so that teardown does not free it
        // again.
        forget(x);
        object_free(owner);
        // Without this, TearDown would free the last row's owner a second time.
        owner = nullptr;
        if (!r.made.empty())
            fs::remove(home / (r.made + "/.zdev_devpath"));
    }
}

// Both setters leave an ordinary project as it was: the type stays 0 and the path stays ".".
TEST_F(ProjectDevice, an_ordinary_project_has_no_development_path)
{
    t_project *x = make("Song", folder("Song Project"));
    EXPECT_FALSE(project_is_device(x));
    project_set_devpathtype(x, 1);
    project_set_devpath(x, gensym("../Dev"), 0);
    EXPECT_EQ(object_attr_getlong(x, gensym("devpathtype")), 0);
    EXPECT_EQ(x->devpath, gensym("."));
    EXPECT_EQ(project_get_devpath(x), 0);
}

TEST_F(ProjectDevice, a_device_project_is_not_written_and_names_no_project)
{
    t_project *x = device("Synth.zdev", folder("A/B"));
    // Writing is refused, yet serializing still gives a dictionary, which the caller frees; it
    // merely lacks the "name" entry.
    EXPECT_EQ(project_write(x), -1);
    t_dictionary *d = project_serialize(x);
    EXPECT_FALSE(dictionary_hasentry(d, gensym("name")));
    object_free(d);
}

TEST_F(ProjectDevice, changes_are_written_once_the_queue_runs_and_reading_writes_nothing)
{
    sched_driver driver;
    const short root = folder("Song Project");
    file("Song Project/notes.txt", "text");
    t_project *x = make("Song", root);
    // Lets the queue run once before any change, so a file written just for opening the project
    // would be caught.
    driver.advance(10);
    EXPECT_FALSE(fs::exists(home / "Song Project/Song.zovproj")) << "nothing changed yet";
    ASSERT_EQ(project_add_dataspec(x, project_create_dataspec(x, gensym("notes.txt"), nullptr, 1, 1, 0, 0)), 0);
    // A second change before the queue runs, so one pass has both waiting.
    object_attr_setsym(x, gensym("browsertext"), gensym("x"));
    driver.advance(20);
    const std::string written = read_file(home / "Song Project/Song.zovproj");
    EXPECT_NE(written.find("notes.txt"), std::string::npos);
    // The project is freed and opened again on the same folder, which now holds the written file.
    // If reading it counted as a change, the next run of the queue would write it again.
    object_free(x);
    forget(x);
    make("Song", root);
    driver.advance(30);
    EXPECT_EQ(read_file(home / "Song Project/Song.zovproj"), written) << "reading the file does not write it";
}

// An object bound to a name that counts the "bang"s sent to it.
struct counter {
    // Must stay the first member: the object system takes a pointer to the counter as a pointer to
    // its t_object.
    t_object ob;
    long bangs;
};

void counter_bang(counter *x)
{
    ++x->bangs;
}

TEST_F(ProjectDevice, open_actions_run_from_the_file_key_and_the_folder_file)
{
    // A static initialised by the lambda, so the class is registered once even if the test is
    // repeated in one process.
    static t_class *c = [] {
        t_class *made = class_new("projtestcounter", nullptr, nullptr, sizeof(counter), nullptr, 0);
        class_addmethod(made, fn_cast<method>(counter_bang), "bang", 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    auto *sink = static_cast<counter *>(object_alloc(c));
    // Binding to the symbol lets message text reach the object by name. It must precede make(),
    // since the actions run as the project opens.
    gensym("projtestsink")->s_thing = sink;
    file("Song Project/openactions.txt", "projtestsink bang;\n");
    file("Song Project/Song.zovproj", R"({"openactions_internal": "projtestsink bang; projtestsink bang;"})");
    make("Song", folder("Song Project"));
    // One bang from the folder's text file and two from the key in the project file. A total of 3
    // shows that both sources ran, each once.
    EXPECT_EQ(sink->bangs, 3);
    // Symbols outlive the test, so the binding is cleared before the object it points at is freed.
    gensym("projtestsink")->s_thing = nullptr;
    object_free(sink);
}

}
