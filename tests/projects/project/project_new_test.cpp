// Making projects: a free name at a path, replacing, unpacking a project
// archive into the default folder, and device projects embedded in their
// patchers.
#include "tests/projects/project/project_fixture.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/system/sysmem_runs.h"
#include "platform/zip/zovzlib.h"
#include "projects/project/project_record.h"
#include "support/patcher_fixture.h"
#include "support/zip_writer.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/linklist.h"
#include "zov/obex.h"

#include <filesystem>
#include <string>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

// An application object stand-in carrying "openzovzip".
struct app_standin {
    // Must stay the first member: the allocated object is cast to this struct, and its address is
    // handed out as the object.
    t_object ob;
    char openzovzip;
};

t_object *app_standin_new(char open)
{
    static t_class *c = [] {
        t_class *made = class_new("projtestapp", nullptr, nullptr, sizeof(app_standin), nullptr, 0);
        class_addattr(made, attr_offset_new("openzovzip", gensym("char"), 0, nullptr, nullptr,
                                            offsetof(app_standin, openzovzip)));
        class_register(gensym("nobox"), made);
        return made;
    }();
    auto *x = static_cast<app_standin *>(object_alloc(c));
    x->openzovzip = open;
    return &x->ob;
}

class ProjectNew : public project_test {
protected:
    static void SetUpTestSuite()
    {
        project_test::SetUpTestSuite();
        zovzlib_initclass();
    }
    void TearDown() override
    {
        gensym("zov")->s_thing = saved_app_;
        if (app_)
            object_free(app_);
        project_test::TearDown();
    }
    void use_app(char open)
    {
        saved_app_ = static_cast<t_object *>(gensym("zov")->s_thing);
        app_ = app_standin_new(open);
        gensym("zov")->s_thing = app_;
    }
    // An archive of a project "Tune" in the home folder.
    std::string tune_archive()
    {
        // The entries share the top folder "Tune/", which holds a project file of the same name.
        // The bare file name is returned, to be opened relative to the home folder.
        zip_writer z;
        z.add("Tune/", "", zip_writer::folder);
        z.add("Tune/Tune.zovproj", "{\"autoorganize\": 0}");
        z.add("Tune/patchers/main.zovpat", "{}");
        write_file(home / "Tune.zovzip", z.bytes());
        return "Tune.zovzip";
    }

private:
    t_object *saved_app_ = nullptr;
    t_object *app_ = nullptr;
};

TEST_F(ProjectNew, a_taken_name_gets_the_first_free_number_and_one_warning)
{
    const short parent = folder("work");
    for (const char *taken : {"Song", "Song-1", "Song-2"})
        folder(std::string("work/") + taken);
    // The buffer is read and written: it goes in as the wanted name and comes back as the one
    // used. "Song", "Song-1" and "Song-2" are taken, so it returns "Song-3".
    char name[2048] = "Song";
    console.clear();
    t_project *x = keep(project_newatpath(name, parent, PROJECT_FLAG_NOAUTOOPEN, 0));
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(name, "Song-3");
    // The whole console is compared, so a warning for each number tried would fail as well.
    EXPECT_EQ(console.texts(),
              (std::vector<std::string>{"The project Song already exists. Using the name Song-3 instead"}));
    EXPECT_TRUE(fs::is_directory(home / "work/Song-3"));
    EXPECT_EQ(object_attr_getsym(x, gensym("name")), gensym("Song-3"));
    auto *open = static_cast<linklist *>(gensym("##currently_open_projects##")->s_thing);
    ASSERT_NE(open, nullptr);
    EXPECT_GE(linklist_objptr2index(open, x), 0) << "in the open-projects list";
    // The project is recognised by the file name it ended up with. The name first asked for does
    // not match, even in the project's own folder.
    EXPECT_EQ(project_load_find(x, "Song-3.zovproj", folder("work/Song-3")), 1);
    EXPECT_EQ(project_load_find(x, "Song.zovproj", folder("work/Song-3")), 0);
}

TEST_F(ProjectNew, a_project_read_from_its_file_and_freed_gives_back_its_memory)
{
    // Reading the project file and freeing the path cache each make a
    // container that must go with the project.
    file("Song Project/Song.zovproj", "{\"autoorganize\": 0}");
    const short path = folder("Song Project");
    // The assertion returns from the lambda alone, not from the test, so a failed cycle is
    // recorded and the loop goes on. The project is freed here and is not handed to the fixture.
    auto cycle = [&] {
        t_project *x = project_new(gensym("Song"), path, PROJECT_FLAG_NOAUTOOPEN | PROJECT_FLAG_NODATABASE);
        ASSERT_NE(x, nullptr);
        object_free(x);
    };
    for (int i = 0; i < 10; ++i) // tables and caches reach their size
        cycle();
    // Each project registers under a new name, and the name table keeps a
    // list in every slot it has used: about one small block a cycle stays.
    // A container left behind each cycle more than doubles that.
    const long before = sysmem_runs_in_use();
    for (int i = 0; i < 500; ++i)
        cycle();
    // Over 500 cycles this allows about one run in every 15, so the small remainder described
    // above fits while a container lost in each cycle would not.
    EXPECT_LE(sysmem_runs_in_use() - before, 32);
}

TEST_F(ProjectNew, replacing_deletes_the_existing_folder_first)
{
    const short parent = folder("work");
    file("work/Song/old.txt", "old");
    char name[2048] = "Song";
    // The last argument asks for replacement. The name is taken, yet it comes back unchanged and
    // without a number, and the old file is gone.
    t_project *x = keep(project_newatpath(name, parent, PROJECT_FLAG_NOAUTOOPEN, 1));
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(name, "Song");
    EXPECT_FALSE(fs::exists(home / "work/Song/old.txt"));
    // A name that leads out of the parent folder is refused with null, even though replacing is
    // asked for.
    char bad[2048] = "../Escape";
    EXPECT_EQ(project_newatpath(bad, parent, PROJECT_FLAG_NOAUTOOPEN, 1), nullptr);
}

TEST_F(ProjectNew, an_unpacked_archive_opens_unless_the_application_says_not_to)
{
    const std::string archive = tune_archive();
    // With the setting at 0 the null result means "not opened" and not "failed": the files are
    // still unpacked, as the check on the disk shows.
    use_app(0);
    EXPECT_EQ(project_unpack(archive.c_str(), folder("")), nullptr);
    // The path name starts with a disk prefix that the standard file functions do not take, so as
    // many characters as disk("") has are cut off the front.
    const fs::path unpacked = pathname_of(project_get_defaultpath(nullptr)).substr(disk("").size()) + "/Tune";
    EXPECT_TRUE(fs::exists(unpacked / "patchers/main.zovpat")) << "unpacked all the same in " << unpacked << ": "
                                                                << testing::PrintToString(console.texts());
    // Clears away the first result, so that the second unpacking meets no folder called "Tune" and
    // the name checked at the end is free.
    fs::remove_all(unpacked);
    object_attr_setlong(gensym("zov")->s_thing, gensym("openzovzip"), 1);
    t_project *x = keep(reinterpret_cast<t_project *>(project_unpack(archive.c_str(), folder(""))));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_attr_getsym(x, gensym("name")), gensym("Tune"));
}

TEST_F(ProjectNew, an_archive_with_names_outside_its_folder_opens_nothing)
{
    zip_writer z;
    // A well-formed project entry comes before the bad one, so null here means that a single
    // outside name rejects the archive as a whole, whatever its order.
    z.add("Evil/Evil.zovproj", "{}");
    z.add("../../escaped.txt", "x");
    write_file(home / "Evil.zovzip", z.bytes());
    EXPECT_EQ(project_unpack("Evil.zovzip", folder("")), nullptr);
    EXPECT_FALSE(fs::exists(home / "escaped.txt"));
    EXPECT_FALSE(fs::exists(home / "Documents/escaped.txt"));
}

TEST_F(ProjectNew, a_device_patcher_without_a_name_gets_no_project_from_its_dictionary)
{
    patcher_fixture p;
    t_dictionary *d = dictionary_new();
    console.clear();
    EXPECT_EQ(project_newfrompatcherdictionary(p.patcher(), d), nullptr);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"device project: device patcher has no name!"}));
    EXPECT_EQ(project_newfrompatcherdictionary(p.patcher(), nullptr), nullptr);
    // The dictionary still belongs to the caller after a refused call. The next test frees its own
    // after a successful one, so neither outcome hands it over.
    object_free(d);
}

TEST_F(ProjectNew, device_projects_are_embedded_with_the_patcher_as_their_item)
{
    // Made on the heap so that the test decides when the patcher goes. Its project goes with it,
    // so x must not be used after the delete at the end.
    auto *p = new patcher_fixture;
    // The device name is a symbol stored where an object is expected, hence the cast. The project
    // and its patcher item both take their name from it.
    object_obex_store(p->patcher(), gensym("##devicename##"), reinterpret_cast<t_object *>(gensym("Synth.zdev")));
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("autoorganize"), 0);
    t_project *x = project_newfrompatcherdictionary(p->patcher(), d);
    object_free(d);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_attr_getsym(x, gensym("name")), gensym("Synth.zdev"));
    EXPECT_EQ(object_attr_getobj(p->patcher(), gensym("project")), &x->ob) << "embedded in the patcher";
    t_dataspec *item = project_spec_from_cat_item_impl(x, gensym("patchers"), gensym("Synth.zdev"), 0);
    ASSERT_NE(item, nullptr);
    // The mask keeps the three lowest bits and requires each of them to be set; higher bits may
    // have other values.
    EXPECT_EQ(project_dataspec_flags(item) & 7, 7) << "top-level, explicit and local";
    EXPECT_EQ(project_dataspec_openobject(item), p->patcher());
    EXPECT_TRUE(x->noautoopen);
    // Without a patcher there is no owner to free this project, so the test does it itself.
    t_project *empty = project_newfromdevicepatcher(gensym("Bare"), nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->hideprojectwindow);
    EXPECT_TRUE(empty->noautoopen && empty->nodatabase && empty->nocreatefolder);
    object_free(empty);
    delete p; // the patcher owns its project
}

}
