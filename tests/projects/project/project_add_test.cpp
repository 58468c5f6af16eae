// Adding files to a project by name and folder: top-level patchers, where
// the item's file is looked for, localising, insertion points and items
// that already exist.
#include "tests/projects/project/project_fixture.h"

#include "projects/project/project_record.h"
#include "support/search_path.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

// Drives project_add_file through the add helper and judges it by three things: the return value
// (1 when an item was added, 0 when not), the flag bits of the item, and the order of names in its
// category. The tests read flag 1 as top-level, 2 as explicit, 4 as local and 8 as missing. Files
// must exist on disk before they are added, because a name not found in the given folder is turned
// down.
class ProjectAdd : public project_test {
protected:
    void TearDown() override
    {
        // The search path is global to the process, so a folder added by one test would otherwise
        // decide the local flag in the next.
        search_path_set({});
        project_test::TearDown();
    }
    t_project *song()
    {
        file("Song Project/Song.zovproj", "{\"autoorganize\": 0}");
        return make("Song", folder("Song Project"));
    }
    // A null before passes no insertion point at all, while "" passes the empty symbol. The two
    // are different inputs to project_add_file, and the insertion test relies on being able to
    // send the second.
    long add(t_project *x, const char *name, short folder, const char *before = nullptr, t_dataspec **item = nullptr)
    {
        return project_add_file(x, gensym(name), folder, before ? gensym(before) : nullptr, item);
    }
    std::vector<std::string> names(t_project *x, const char *category)
    {
        std::vector<std::string> out;
        for (t_dataspec *d : project_category_items(x, project_category_named(gensym(category))))
            out.push_back(d->name->s_name);
        return out;
    }
};

TEST_F(ProjectAdd, the_first_patcher_of_an_empty_project_is_top_level)
{
    t_project *x = song();
    file("Song Project/a.zovpat", "{}");
    file("Song Project/b.zovpat", "{}");
    const short root = folder("Song Project");
    t_dataspec *a = nullptr, *b = nullptr;
    EXPECT_EQ(add(x, "a.zovpat", root, nullptr, &a), 1);
    EXPECT_EQ(add(x, "b.zovpat", root, nullptr, &b), 1);
    ASSERT_TRUE(a && b);
    // The mask 3 covers bits 1 and 2. The first patcher has both, 1 + 2 = 3, while the second has
    // just the explicit bit and so gives 2.
    EXPECT_EQ(project_dataspec_flags(a) & 3, 3) << "top-level and explicit";
    EXPECT_EQ(project_dataspec_flags(b) & 3, 2);
}

TEST_F(ProjectAdd, where_the_file_lies_decides_the_folder_and_local_flag)
{
    t_project *x = song();
    file("global/shared.txt", "g");
    file("outside/own.txt", "o");
    // Only the folder global goes on the search path. The two adds then differ in nothing but
    // whether their folder is listed, which is what sets flag 4 and the stored path.
    search_path_set({disk(home / "global")});
    t_dataspec *shared = nullptr, *own = nullptr;
    EXPECT_EQ(add(x, "shared.txt", folder("global"), nullptr, &shared), 1);
    EXPECT_EQ(add(x, "own.txt", folder("outside"), nullptr, &own), 1);
    ASSERT_TRUE(shared && own);
    EXPECT_EQ(project_dataspec_flags(shared) & 4, 0) << "on the global search path: not local";
    EXPECT_EQ(shared->path, 0);
    EXPECT_EQ(project_dataspec_flags(own) & 4, 4) << "outside every search path: local";
    EXPECT_EQ(own->path, folder("outside")) << "and tied to its folder";
    EXPECT_FALSE(fs::exists(home / "Song Project/data/own.txt")) << "nothing is copied without autolocalize";
}

TEST_F(ProjectAdd, autolocalize_copies_files_from_outside_into_the_category_folder)
{
    t_project *x = song();
    // Turned on after the project is made, so it applies to the adds below. The file from outside
    // is copied and its item keeps path 0, since the copy in the project is now the one meant;
    // compare the test above, where the item stays tied to the outside folder.
    object_attr_setlong(x, gensym("autolocalize"), 1);
    file("outside/clip.txt", "c");
    file("Song Project/stuff/inner.txt", "i");
    t_dataspec *clip = nullptr, *inner = nullptr;
    EXPECT_EQ(add(x, "clip.txt", folder("outside"), nullptr, &clip), 1);
    EXPECT_EQ(read_file(home / "Song Project/data/clip.txt"), "c");
    EXPECT_TRUE(fs::exists(home / "outside/clip.txt"));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(project_dataspec_flags(clip) & 4, 4);
    EXPECT_EQ(clip->path, 0);
    // The file is in the project folder but not in its category folder. Being inside is enough: no
    // copy is made in data.
    EXPECT_EQ(add(x, "inner.txt", folder("Song Project/stuff"), nullptr, &inner), 1);
    EXPECT_FALSE(fs::exists(home / "Song Project/data/inner.txt")) << "already inside the project folder";
}

TEST_F(ProjectAdd, an_insertion_point_in_the_category_places_the_item_before_it)
{
    t_project *x = song();
    for (const char *n : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        file(std::string("Song Project/") + n, n);
    const short root = folder("Song Project");
    add(x, "a.txt", root);
    add(x, "b.txt", root);
    EXPECT_EQ(add(x, "c.txt", root, "a.txt"), 1);
    EXPECT_EQ(add(x, "d.txt", root, ""), 1) << "the empty symbol appends";
    EXPECT_EQ(add(x, "e.txt", root, "nosuch.txt"), 1) << "a name not in the category appends";
    EXPECT_EQ(names(x, "data"), (std::vector<std::string>{"c.txt", "a.txt", "b.txt", "d.txt", "e.txt"}));
    // Traced from c, a, b, d, e: index 3 is d, and taking c out shifts d down to 2, so c goes in
    // at 2 and the list reads a, b, c, d, e.
    EXPECT_EQ(project_reorderitem(x, gensym("data"), gensym("c.txt"), 3), 0);
    EXPECT_EQ(names(x, "data"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}))
        << "moved from 0 to before the entry at 3, it lands at 2";
    // An unknown name and a negative position are both answered with -1.
    EXPECT_EQ(project_reorderitem(x, gensym("data"), gensym("nosuch"), 0), -1);
    EXPECT_EQ(project_reorderitem(x, gensym("data"), gensym("a.txt"), -1), -1);
}

TEST_F(ProjectAdd, existing_items_answer_zero_and_missing_ones_are_replaced)
{
    t_project *x = song();
    file("Song Project/here.txt", "h");
    const short root = folder("Song Project");
    project_pathcache_rebuild(x);
    // The third argument after the project is the explicit flag, here 0, so this item starts as
    // implicit. The cache was rebuilt just before so that the file written above can be found.
    t_dataspec *implicit = project_create_dataspec(x, gensym("here.txt"), nullptr, 0, 1, 0, 0);
    ASSERT_EQ(project_add_dataspec(x, implicit), 0);
    console.clear();
    // The name differs from the existing item in case alone and still matches it. The answer is 0
    // because nothing new is added, yet the call has an effect: bit 2 goes on. The stored spelling
    // stays here.txt, as the last check shows.
    EXPECT_EQ(add(x, "HERE.txt", root), 0);
    EXPECT_EQ(project_dataspec_flags(implicit) & 2, 2) << "an implicit item becomes explicit";
    EXPECT_TRUE(console.texts().empty());
    // No late.txt exists yet, so the item is marked missing with flag 8. The type is given by
    // hand, and the assertion on the flag makes sure the replacement below really starts from a
    // missing item.
    t_dataspec *missing = project_create_dataspec(x, gensym("late.txt"), gensym("textfile"), 1, 1, 0, 0);
    ASSERT_EQ(project_add_dataspec(x, missing), 0);
    ASSERT_EQ(project_dataspec_flags(missing) & 8, 8);
    file("Song Project/late.txt", "l");
    project_pathcache_rebuild(x);
    t_dataspec *late = nullptr;
    // Here the answer is 1, although the name was already in the category: the missing item gives
    // way to a new one without flag 8. The final list has late.txt once, so no duplicate is left.
    EXPECT_EQ(add(x, "late.txt", root, nullptr, &late), 1);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(project_dataspec_flags(late) & 8, 0);
    EXPECT_EQ(names(x, "data"), (std::vector<std::string>{"here.txt", "late.txt"}));
}

TEST_F(ProjectAdd, bad_folders_and_names_add_nothing)
{
    t_project *x = song();
    file("Song Project/a.txt", "a");
    // a.txt does exist in the project folder, so each zero below comes from the bad argument and
    // not from an absent file, save for gone.txt, which is absent on purpose.
    EXPECT_EQ(add(x, "a.txt", 1), 0) << "a folder value above 0";
    EXPECT_EQ(add(x, "../a.txt", folder("Song Project")), 0);
    EXPECT_EQ(add(x, "gone.txt", folder("Song Project")), 0) << "not in the given folder";
    EXPECT_TRUE(names(x, "data").empty());
}

}
