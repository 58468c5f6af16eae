// Object prototypes found in "object-prototypes" folders: class folders and
// groups, the first file of a name winning, dictionaries only from
// ".zovproto" files, a link back to an ancestor folder, and the save folder.
#include "ui/editing/prototypes/object_prototypes.h"

#include "core/path/files/fileformat.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/temp_home.h"
#include "zov/binbuf.h"
#include "zov/dictionary.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// Only the folder id is wanted, so the name part that path_frompathname splits off is dropped.
short folder_id(const std::string &native)
{
    short path = 0;
    char name[MAX_PATH_CHARS] = "";
    path_frompathname(native.c_str(), &path, name);
    return path;
}

// An output stream does not create directories, and opening it in a missing one would fail without
// a word, so the parent folders are made first. The stream is a temporary, so the file is closed
// and complete when the function returns.
void write(const fs::path &file, const std::string &text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Reads entries by index until the first null, so a class without a record gives an empty vector
// just like one without entries. prototype_count tells the two apart.
std::vector<std::string> names(const char *classname)
{
    std::vector<std::string> out;
    for (long i = 0; const prototype_entry *e = prototype_getat(s(classname), i); ++i)
        out.push_back(e->filename->s_name);
    return out;
}

// The prototype table is filled once for the whole suite and shared by its tests. The last one
// adds only its own class, newclass, so the others give the same results in any order.
class object_prototypes_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init(3);
        // The file types are registered before the folders are scanned, because the scan takes
        // only known patcher types. No type is added for ".png", which is why picture.png stays
        // out of the list.
        fileformat_add(s(".zovproto"), s("JSON"), 0, s("Object prototype"), s("prototype"));
        fileformat_add(s(".json"), s("JSON"), 0, s(""), s(""));
        fileformat_add(s(".zovpat"), s("JSON"), 0, s(""), s(""));
        // The folders are static so that they outlive this function: the tests open the prototype
        // files later, when they ask for a dictionary.
        static temp_folder first, second;
        const fs::path a = first.path(), b = second.path();
        // The two files named big differ in their keys, "appversion" here and "later" in the
        // second folder, so a test can tell from the contents which one was read.
        write(a / "toggle" / "big.zovproto", R"({"boxes": [], "appversion": {}})");
        write(a / "toggle" / "deep" / "small.zovproto", R"({"boxes": []})");
        // Only patcher file types are prototypes.
        write(a / "toggle" / "picture.png", "x");
        // Here zov is a group: the class folder lies one level further down, and its files join
        // the same toggle record as those of the class folder at the top.
        write(a / "zov" / "toggle" / "grouped.zovproto", R"({})");
        write(a / "zov" / "slider" / "wide.json", R"({"old": 1})");
        // The same name in a later folder is not listed again.
        write(b / "toggle" / "big.zovproto", R"({"later": 1})");
        // A link back to the class folder must not loop.
        fs::create_directory_symlink(a / "toggle", a / "toggle" / "deep" / "back");
        linklist *folders = linklist_new();
        // The items are folder ids cast to pointers, not objects. The flag marks them as plain
        // data, so that freeing the list does not try to free the ids as objects.
        linklist_flags(folders, CONTAINER_FLAG_DATA);
        // The order counts: this folder comes before the other, so its big.zovproto is the one
        // that stays.
        linklist_append(folders, reinterpret_cast<void *>(static_cast<t_ptr_int>(folder_id(a.string()))));
        linklist_append(folders, reinterpret_cast<void *>(static_cast<t_ptr_int>(folder_id(b.string()))));
        prototype_init_folders(folders);
        object_free(folders);
    }
};

TEST_F(object_prototypes_test, class_folders_and_groups_fill_one_record_and_the_first_name_wins)
{
    std::vector<std::string> toggle = names("toggle");
    // The names are sorted because only the set of files matters here, not the order in which the
    // folders happen to be read.
    std::sort(toggle.begin(), toggle.end());
    EXPECT_EQ(toggle, (std::vector<std::string>{"big.zovproto", "grouped.zovproto", "small.zovproto"}));
    EXPECT_EQ(names("slider"), (std::vector<std::string>{"wide.json"}));
    // An unknown class gives -1 and not 0, so having no record differs from having an empty one.
    EXPECT_EQ(prototype_count(s("nosuchclass")), -1);
    const prototype_entry *big = prototype_getnamed(s("toggle"), s("big"));
    ASSERT_NE(big, nullptr);
    t_dictionary *d = nullptr;
    ASSERT_EQ(prototype_getdictionary(s("toggle"), s("big"), &d), 0);
    EXPECT_TRUE(dictionary_hasentry(d, s("appversion")));
    EXPECT_FALSE(dictionary_hasentry(d, s("later")));
    object_free(d);
}

TEST_F(object_prototypes_test, only_prototype_files_read_as_dictionaries)
{
    struct row {
        const char *classname, *name;
        long result;
    };
    const row rows[] = {
        {"slider", "wide", -1},      // not a ".zovproto" file
        {"toggle", "nothing", -1},   // no such name
        {"nosuchclass", "big", -1},  // no record
        {nullptr, "grouped", 0},     // any class
    };
    for (const row &r : rows) {
        // The pointer starts as a non-null dummy, so the check below passes for a failing row only
        // if the call itself sets it to null.
        t_dictionary *d = reinterpret_cast<t_dictionary *>(1);
        // With a null class the name is looked up in all classes; "grouped" exists only under
        // toggle and is still found.
        EXPECT_EQ(prototype_getdictionary(r.classname ? s(r.classname) : nullptr, s(r.name), &d), r.result)
            << r.name;
        EXPECT_EQ(d != nullptr, r.result == 0) << r.name;
        if (d)
            object_free(d);
    }
    t_binbuf *b = nullptr;
    EXPECT_EQ(prototype_getbinbuf(s("toggle"), s("nothing"), &b), -1);
    EXPECT_EQ(b, nullptr);
}

TEST_F(object_prototypes_test, the_save_folder_is_made_in_the_users_folder_and_registered)
{
    // The save folder is created under the user's folder, so a temporary home is put in place
    // first.
    temp_home home;
    const short folder = prototype_getpathforsaving(s("newclass"));
    ASSERT_NE(folder, 0);
    // The second request finds the folder that the first one made and returns the same id.
    EXPECT_EQ(prototype_getpathforsaving(s("newclass")), folder);
    char native[MAX_PATH_CHARS] = "";
    path_toabsolutesystempath(folder, "", native);
    EXPECT_NE(std::string(native).find("object-prototypes/newclass"), std::string::npos) << native;
    write(fs::path(native) / "fresh.zovproto", "{}");
    // The file was written straight to disk, so the class record is refreshed before it is listed.
    prototype_updatelist(s("newclass"));
    EXPECT_EQ(names("newclass"), (std::vector<std::string>{"fresh.zovproto"}));
    // A class name never leaves the folder.
    EXPECT_EQ(prototype_getpathforsaving(s("../outside")), 0);
}

}
