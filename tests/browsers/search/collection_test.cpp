// File collections: their files in the user's folder, the manager's
// notices, the walk of containers in a list file and the names refused.
#include "browsers/search/collection.h"

#include "core/object/messages/dispatch.h"
#include "database/packages/packages.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using texts = std::vector<std::string>;

// Receives the collection manager's notices for the whole suite. One instance is attached to the
// manager, each notice it gets is added to the list that notices() holds, and the tests compare
// that list with the files left in the user folder. It needs no fields beyond the object header,
// since what it hears is stored outside it.
struct listener {
    t_object ob;
};

// The list lives as long as the program and is shared by all tests, so SetUp clears it and a test
// clears it again just before the step whose notices it checks.
texts &notices()
{
    static texts n;
    return n;
}

// The data pointer is read as a symbol without a check, which fits notices that carry a
// collection's name: "modified" with Favs is stored as "modified Favs".
void listener_notify(listener *, t_symbol *, t_symbol *msg, void *, void *data)
{
    notices().push_back(std::string(msg->s_name) + " " + static_cast<t_symbol *>(data)->s_name);
}

t_object *make_listener()
{
    // The class is registered once, on the first call. It has no constructor, so the instance
    // comes straight from object_alloc.
    static t_class *c = [] {
        t_class *k = class_new("collectiontestlistener", nullptr, nullptr, sizeof(listener), nullptr, 0);
        class_addmethod(k, fn_cast<method>(listener_notify), "notify", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

// Asks for the path of an empty file name, which gives the folder itself, and drops all up to the
// first colon, so "Disk:/a/b" becomes "/a/b". A path without a colon is returned whole, and a
// failed lookup gives an empty string.
std::string native_of(short path)
{
    char name[MAX_PATH_CHARS];
    if (path_topathname(path, "", name) != 0)
        return "";
    const char *colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

texts files_in(const std::string &folder)
{
    texts out;
    for (const auto &e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    // A directory iterator has no fixed order, so the names are sorted before tests compare them
    // with a literal list.
    std::sort(out.begin(), out.end());
    return out;
}

// Turns each member into text: a symbol gives its own name, an object the name of its class. A
// list of string objects therefore reads "string", "string" and nested collections read
// "dictionary"; a null object adds nothing.
texts contents_text(t_object *c)
{
    texts out;
    t_atomarray *a = collection_getcontents(c);
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(a, &ac, &av);
    for (long i = 0; i < ac; ++i) {
        if (atom_gettype(av + i) == ATOM_SYMBOL)
            out.emplace_back(atom_getsym(av + i)->s_name);
        else if (t_object *o = static_cast<t_object *>(atom_getobj(av + i)))
            out.emplace_back(std::string(object_classname(o)->s_name));
    }
    // The array handed out by collection_getcontents is the caller's to free.
    object_free(a);
    return out;
}

class collection_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The temporary home is made before the kernel starts and is deleted last, so it exists
        // for as long as the suite uses it.
        home = new zov_test::temp_home;
        zov_test::kernel_init_editor();
        collection_initclass();
        watcher = make_listener();
        // Attached only after collection_initclass, and kept for all tests of the suite.
        object_attach_byptr(watcher, collection_manager());
    }
    static void TearDownTestSuite()
    {
        // Detaching comes before freeing, so the manager is not left with a pointer to a freed
        // listener.
        object_detach_byptr(watcher, collection_manager());
        object_free(watcher);
        delete home;
    }
    void SetUp() override
    {
        user = collection_userfolder(true);
        // A failure here leaves SetUp at once and skips the test body, so the deletion below does
        // not run on a folder that was not found.
        ASSERT_NE(user, 0);
        folder = native_of(user);
        // Files written by an earlier test are removed, which lets each test compare the full
        // folder listing instead of looking for single names.
        for (const auto &e : fs::directory_iterator(folder))
            fs::remove_all(e.path());
        notices().clear();
    }
    static t_object *filelist(const char *name, texts members)
    {
        std::vector<t_atom> atoms(members.size());
        for (size_t i = 0; i < members.size(); ++i)
            atom_setobj(&atoms[i], string_new(members[i].c_str()));
        t_object *c = collection_new(gensym(name), COLLECTION_TYPE_FILELIST, static_cast<long>(atoms.size()),
                                     atoms.data());
        // The strings are freed as soon as the collection is made, so the tests also depend on the
        // collection keeping members of its own.
        for (t_atom &a : atoms)
            object_free(atom_getobj(&a));
        return c;
    }

    // The home and the watcher are static because the suite functions make and free them once; the
    // folder fields below are set anew for each test.
    static inline zov_test::temp_home *home = nullptr;
    static inline t_object *watcher = nullptr;
    short user = 0;
    std::string folder;
};

// Writes one collection of each type. The container's write answers 0 like the others, but it
// leaves no file and sends no notice, so both lists hold two entries for three writes.
TEST_F(collection_test, file_lists_and_queries_are_written_containers_never)
{
    t_object *favs = filelist("Favs", {"a.wav", "b c.wav"});
    EXPECT_EQ(collection_write(favs, user), 0);
    // A query holds its words as symbols, while a file list is built from string objects.
    t_atom words[2];
    atom_setsym(words, gensym("kind:audio"));
    atom_setsym(words + 1, gensym("drum"));
    t_object *query = collection_new(gensym("Loud"), COLLECTION_TYPE_QUERY, 2, words);
    collection_write(query, user);
    t_object *box = collection_new(gensym("Box"), COLLECTION_TYPE_CONTAINER, 0, nullptr);
    EXPECT_EQ(collection_write(box, user), 0);
    EXPECT_EQ(files_in(folder), (texts{"Favs.zovcoll", "Loud.zovcoll"}));
    EXPECT_EQ(notices(), (texts{"modified Favs", "modified Loud"}));

    // With no list file and path 0, the collection is looked up in its own file. Its members then
    // come back as symbols, so their text can be compared directly.
    t_object *back = collection_getnamedinvol(nullptr, 0, gensym("Favs"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(collection_gettype(back), COLLECTION_TYPE_FILELIST);
    EXPECT_EQ(contents_text(back), (texts{"a.wav", "b c.wav"}));
    // A file list's members come back as copies of its strings.
    EXPECT_EQ(contents_text(favs), (texts{"string", "string"}));
    EXPECT_EQ(static_cast<t_symbol *>(object_method(query, gensym("gettype"))), gensym("query"));
    // A container also declines to be cloned and answers null.
    EXPECT_EQ(static_cast<t_object *>(object_method(box, gensym("object_clone"))), nullptr);

    t_atomarray *names = nullptr;
    ASSERT_EQ(collection_getallnames(&names, COLLECTION_PLACE_USER), 0);
    // Only Favs and Loud are counted, because names are gathered from files and the container has
    // none.
    EXPECT_EQ(atomarray_getsize(names), 2);
    object_free(names);
    for (t_object *o : {favs, query, box, back})
        object_free(o);
}

// The order of the two notices shows the order of the steps: "modified B" comes before "delete A".
// If the old file went first, a failed write would lose the collection.
TEST_F(collection_test, rename_writes_the_new_file_before_deleting_the_old)
{
    t_object *a = filelist("A", {"x.wav"});
    collection_write(a, user);
    object_free(a);
    notices().clear();
    EXPECT_EQ(collection_renamenamed(gensym("A"), gensym("B")), 0);
    EXPECT_EQ(files_in(folder), texts{"B.zovcoll"});
    EXPECT_EQ(notices(), (texts{"modified B", "delete A"}));

    // A collection that cannot be written keeps its file.
    std::ofstream(folder + "/C.zovcoll") << R"({"name": "C", "type": "container", "contents": []})";
    notices().clear();
    // C is a container, which collection_write does not put on disk, so renaming it answers -1,
    // sends nothing and leaves C.zovcoll in place.
    EXPECT_EQ(collection_renamenamed(gensym("C"), gensym("D")), -1);
    EXPECT_EQ(files_in(folder), (texts{"B.zovcoll", "C.zovcoll"}));
    EXPECT_EQ(notices(), texts{});
    EXPECT_EQ(collection_renamenamed(gensym("missing"), gensym("E")), -1);

    EXPECT_EQ(collection_deletenamed(gensym("B")), 0);
    EXPECT_EQ(notices(), texts{"delete B"});
    // The second deletion fails because the first one has already removed the file.
    EXPECT_EQ(collection_deletenamed(gensym("B")), -1);
}

// Tries each bad name in three ways: writing, deleting and renaming to it. After each round
// Keep.zovcoll must be the only file in the folder and no notice may have been sent.
TEST_F(collection_test, names_that_leave_the_folder_are_refused)
{
    // This file lies just where "../outside" would lead from the user folder, so a deletion that
    // followed the name would remove it and fail the check after the loop.
    std::ofstream(folder + "/../outside.zovcoll") << "{}";
    std::ofstream(folder + "/Keep.zovcoll") << R"({"name": "Keep", "type": "filelist", "contents": ["k"]})";
    for (const char *bad : {"../outside", "a/b", ".", ".."}) {
        // A new capture for each name makes the first posted text belong to that name.
        zov_test::console_capture console;
        notices().clear();
        t_object *c = filelist(bad, {"x.wav"});
        collection_write(c, user);
        object_free(c);
        EXPECT_EQ(collection_deletenamed(gensym(bad)), -1);
        EXPECT_EQ(collection_renamenamed(gensym("Keep"), gensym(bad)), -1);
        EXPECT_EQ(notices(), texts{}) << bad;
        EXPECT_EQ(files_in(folder), texts{"Keep.zovcoll"}) << bad;
        const texts posted = console.texts();
        ASSERT_FALSE(posted.empty()) << bad;
        EXPECT_NE(posted.front().find(std::string("collection: invalid name ") + bad), std::string::npos)
            << posted.front();
    }
    EXPECT_TRUE(fs::exists(folder + "/../outside.zovcoll"));
    // Removed by hand, since SetUp empties only the user folder and this file lies beside it.
    fs::remove(folder + "/../outside.zovcoll");
}

// Members of containers are addressed by their full path: "Kits/Drums" is found, "Drums" alone is
// not, and the container "Kits" is not handed out either.
TEST_F(collection_test, containers_are_walked_by_path_in_a_list_file)
{
    const std::string list = home->path() + "/lists";
    fs::create_directories(list);
    std::ofstream(list + "/factory_content.json") << R"({"collections": [
        {"name": "Kits", "type": "container", "contents": [
            {"name": "Drums", "type": "filelist", "contents": ["kick.wav"]},
            {"name": "More", "type": "container", "contents": [
                {"name": "Deep", "type": "query", "contents": ["bass"]}]}]},
        {"name": "Plain", "type": "filelist", "contents": ["p.wav"]},
        {"name": "Untyped", "contents": ["u.wav"]},
        {"contents": ["no name"]}]})";
    short path = 0;
    char file[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname(list.c_str(), &path, file), 0);
    const struct {
        const char *name;
        bool found;
    } cases[] = {{"Kits/Drums", true}, {"Drums", false}, {"Kits/More/Deep", true}, {"Kits", false},
                 {"Plain", true},      {"Untyped", false}};
    for (const auto &c : cases) {
        t_object *got = collection_getnamedinvol("factory_content.json", path, gensym(c.name));
        EXPECT_EQ(got != nullptr, c.found) << c.name;
        if (got)
            object_free(got);
    }
    long count = 0;
    t_symbol **names = nullptr;
    ASSERT_EQ(collection_getnamesinvol("factory_content.json", path, &count, &names), 0);
    texts all;
    for (long i = 0; i < count; ++i)
        all.emplace_back(names[i]->s_name);
    // The caller frees the array of names but not the symbols in it.
    sysmem_freeptr(names);
    // The listing and the lookup differ on one entry: "Untyped" is listed although the lookup
    // above refuses it. Containers appear only as part of their members' paths, and the entry
    // without a name is left out.
    EXPECT_EQ(all, (texts{"Kits/Drums", "Kits/More/Deep", "Plain", "Untyped"}));

    // Read from its own file, an untyped collection comes back as it is.
    std::ofstream(folder + "/Untyped.zovcoll") << R"({"name": "Untyped", "contents": ["u.wav"]})";
    t_object *own = collection_getnamedinvol(nullptr, 0, gensym("Untyped"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(static_cast<t_symbol *>(object_method(own, gensym("gettype"))), gensym("unknown"));
    object_free(own);

    // A container's contents are nested dictionaries.
    t_object *l = nullptr;
    ASSERT_EQ(collectionlist_read("factory_content.json", path, &l), 0);
    // Four top-level entries give a size of 3, as the one without a name does not count.
    EXPECT_EQ(reinterpret_cast<long>(object_method(l, gensym("getsize"))), 3);
    // The collection at index 0 stays the list's property, so only the list is freed.
    t_object *kits = static_cast<t_object *>(object_method(l, gensym("getindex"), reinterpret_cast<void *>(0L)));
    EXPECT_EQ(contents_text(kits), (texts{"dictionary", "dictionary"}));
    object_free(l);
    EXPECT_EQ(collectionlist_read("missing.json", path, &l), -1);
    // The variable still held the list freed above, so this also checks that a failed read sets it
    // to null.
    EXPECT_EQ(l, nullptr);
}

TEST_F(collection_test, a_list_updates_the_user_folder)
{
    std::ofstream(home->path() + "/update.json") << R"({"collections": [
        {"name": "One", "type": "filelist", "contents": ["1.wav"]},
        {"name": "Box", "type": "container", "contents": []}]})";
    short path = 0;
    char file[MAX_PATH_CHARS];
    // Splits the full name into a path id and a file name, the two parts that dictionary_read
    // takes.
    ASSERT_EQ(path_frompathname((home->path() + "/update.json").c_str(), &path, file), 0);
    t_dictionary *d = nullptr;
    dictionary_read(file, path, &d);
    ASSERT_NE(d, nullptr);
    // The answer is 0 even though the container in the list is not written; only One gets a file.
    EXPECT_EQ(collection_updatefromdictionary(d), 0);
    object_free(d);
    EXPECT_EQ(files_in(folder), texts{"One.zovcoll"});
    t_dictionary *empty = dictionary_new();
    // A dictionary without a "collections" entry is refused.
    EXPECT_EQ(collection_updatefromdictionary(empty), -1);
    object_free(empty);
}

TEST_F(collection_test, package_collections_follow_the_users_and_name_their_package)
{
    const fs::path packages = fs::path(home->path()) / "Documents/Zov 9/packages";
    fs::create_directories(packages / "alpha/collections");
    fs::create_directories(packages / "beta/help");
    std::ofstream(packages / "alpha/collections/Shared.zovcoll")
        << R"({"name": "Shared", "type": "filelist", "contents": ["s.wav"]})";
    std::ofstream(folder + "/Mine.zovcoll") << R"({"name": "Mine", "type": "filelist", "contents": ["m.wav"]})";
    // The package folders must be on disk before the package list is built. Beta has no
    // collections folder, so only alpha is found.
    packages_path_build();
    const auto found = collection_packagefolders();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].first, "alpha");
    t_atomarray *names = nullptr;
    ASSERT_EQ(collection_getallnames(&names, COLLECTION_PLACE_USER | COLLECTION_PLACE_PACKAGES), 0);
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(names, &ac, &av);
    texts all;
    for (long i = 0; i < ac; ++i)
        all.emplace_back(atom_getsym(av + i)->s_name);
    EXPECT_EQ(all, (texts{"Mine", "Shared"}));
    object_free(names);
    t_object *shared = collection_findnamed(gensym("Shared"), COLLECTION_PLACE_USER | COLLECTION_PLACE_PACKAGES);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(contents_text(shared), texts{"s.wav"});
    object_free(shared);
    // The places are flags: with the user flag alone, the package's collection is out of reach.
    EXPECT_EQ(collection_findnamed(gensym("Shared"), COLLECTION_PLACE_USER), nullptr);
    // Drops the package list so that later tests do not start with alpha in it.
    packages_reset();
}

} // namespace
