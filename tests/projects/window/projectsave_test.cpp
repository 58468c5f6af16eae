// The duplicate-project popup: the names it proposes, the copy made on the
// return key, the pause after the last popup and its clean-up.
#include "projects/window/projectsave.h"

#include "core/object/messages/dispatch.h"
#include "tests/projects/project/project_fixture.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/linklist.h"

#include <juce_core/juce_core.h>

#include <filesystem>
#include <string>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

// Drives the popup object by messages alone, against a real project on disk inside the default
// projects folder. SetUp clears the last-popup time, writes and makes the project, and creates an
// owner that counts the updates it is sent. The tests then ask for names, press return or record a
// disappearing time, and look at the folder, the list of open projects or the owner's count. Each
// popup a test gets is sent cleanup at its end.
struct owner_window {
    t_object ob;
    long updates;
};

void owner_commandupdate(owner_window *x)
{
    ++x->updates;
}

owner_window *owner_new()
{
    // The class is built on the first call and shared by later tests in the same run.
    static t_class *c = [] {
        t_class *k = class_new("projectsavetestowner", nullptr, nullptr, sizeof(owner_window), nullptr, 0);
        class_addmethod(k, fn_cast<method>(owner_commandupdate), "commandupdate", 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    auto *x = static_cast<owner_window *>(object_alloc(c));
    x->updates = 0;
    return x;
}

class ProjectSave : public project_test {
protected:
    static void SetUpTestSuite()
    {
        project_test::SetUpTestSuite();
        projectsave_initclass();
    }
    void SetUp() override
    {
        project_test::SetUp();
        // Zero puts the last popup far in the past, so a pause left by an earlier test cannot
        // refuse this one's popup.
        projectsave_reset(0);
        // The default folder comes back behind a disk prefix; cutting off the length of disk("")
        // leaves a plain path for std::filesystem.
        projects = pathname_of(project_get_defaultpath(nullptr)).substr(disk("").size());
        fs::create_directories(fs::path(projects) / "Song Project");
        std::ofstream(fs::path(projects) / "Song Project/Song.zovproj") << "{\"autoorganize\": 0}";
        x = make("Song", folder_id(projects + "/Song Project"));
        owner = owner_new();
    }
    void TearDown() override
    {
        object_free(owner);
        project_test::TearDown();
    }
    t_object *popup()
    {
        return static_cast<t_object *>(
            object_new(_sym_nobox, gensym("projectsave"), owner, nullptr, gensym("dupeproject"), x));
    }
    // Asks the popup afresh on each call, so the answer follows folders made since the last one.
    std::string proposed(t_object *p)
    {
        const char *text = nullptr;
        object_method(p, gensym("gettext"), &text);
        return text ? text : "";
    }

    std::string projects;
    t_project *x = nullptr;
    owner_window *owner = nullptr;
};

TEST_F(ProjectSave, names_count_up_while_the_default_folder_holds_them)
{
    t_object *p = popup();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(proposed(p), "Song Copy");
    fs::create_directories(fs::path(projects) / "Song Copy");
    EXPECT_EQ(proposed(p), "Song Copy 1");
    fs::create_directories(fs::path(projects) / "Song Copy 1");
    EXPECT_EQ(proposed(p), "Song Copy 2");
    object_method(p, gensym("cleanup"));
    EXPECT_EQ(owner->updates, 1);
}

TEST_F(ProjectSave, the_return_key_copies_the_project_without_opening_it)
{
    t_object *p = popup();
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("savebynamereturnkey"), "Song Copy");
    EXPECT_TRUE(fs::exists(fs::path(projects) / "Song Copy/Song Copy.zovproj"));
    // Without a list s_thing is null, which counts as nothing open.
    auto *open = static_cast<linklist *>(gensym("##currently_open_projects##")->s_thing);
    EXPECT_TRUE(!open || linklist_getsize(open) == 0) << "the copy is not opened";
    object_method(p, gensym("cleanup"));
}

TEST_F(ProjectSave, no_popup_within_a_second_of_the_last_one)
{
    t_object *p = popup();
    ASSERT_NE(p, nullptr);
    // object_method takes untyped arguments, so the time travels as a pointer-sized integer.
    object_method(p, gensym("disappeartime"), reinterpret_cast<void *>(static_cast<t_ptr_int>(juce::Time::currentTimeMillis())));
    object_method(p, gensym("cleanup"));
    EXPECT_EQ(popup(), nullptr);
    // 1001 ms ago is just past the one-second pause.
    projectsave_reset(juce::Time::currentTimeMillis() - 1001);
    t_object *again = popup();
    EXPECT_NE(again, nullptr);
    if (again)
        object_method(again, gensym("cleanup"));
}

}
