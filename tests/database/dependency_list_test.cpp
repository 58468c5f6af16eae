// Dependency lists: explicit entries and their sources, patcher files
// followed into their own lists, file-usage reports and their flags,
// consolidation into folders, packages, exclusion from collectives, the
// collective's patcher entry and low-priority mark, and a refresh that
// copies unchanged patcher files' entries.
#include "database/dependency_list.h"

#include "app/interfaces/interfaces.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "core/path/collectives/xpcoll.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/patcher_fixture.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "ui/editing/dependencies/dependency_cache.h"
#include "ui/editing/dependencies/patcher_dependencies.h"
#include "ui/newobj/jnewobj.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/xpcoll.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Packs four characters with the first in the highest byte, so "JSON" becomes 0x4A534F4E. The
// array reference of size 5 accepts four characters and their terminator, which makes a literal of
// another length a compile error. The casts to uint8_t keep a negative char from spreading its
// sign over the other bytes.
constexpr uint32_t fourcc(const char (&c)[5])
{
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
           uint32_t(uint8_t(c[3]));
}

// Builds the text of an empty patcher whose own dependency list names the given files, each with
// type TEXT. The names go in without JSON escaping, so they must not contain quotes or
// backslashes. An empty vector gives an empty list.
std::string patcher_file(const std::vector<std::string> &dependencies)
{
    std::string list;
    for (const std::string &d : dependencies)
        list += (list.empty() ? "" : ", ") + std::string(R"({"name": ")") + d + R"(", "type": "TEXT"})";
    return R"({"patcher": {"rect": [0, 0, 100, 100], "boxes": [], "lines": [], "dependencies": [)" + list + "]}}";
}

// Reads the sources in their stored order. A null entry gives an empty vector, so a failed lookup
// shows up as a failed comparison and not as a crash. Each source is taken to be a symbol.
std::vector<std::string> sources_of(t_dependency *e)
{
    std::vector<std::string> out;
    long n = 0;
    t_atom *av = nullptr;
    if (e && atomarray_getatoms(e->sources, &n, &av) == 0)
        for (long i = 0; i < n; ++i)
            out.push_back(atom_getsym(av + i)->s_name);
    return out;
}

// Symbols are unique for each text, so comparing pointers compares names. The result is the first
// match, or null. It points at an entry of the list, so look it up again after a refresh or a
// consolidation, either of which can drop entries.
t_dependency *named(t_dependencylist *list, const char *name)
{
    for (long i = 0, n = dependencylist_getsize(list); i < n; ++i)
        if (dependencylist_getindex(list, i)->name == S(name))
            return dependencylist_getindex(list, i);
    return nullptr;
}

// Gives each test a temporary folder and a patcher of its own. The folder is the whole search path
// unless a test sets another, so a bare name resolves to a file the test wrote or to nothing.
class dependency_list_test : public ::testing::Test {
protected:
    // Before the fixture's patcher: collectives take the patcher's text only
    // where patchers can be saved.
    static void SetUpTestSuite() { kernel_init_editor(); }
    void SetUp() override
    {
        jnewobj_initclass();
        dependencylist_initclass();
        // Patcher files read back their own lists through the application's table.
        set_jpatcher_interface(zovapp_jpatcher_table());
        search_path_set({dir.path()});
        // The log the kernel opened gives way to the sessions of the tests.
        log_session().finish();
    }
    void TearDown() override
    {
        // The interface table is global and would otherwise stay set for whatever runs next. The
        // patcher's list and entries are cleared while p still exists, since members are destroyed
        // after TearDown.
        set_jpatcher_interface(nullptr);
        jpatcher_cleardependencylist(p.patcher());
        jpatcher_cleardependencies(p.patcher());
    }
    short folder(const std::string &path) { return folder_id(path); }

    // Members are destroyed in reverse order, so the patcher goes before the folder its files lie
    // in.
    temp_folder dir;
    patcher_fixture p;
};

TEST_F(dependency_list_test, explicit_entries_keep_their_flag_and_gain_the_sub_patchers_source)
{
    write_file(dir / "shared.txt", "s");
    write_file(dir / "sub.zovpat", patcher_file({"shared.txt", "inner.txt"}));
    write_file(dir / "inner.txt", "i");
    jpatcher_adddependency(p.patcher(), S("sub.zovpat"), 0);
    jpatcher_adddependency(p.patcher(), S("shared.txt"), 0);
    jpatcher_adddependency(p.patcher(), S("missing.txt"), 0);
    t_dependencylist *list = dependencylist_new(p.patcher());
    // Three names come from the patcher and two from sub.zovpat, but shared.txt is in both and is
    // listed once, which makes four.
    ASSERT_EQ(dependencylist_getsize(list), 4);
    t_dependency *sub = named(list, "sub.zovpat");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->type, fourcc("JSON"));
    EXPECT_EQ(sub->flags, DEPENDENCY_FLAG_EXPLICIT);
    t_dependency *shared = named(list, "shared.txt");
    ASSERT_NE(shared, nullptr);
    // Tests the explicit bit alone and leaves the others open, while the entry for sub.zovpat
    // above must have no other bit set.
    EXPECT_EQ(shared->flags & DEPENDENCY_FLAG_EXPLICIT, DEPENDENCY_FLAG_EXPLICIT);
    const std::vector<std::string> sources = sources_of(shared);
    ASSERT_FALSE(sources.empty());
    EXPECT_EQ(sources.front(), "sub.zovpat") << "found first in the sub-patcher file";
    EXPECT_EQ(named(list, "inner.txt")->flags, 0) << "not the top patcher's own";
    EXPECT_EQ(sources_of(named(list, "inner.txt")), std::vector<std::string>{"sub.zovpat"});
    t_dependency *missing = named(list, "missing.txt");
    ASSERT_NE(missing, nullptr) << "a name not found is listed all the same";
    // With no file behind the name there is nothing to fill in, so type, path and date are all 0.
    EXPECT_EQ(missing->type, 0u);
    EXPECT_EQ(missing->path, 0);
    EXPECT_EQ(missing->modtime, 0);
    dependencylist_free(list);
}

TEST_F(dependency_list_test, file_usage_reports_set_their_flags_and_folders_cover_what_they_hold)
{
    write_file(dir / "media/a.wav", "a");
    write_file(dir / "media/b.wav", "b");
    write_file(dir / "media/.hidden", "h");
    write_file(dir / "loose.txt", "l");
    // Without a patcher the list starts empty, so each entry checked below comes from one of the
    // reports.
    t_dependencylist *list = dependencylist_new(nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(dependencylist_getsize(list), 0);
    t_object *x = &list->ob;
    const short media = folder(dir / "media");
    // The first argument becomes the usage flag: 4 here and 1 for b.wav, which later decides which
    // of the two survives consolidation. The folder id is a short and is widened to long by hand,
    // as the arguments of a message carry no types of their own.
    object_method(x, S("addfile"), 4L, S("a.wav"), static_cast<long>(media));
    object_method(x, S("addfile"), 1L, S("b.wav"), static_cast<long>(media));
    // This report names no folder, so the file has to be found through the search path.
    object_method(x, S("addfilename"), 0L, S("loose.txt"));
    object_method(x, S("addfolder"), static_cast<long>(media), 1L);
    object_method(x, S("copyfolder"), S("x"), 0L);
    object_method(x, S("makefolder"), S("y"));
    // The two sounds, the loose file and the folder make four. The copyfolder and makefolder
    // messages add no entry, and the folder does not list its files one by one, so .hidden is
    // absent.
    ASSERT_EQ(dependencylist_getsize(list), 4);
    EXPECT_EQ(named(list, "a.wav")->flags, DEPENDENCY_FLAG_USAGE4);
    EXPECT_EQ(named(list, "b.wav")->flags, DEPENDENCY_FLAG_USAGE1);
    EXPECT_EQ(named(list, "loose.txt")->path, folder(dir.path()));
    t_dependency *f = named(list, "media");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type, fourcc("fold"));
    EXPECT_EQ(f->flags, DEPENDENCY_FLAG_FOLDER | DEPENDENCY_FLAG_FOLDEROPTION);
    // A folder's entry holds the id of its parent; the name "media" completes the location.
    EXPECT_EQ(f->path, folder(dir.path()));
    // The list without a patcher writes nothing of its own; consolidation
    // drops the flag-4 file inside the folder.
    const std::string coll = dir / "out.zvf";
    t_xpcoll *c = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("out.zvf", folder(dir.path()), &c), 0);
    // Both sounds lie inside the listed folder, yet a.wav with flag 4 is dropped and b.wav with
    // flag 1 stays. The file loose.txt lies outside and is not touched.
    EXPECT_EQ(dependencylist_buildcollective(list, reinterpret_cast<t_object *>(c), 0), 0);
    xpcoll_endwrite(c);
    xpcoll_free(c);
    EXPECT_EQ(named(list, "a.wav"), nullptr);
    EXPECT_NE(named(list, "b.wav"), nullptr);
    EXPECT_NE(named(list, "loose.txt"), nullptr);
    // Three entries remain after consolidation, b.wav, loose.txt and media, of which the filter 0
    // leaves out the last.
    EXPECT_EQ(dependencylist_getfilteredsize(list, 0), 2) << "the folder with a path is not counted";
    dependencylist_free(list);
}

TEST_F(dependency_list_test, a_folder_investigated_marks_its_files_until_reached_otherwise)
{
    write_file(dir / "kit/one.txt", "1");
    write_file(dir / "kit/two.txt", "2");
    const uint32_t fold = fourcc("fold");
    // The folder kit is on the search path itself, so that the later report can find one.txt by
    // its bare name.
    search_path_set({dir.path(), dir / "kit"});
    jpatcher_adddependency(p.patcher(), S("kit"), fold);
    t_dependencylist *list = dependencylist_new(p.patcher());
    ASSERT_NE(named(list, "one.txt"), nullptr);
    // Equality, not a bit test: a file known from the folder alone carries no other flag.
    EXPECT_EQ(named(list, "one.txt")->flags, DEPENDENCY_FLAG_FROMONLYFOLDER);
    EXPECT_EQ(sources_of(named(list, "one.txt")), std::vector<std::string>{"kit"});
    // Naming one file takes the mark off that file only; two.txt, from the same folder, keeps its
    // own.
    object_method(&list->ob, S("addfilename"), 0L, S("one.txt"));
    EXPECT_EQ(named(list, "one.txt")->flags, 0) << "reached by a report";
    EXPECT_EQ(named(list, "two.txt")->flags, DEPENDENCY_FLAG_FROMONLYFOLDER);
    dependencylist_free(list);
}

TEST_F(dependency_list_test, packages_are_listed_once_with_the_first_source)
{
    t_dependencylist *list = dependencylist_new(nullptr);
    object_method(&list->ob, S("addpackage"), S("Tools"), S("Tools_a"));
    // The second report for the same package adds neither an entry nor a source, so Tools_b
    // appears nowhere.
    object_method(&list->ob, S("addpackage"), S("Tools"), S("Tools_b"));
    ASSERT_EQ(dependencylist_getsize(list), 1);
    t_dependency *e = dependencylist_getindex(list, 0);
    EXPECT_EQ(e->type, fourcc("pkg@"));
    EXPECT_EQ(e->flags, DEPENDENCY_FLAG_PACKAGE);
    EXPECT_EQ(sources_of(e), std::vector<std::string>{"Tools_a"});
    EXPECT_EQ(dependencylist_getfilteredsize(list, 0), 1);
    // The same entry counts under the filters 0 and 1, so it is the value 8 that leaves packages
    // out.
    EXPECT_EQ(dependencylist_getfilteredsize(list, 8), 0);
    EXPECT_EQ(dependencylist_getfilteredsize(list, 1), 1);
    // The attributes of an entry.
    long ac = 0;
    // A null pointer and a count of 0 ask the getter to allocate the atoms, which the caller then
    // releases with sysmem_freeptr.
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(e, S("sources"), &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getsym(av), S("Tools_a"));
    sysmem_freeptr(av);
    // The second form of the call: the caller brings the room, here one atom, and states its size
    // in small. This memory is on the stack and must not go to sysmem_freeptr.
    t_atom one[1];
    t_atom *buffer = one;
    long small = 1;
    // Adds a second entry while e is still held, so the reads below also show that e stays usable
    // when the list grows.
    object_method(&list->ob, S("addpackage"), S("Other"), S("o"));
    EXPECT_EQ(object_attr_getsym(e, S("name")), S("Tools"));
    EXPECT_EQ(object_attr_getlong(e, S("flags")), DEPENDENCY_FLAG_PACKAGE);
    EXPECT_EQ(object_attr_getvalueof(e, S("sources"), &small, &buffer), 0);
    dependencylist_free(list);
}

TEST_F(dependency_list_test, the_collective_gets_the_patcher_text_and_on_request_the_low_priority_mark)
{
    t_dependencylist *list = dependencylist_new(p.patcher());
    // The title is set after the list was made and must still reach the collective, where the main
    // entry is looked up under "top".
    object_attr_setsym(p.patcher(), S("title"), S("top"));
    const short out = folder(dir.path());
    // The same list is built twice, once with the mark and once without, into files with different
    // names so that neither run reads the other's result.
    for (long flags : {2L, 0L}) {
        const std::string name = "built" + std::to_string(flags) + ".zvf";
        t_xpcoll *c = nullptr;
        ASSERT_EQ(xpcoll_beginwrite(name.c_str(), out, &c), 0);
        // Opened just before the build, so the lines counted below come from building and from
        // closing the file.
        log_session log;
        EXPECT_EQ(dependencylist_buildcollective(list, reinterpret_cast<t_object *>(c), flags), 0);
        xpcoll_endwrite(c);
        xpcoll_free(c);
        const std::vector<log_line> lines = log.finish();
        EXPECT_EQ(lines.size(), flags ? 1u : 0u);
        if (flags) {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines[0].text, "adding the fake data thingie");
        }
        // The file is opened again to check what was written to disk, not what the writer held in
        // memory.
        t_xpcoll *read = xpcoll_open(name.c_str(), out, fourcc("zv@c"), 0, 0, nullptr);
        ASSERT_NE(read, nullptr) << name;
        t_xpcentry *fake = xpcoll_getnamedentry(read, S("fff888aaakkkeee"));
        if (flags) {
            ASSERT_NE(fake, nullptr);
            EXPECT_EQ(fake->e_type, fourcc("bJAM"));
            EXPECT_EQ(fake->e_size, 16u);
            // Only this one bit is tested, whereas the main patcher's flags below must equal 17
            // exactly.
            EXPECT_EQ(fake->e_flags & 0x20, 0x20);
        } else {
            EXPECT_EQ(fake, nullptr);
        }
        long entries = 0, mains = 0;
        // Type, flags and name must all match for an entry to count as the main patcher, and
        // exactly one may do so. The total then shows that nothing else was written: one entry
        // without the mark, two with it.
        for (t_xpcentry *e : *read->c_entries) {
            ++entries;
            if (e->e_type == fourcc("JSON") && e->e_flags == 17 && e->e_name == S("top"))
                ++mains;
        }
        EXPECT_EQ(mains, 1) << name;
        EXPECT_EQ(entries, flags ? 2 : 1) << name;
        xpcoll_free(read);
    }
    dependencylist_free(list);
}

TEST_F(dependency_list_test, a_refresh_copies_the_entries_of_unchanged_patcher_files)
{
    write_file(dir / "sub.zovpat", patcher_file({"inner.txt"}));
    write_file(dir / "inner.txt", "i");
    write_file(dir / "later.txt", "l");
    jpatcher_adddependency(p.patcher(), S("sub.zovpat"), 0);
    t_dependencylist *list = dependencylist_new(p.patcher());
    ASSERT_NE(named(list, "inner.txt"), nullptr);
    // The file changes on disk but keeps its date: the refresh copies.
    const short root = folder(dir.path());
    uint64_t date = 0;
    path_getfilemoddate("sub.zovpat", root, &date);
    write_file(dir / "sub.zovpat", patcher_file({"later.txt"}));
    // This has to follow the rewrite, because writing the file gives it a new date.
    path_setfilemoddate("sub.zovpat", root, date);
    dependencylist_refresh(list);
    EXPECT_NE(named(list, "inner.txt"), nullptr) << "copied, not read again";
    // The file later.txt exists on disk and the new sub.zovpat names it, so its absence shows that
    // the patcher file was not read again.
    EXPECT_EQ(named(list, "later.txt"), nullptr);
    EXPECT_EQ(sources_of(named(list, "inner.txt")), std::vector<std::string>{"sub.zovpat"});
    // A new date reads it again.
    path_setfilemoddate("sub.zovpat", root, date + 10);
    // The contents are the same as at the previous refresh. The date alone has changed, and that
    // is enough to have the file read.
    dependencylist_refresh(list);
    EXPECT_EQ(named(list, "inner.txt"), nullptr);
    EXPECT_NE(named(list, "later.txt"), nullptr);
    dependencylist_free(list);
}

}
