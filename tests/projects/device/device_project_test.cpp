// Projects inside a host: the plug-in switch is on for this whole program, as
// it is in the plug-in library, so every project is a device project, its
// device is whatever the host stored, its default folders are made in the
// user's folder, and its device file is frozen and zipped only when the file
// can be trusted.
#include "tests/projects/project/project_fixture.h"

#include "app/interfaces/interfaces.h"
#include "app/plugin/plugin_build.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "database/dependency_list.h"
#include "support/path_helpers.h"
#include "ui/editing/dependencies/dependency_cache.h"
#include "ui/editing/dependencies/patcher_dependencies.h"
#include "ui/newobj/jnewobj.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/record/jpatcher.h"
#include "platform/zip/zovzlib.h"
#include "projects/project/project_record.h"
#include "support/patcher_fixture.h"
#include "support/sched_driver.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/dictionary.h"
#include "zov/obex.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

class DeviceProject : public project_test {
protected:
    static void SetUpTestSuite()
    {
        // The editor's patchers freeze themselves, as in the plug-in library.
        kernel_init_editor();
        project_test::SetUpTestSuite();
        zov_patcher_init();
        zovzlib_initclass();
        // Set for the whole process and not turned off again, so each test here runs as it would
        // in a plug-in.
        zov_plugin_build_set("");
    }
    void SetUp() override
    {
        project_test::SetUp();
        jnewobj_initclass();
        dependencylist_initclass();
        // Installed for each test and taken away first thing in TearDown.
        set_jpatcher_interface(zovapp_jpatcher_table());
    }
    void TearDown() override
    {
        set_jpatcher_interface(nullptr);
        project_test::TearDown();
        // Freed after the base fixture's teardown, so whatever that takes down goes before the
        // objects it may refer to.
        for (t_object *o : objects_)
            object_free(o);
        // The default folders are remembered for the process.
        project_setdefaultpath(0, 0);
        project_setdefaultpath(0, 1);
        // Without this, a later test would get the folders of an earlier test's home and would not
        // see them being made.
        project_defaults_forget();
    }
    t_object *object()
    {
        // The fixture owns the object; a test must not free it.
        objects_.push_back(sched_test_object_new());
        return objects_.back();
    }
    std::string user_folder() const { return home / (std::string("Documents/") + path_userzovfoldername()); }

private:
    std::vector<t_object *> objects_;
};

TEST_F(DeviceProject, every_project_is_a_device_and_its_device_is_what_the_patcher_holds)
{
    // Even no project at all counts as a device project here.
    EXPECT_EQ(project_is_device(nullptr), 1);
    EXPECT_EQ(project_is_device(make("Plain", 0x7fff)), 1) << "without a device patcher too";

    t_object *hostdevice = object(); // not of the host's own class
    struct row {
        const char *what;
        // The name under which the patcher holds the device.
        const char *entry; // none: the patcher registers nothing
        t_object *stored;
        bool has_patcher;
        t_object *device;
        // Expected to be 1 exactly when the "##zdev##" entry exists, even if it holds nothing;
        // this tells such a patcher from one with neither entry.
        long flag;
    } rows[] = {
        {"the host's device, of any class", "##plugdevice##", hostdevice, true, hostdevice, 0},
        {"a device file's entry", "##zdev##", hostdevice, true, hostdevice, 1},
        {"a device file's entry holding none", "##zdev##", nullptr, true, nullptr, 1},
        {"neither entry", nullptr, nullptr, true, nullptr, 0},
        {"no patcher", nullptr, nullptr, false, nullptr, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        t_project *x = make("Bass.zdev", 0x7fff);
        t_object *patcher = r.has_patcher ? object() : nullptr;
        // The row without a patcher has no entry either, so nothing is stored on null.
        if (r.entry)
            object_obex_storeflags(patcher, gensym(r.entry), r.stored, CONTAINER_FLAG_REF); // the test frees it
        x->devicepatcher = patcher;
        long flag = 0;
        EXPECT_EQ(project_get_device(x, &flag), r.device);
        EXPECT_EQ(flag, r.flag);
        // Let go before teardown, since the project doesn't own this patcher.
        x->devicepatcher = nullptr;
    }
}

TEST_F(DeviceProject, duplicating_is_disabled_and_the_folder_is_named_after_the_device)
{
    t_project *x = make("Bass.zdev", 0x7fff);
    EXPECT_EQ(object_commandenabled(x, gensym("dupeproject")), 0);
    struct row {
        // One ".zdev" is cut from the end before " Project" is added, so "Bass.zdev.zdev" keeps
        // its first one and gives "Bass.zdev Project".
        const char *name, *folder;
    } rows[] = {{"Bass.zdev", "Bass Project"}, {"Bass", "Bass Project"}, {"Bass.zdev.zdev", "Bass.zdev Project"}};
    for (const row &r : rows) {
        // Written straight into the record, so one project can serve for all the names.
        x->name = gensym(r.name);
        char name[MAX_PATH_CHARS] = "";
        project_getprojectfoldername(x, name);
        EXPECT_STREQ(name, r.folder) << r.name;
    }
    // A development folder that resolves needs no folder name.
    folder("Dev");
    object_attr_setlong(x, gensym("devpathtype"), 2);
    project_set_devpath(x, gensym((home / "Dev").c_str()), 1);
    // Starts as "x", so the empty result proves that the call writes the buffer and doesn't just
    // leave it alone.
    char name[MAX_PATH_CHARS] = "x";
    project_getprojectfoldername(x, name);
    EXPECT_STREQ(name, "");
    // Setting the development folder also leaves a marker file in it.
    EXPECT_TRUE(fs::exists(home / "Dev/.zdev_devpath"));
}

TEST_F(DeviceProject, the_default_folders_are_made_in_the_user_folder_and_clones_go_to_the_device_one)
{
    struct row {
        long device;
        const char *name;
    } rows[] = {{1, "Zov for Dova Devices"}, {0, "Projects"}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // Absent beforehand, so it is the path lookup below that makes the folder.
        ASSERT_FALSE(fs::exists(user_folder() + "/" + r.name));
        char path[MAX_PATH_CHARS] = "";
        project_getdefaultpotentialpath(path, r.device);
        EXPECT_TRUE(fs::is_directory(user_folder() + "/" + r.name));
        // The expected path goes through folder_id and back, which puts both sides in the same
        // form.
        EXPECT_EQ(std::string(path), pathname_of(folder_id(user_folder() + "/" + r.name)));
    }

    // A project with a folder, cloned with no destination.
    t_project *x = make("Bass", folder("Bass Project"));
    ASSERT_TRUE(project_has_folder(x));
    // The pathname begins with what disk("") returns; that many characters are cut off to get the
    // path write_file is given.
    write_file(pathname_of(x->projectpath).substr(disk("").size()) + "/Bass.zovproj", "{\"version\":1}");
    t_project *copy = keep(project_clone(x, gensym("Copy"), 0));
    ASSERT_NE(copy, nullptr);
    // The clone lands in the device folder and not in "Projects", although the name "Bass" has no
    // device extension: in a host every project is a device project.
    EXPECT_TRUE(fs::is_directory(user_folder() + "/Zov for Dova Devices/Copy"));
}

TEST_F(DeviceProject, the_device_patchers_own_item_offers_only_open_and_the_device_names_the_project)
{
    // Made on the heap so that the test decides when it goes: the project belongs to this patcher,
    // and x is gone once it is deleted.
    auto *p = new patcher_fixture;
    object_obex_store(p->patcher(), gensym("##devicename##"), reinterpret_cast<t_object *>(gensym("Synth.zdev")));
    t_dictionary *d = dictionary_new();
    // The file's own name, which has to lose against the device name stored on the patcher above.
    dictionary_appendsym(d, gensym("name"), gensym("Other"));
    dictionary_appendlong(d, gensym("autoorganize"), 0);
    // High enough to set off the "newer version" message looked for below.
    dictionary_appendlong(d, gensym("version"), 2);
    t_project *x = project_newfrompatcherdictionary(p->patcher(), d);
    object_free(d);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_attr_getsym(x, gensym("name")), gensym("Synth.zdev"));
    // Taking the device's name over the file's is not a rename, so nothing may be posted about
    // one.
    for (const std::string &text : console.texts())
        EXPECT_EQ(text.find("renamed"), std::string::npos) << text;
    const auto rows = console.rows();
    const auto newer = std::find_if(rows.begin(), rows.end(), [](const console_row &r) {
        return r.text == "project Synth.zdev created with a newer version of Zov";
    });
    ASSERT_NE(newer, rows.end());
    EXPECT_EQ(newer->object, static_cast<void *>(x)) << "posted on the project";
    EXPECT_EQ(object_attr_getlong(x, gensym("readonly")), 1) << "read-only when the file does not say";

    long count = 0;
    t_symbol **entries = nullptr;
    // The call returns the number of entries and an allocated array. The test frees the array but
    // not the symbols in it.
    object_method(x, gensym("getcontextualmenu"), gensym("patchers"), gensym("Synth.zdev"), &count, &entries);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(entries[0]->s_name, "Open");
    sysmem_freeptr(entries);

    // Saved without a name: the device names it.
    t_dictionary *saved = project_serialize(x);
    // Leaving the name out keeps a stale one from competing with the device's name at the next
    // load.
    EXPECT_FALSE(dictionary_hasentry(saved, gensym("name")));
    object_free(saved);
    delete p; // the patcher owns its project
}

TEST_F(DeviceProject, a_device_patcher_without_a_name_warns_on_the_project_and_loading_goes_on)
{
    t_project *x = make("Bass.zdev", 0x7fff);
    // This patcher has no "##devicename##" entry, and the dictionary has no name either, so both
    // messages below are due.
    x->devicepatcher = object();
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("devpathtype"), 5);
    // Drops what making the project may have posted, so the rows read below come from loading.
    console.clear();
    project_deserialize(x, d);
    object_free(d);
    const auto rows = console.rows();
    const auto named = std::find_if(rows.begin(), rows.end(),
                                    [](const console_row &r) { return r.text == "missing device name"; });
    ASSERT_NE(named, rows.end());
    EXPECT_EQ(named->kind, 2);
    EXPECT_EQ(named->object, static_cast<void *>(x)) << "posted on the project";
    // The second message shows that loading carried on after the first.
    EXPECT_TRUE(posted("project has invalid name (project_deserialize()): what went wrong?"));
    EXPECT_EQ(x->devpathtype, 0) << "a type outside 0..2 reads as disabled";
    // The dictionary doesn't mention "readonly", so this is the default at work.
    EXPECT_EQ(object_attr_getlong(x, gensym("readonly")), 1);
    x->devicepatcher = nullptr;
}

// The three device files of the fixtures: one whose patcher block follows
// two others, one without a patcher block, one whose first block claims
// more bytes than the file holds.
TEST_F(DeviceProject, only_a_device_file_with_a_patcher_block_in_its_first_bytes_is_frozen_and_zipped)
{
    const fs::path fixtures = fixtures_root() / "projects/device";
    const short devices = folder("Devices");
    const short out = folder("out");
    struct row {
        const char *file;
        // 0 for a file that was frozen and zipped, -1 for one that was refused.
        long result;
    } rows[] = {{"Bass.zdev", 0}, {"NoPatcher.zdev", -1}, {"Overrun.zdev", -1}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.file);
        // Works on a copy, which leaves the fixture file untouched.
        fs::copy_file(fixtures / r.file, fs::path(home / "Devices") / r.file);
        patcher_fixture p;
        object_attr_setsym(p.patcher(), gensym("title"), gensym("device"));
        // Ties the patcher to the copied file, so the call has a file on disk to check.
        jpatcher_filename(p.patcher(), gensym(r.file), devices);
        t_project *x = make(r.file, 0x7fff);
        x->devicepatcher = p.patcher();
        const std::string zip = std::string(r.file) + ".zip";
        EXPECT_EQ(project_freezedevice_and_ziptofile(x, "inner.zdev", out, zip.c_str()), r.result);
        // A refusal must not leave a zip behind, not even a partial one.
        EXPECT_EQ(fs::exists(fs::path(home / "out") / zip), r.result == 0);
        // The patcher ends with this pass of the loop while the project lives on, so the link is
        // cut first.
        x->devicepatcher = nullptr;
        jpatcher_cleardependencylist(p.patcher());
    }
}

}
