// The project's search path and the project-first file location: path
// slots, the folder filter, the order of the searches and the project of
// the current event.
#include "tests/projects/project/project_fixture.h"

#include "app/interfaces/interfaces.h"
#include "core/object/interfaces/project_interface.h"
#include "core/object/messages/dispatch.h"
#include "projects/project/project_record.h"

#include "support/patcher_fixture.h"
#include "support/search_path.h"
#include "zov/class.h"
#include "zov/eventcontext.h"
#include "zov/external.h"
#include "zov/linklist.h"
#include "zov/obex.h"

#include <filesystem>
#include <string>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

// Slot numbers and flags go through object_method as pointer-sized arguments, and its results come
// back as pointers. Casting the number lets a test both pass slot 2 and compare a returned count
// of 3 without a separate call form.
void *slot(long n)
{
    return reinterpret_cast<void *>(n);
}

// Gives each test two folders to tell apart: the project folder, and a folder that is the sole
// entry of the global search path. A file found in one or the other shows which search answered.
class ProjectLocate : public project_test {
protected:
    void SetUp() override
    {
        project_test::SetUp();
        root = folder("Song Project");
        global = folder("global");
        search_path_set({home / "global"});
    }
    void TearDown() override
    {
        // The search path outlives the fixture object, so it is emptied here; otherwise the next
        // test would still search this one's global folder.
        search_path_set({});
        project_test::TearDown();
    }
    // Where the project finds the name: the folder's path relative to the
    // home, "(none)" when not found.
    std::string where(t_project *x, const char *name, const uint32_t *types = nullptr, short count = 0,
                      std::string *found = nullptr)
    {
        // The name is copied into a writable buffer because the lookup may change it: a request
        // for "p.pat" can come back as "p.zovpat".
        char buf[MAX_PATH_CHARS];
        std::snprintf(buf, sizeof buf, "%s", name);
        short path = 0;
        uint32_t type = 0;
        // Zero means found. On a miss the function returns before it touches the caller's string,
        // so that string keeps its earlier value.
        if (project_object_locatefile(x, buf, &path, &type, types, count, 0) != 0)
            return "(none)";
        if (found)
            *found = buf;
        // Cuts the home folder off the front, so that the global folder under home reads as
        // "global". A folder outside home does not match the prefix and is returned in full, which
        // makes a stray hit visible in the failure text.
        const std::string full = pathname_of(path), base = disk(home.path()) + "/";
        return full.compare(0, base.size(), base) == 0 ? full.substr(base.size()) : full;
    }
    long cached_folders(t_project *x)
    {
        // The list is made for the caller, who frees it below. A count of -1 stands for no list at
        // all, which keeps it distinct from an empty one.
        auto *l = static_cast<linklist *>(object_method(x, gensym("getpathlist")));
        const long n = l ? static_cast<long>(linklist_getsize(l)) : -1;
        if (l)
            object_free(l);
        return n;
    }
    short root = 0, global = 0;
};

TEST_F(ProjectLocate, the_project_folder_comes_before_the_global_search)
{
    file("Song Project/both.txt");
    file("global/both.txt");
    file("global/only.txt");
    t_project *x = make("Song", root);
    ASSERT_NE(x, nullptr);
    // The same name lies in both folders, so this answer depends on the order of the searches and
    // not on which file exists. In the last check the folder "elsewhere" does not exist, the
    // global try fails, and the bare "both.txt" then finds the project's copy.
    EXPECT_EQ(where(x, "both.txt"), "Song Project");
    EXPECT_EQ(where(x, "only.txt"), "global");
    EXPECT_EQ(where(x, "nowhere.txt"), "(none)");
    // A name with a folder part goes global first, then by its last name.
    EXPECT_EQ(where(x, "elsewhere/both.txt"), "Song Project");
}

TEST_F(ProjectLocate, an_item_that_wants_the_global_copy_gets_it)
{
    for (const char *name : {"both.txt", "both2.txt"}) {
        file(std::string("Song Project/") + name);
        file(std::string("global/") + name);
    }
    t_project *x = make("Song", root);
    // The two items differ only in the fifth argument. With 0 the lookup answers with the global
    // copy, and with 1 it stays with the project's, although both folders hold both names.
    ASSERT_EQ(project_add_dataspec(x, project_create_dataspec(x, gensym("both.txt"), nullptr, 1, 0, 0, 0)), 0);
    ASSERT_EQ(project_add_dataspec(x, project_create_dataspec(x, gensym("both2.txt"), nullptr, 1, 1, 0, 0)), 0);
    EXPECT_EQ(where(x, "both.txt"), "global");
    EXPECT_EQ(where(x, "both2.txt"), "Song Project");
    EXPECT_NE(object_method(x, gensym("filewantsglobal"), gensym("both.txt")), nullptr);
}

TEST_F(ProjectLocate, an_old_patcher_name_finds_the_new_suffix_first)
{
    file("Song Project/p.pat", "max v2;");
    file("Song Project/p.zovpat", "{}");
    t_project *x = make("Song", root);
    uint32_t types[TYPELIST_MAXTYPES];
    short count = 0;
    // Fills the type list and its count, which must go to the lookup together. The types are what
    // let "p", a name with no suffix, match a patcher file.
    typelist_make(types, TYPELIST_ZOVFILES, &count);
    std::string found;
    // Both files exist, so this is no fallback for a missing "p.pat": the newer suffix wins even
    // when the exact name is there, and the buffer reports the name that was really found.
    EXPECT_EQ(where(x, "p.pat", types, count, &found), "Song Project");
    EXPECT_EQ(found, "p.zovpat");
    EXPECT_EQ(where(x, "p", types, count, &found), "Song Project");
}

TEST_F(ProjectLocate, a_default_folder_of_another_project_is_never_searched)
{
    file("Other/Sub/loose.txt");
    file("Other/Other.zovproj", "{}");
    file("Plain/loose2.txt");
    t_project *x = make("Song", root);
    // The default folder is global state, so it is kept here and put back at the end. The checks
    // in between are EXPECTs, which do not leave the test early and skip that step.
    const short before = path_getdefault();
    path_setdefault(folder("Other/Sub"), 0);
    EXPECT_EQ(where(x, "loose.txt"), "(none)") << "its parent holds a project file";
    // Shows that the miss above comes from the neighbouring project file and not from the default
    // folder being ignored: "Plain" is not in the search path either, yet its file is found.
    path_setdefault(folder("Plain"), 0);
    EXPECT_EQ(where(x, "loose2.txt"), "Plain");
    path_setdefault(before, 0);
}

TEST_F(ProjectLocate, the_path_slots_keep_the_project_folder_first_and_read_only)
{
    const short a = folder("A"), b = folder("B");
    folder("Song Project/inside");
    t_project *x = make("Song", root);
    ASSERT_NE(x, nullptr);
    t_symbol *s = nullptr;
    object_method(x, gensym("pathslot_getname"), slot(1), &s);
    EXPECT_EQ(s, gensym("project default"));
    EXPECT_NE(object_method(x, gensym("pathslot_isreadonly"), slot(1)), nullptr);
    EXPECT_EQ(object_method(x, gensym("pathslot_isreadonly"), slot(2)), nullptr);
    // Removing slot 1 is ignored, so the count stays at 1 and the first added folder goes into
    // slot 2.
    object_method(x, gensym("pathslot_removeslot"), slot(1));
    ASSERT_EQ(object_method(x, gensym("pathslot_getprefsize")), slot(1)) << "the project folder stays";
    object_method(x, gensym("pathslot_addslot"), slot(2), gensym(pathname_of(a).c_str()), slot(0x101), nullptr);
    object_method(x, gensym("pathslot_addslot"), slot(3), gensym(pathname_of(b).c_str()), slot(0), gensym("bee"));
    // The same folder again moves, it is not listed twice.
    object_method(x, gensym("pathslot_addslot"), slot(3), gensym(pathname_of(a).c_str()), slot(1), nullptr);
    // A started in slot 2 and B in slot 3. Adding A again at slot 3 takes it out of slot 2, B
    // moves up, and the order becomes project folder, B, A: three entries, not four.
    ASSERT_EQ(object_method(x, gensym("pathslot_getprefsize")), slot(3));
    object_method(x, gensym("pathslot_getpath"), slot(2), &s);
    EXPECT_EQ(std::string(s->s_name), pathname_of(b));
    object_method(x, gensym("pathslot_getname"), slot(2), &s);
    EXPECT_EQ(s, gensym("bee"));
    object_method(x, gensym("pathslot_getname"), slot(3), &s);
    // A was added without a name and gets a made-up one. Its number is not the slot number: the
    // entry in slot 3 answers with 2.
    EXPECT_EQ(s, gensym("project_searchpath_2"));
    long flags = -1;
    object_method(x, gensym("pathslot_getflags"), slot(3), &flags);
    // A first came in with 0x101. Adding it again replaced its flags with the new value and did
    // not merge the two, so just 1 is left.
    EXPECT_EQ(flags, 1);
    object_method(x, gensym("pathslot_setflags"), slot(3), slot(0x100));
    object_method(x, gensym("pathslot_getflags"), slot(3), &flags);
    EXPECT_EQ(flags, 0x101) << "included in collectives shows as recursive too";
    object_method(x, gensym("pathslot_setflags"), slot(1), slot(0x100));
    object_method(x, gensym("pathslot_getflags"), slot(1), &flags);
    EXPECT_EQ(flags & 0x100, 0) << "the project folder never goes into collectives";
    // A folder inside the project folder is valid, but cached once.
    project_pathcache_rebuild(x);
    // The count is taken after a rebuild, so it is a settled baseline. Adding a slot for a folder
    // that the project folder already covers must leave it unchanged.
    const long cached = cached_folders(x);
    object_method(x, gensym("pathslot_addslot"), slot(4), gensym(pathname_of(folder("Song Project/inside")).c_str()),
                  slot(1), nullptr);
    project_pathcache_rebuild(x);
    EXPECT_EQ(cached_folders(x), cached);
    EXPECT_NE(object_method(x, gensym("pathslot_isvalid"), slot(4)), nullptr);
    // Of the four entries B goes, and the later ones close the gap, leaving three. The two
    // rejected additions below aim at slot 4, the next free one, so a wrongly accepted entry would
    // show as a count of 4.
    object_method(x, gensym("pathslot_removeslot"), slot(2));
    EXPECT_EQ(object_method(x, gensym("pathslot_getprefsize")), slot(3));
    // A file is no folder: no entry, and none for a folder that is not there.
    file("C/file.txt");
    object_method(x, gensym("pathslot_addslot"), slot(4), gensym(pathname_of(folder("C"), "file.txt").c_str()), slot(0),
                  nullptr);
    object_method(x, gensym("pathslot_addslot"), slot(4), gensym((home / "nowhere").c_str()), slot(0), nullptr);
    EXPECT_EQ(object_method(x, gensym("pathslot_getprefsize")), slot(3));
}

TEST_F(ProjectLocate, walks_skip_the_folders_the_filter_rejects)
{
    const short parent = folder("walk");
    file("walk/ignored/.zovignore");
    file("walk/pkg/package.json", R"({"name": "pkg", "version": "1.0"})");
    file("walk/half/package.json", R"({"name": "half"})");
    folder("walk/export");
    // Each row holds the filter's answer for a last argument of 0 and of 1, where 1 means the
    // folder is skipped. The argument matters for "pkg" and "export", which are skipped just when
    // it is 1. "half" has a package.json without a version and passes both times.
    const struct {
        const char *name;
        long plain, with_packages;
    } rows[] = {
        {".hidden", 1, 1},     {"CVS", 1, 1},        {"_DeletedItems", 1, 1}, {"node_modules", 1, 1},
        {"packages", 1, 1},    {"discarded-1", 1, 1}, {"duplicates", 1, 1},   {"ignored", 1, 1},
        {"missing", 1, 1},     {"pkg", 0, 1},        {"half", 0, 0},          {"export", 0, 1},
        {"kept", 0, 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        // Creates the folder for each row except "missing", which must not exist for its check to
        // mean anything. The test looks at the first letter alone, so a new row starting with "m"
        // would not be created either.
        if (r.name[0] != 'm')
            folder(std::string("walk/") + r.name);
        EXPECT_EQ(project_folder_filtered_impl(nullptr, parent, r.name, 0), r.plain);
        EXPECT_EQ(project_folder_filtered_impl(nullptr, parent, r.name, 1), r.with_packages);
    }
    file("walk/kept/deep/f.txt");
    file("walk/CVS/f2.txt");
    short found = 0;
    // The file lies two levels down, so the walk has to descend through "kept" to reach it.
    // "f2.txt" exists as well, but inside the filtered "CVS", and is therefore reported as not
    // found.
    EXPECT_EQ(project_path_resolvefile_recursive("f.txt", parent, &found), 0);
    EXPECT_EQ(found, folder("walk/kept/deep"));
    EXPECT_NE(project_path_resolvefile_recursive("f2.txt", parent, &found), 0);
}

TEST_F(ProjectLocate, the_current_project_is_found_from_the_innermost_context)
{
    t_project *x = make("Song", root);
    t_project *y = make("Tune", folder("Tune Project"));
    EXPECT_EQ(event_getproject(nullptr), nullptr);
    eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, reinterpret_cast<t_object *>(x));
    EXPECT_EQ(event_getproject(nullptr), reinterpret_cast<t_object *>(x));
    eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, nullptr);
    EXPECT_EQ(event_getproject(nullptr), reinterpret_cast<t_object *>(x)) << "a context without object looks further";
    eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, reinterpret_cast<t_object *>(y));
    // Starts as a non-null dummy that is never dereferenced, so finding null afterwards proves
    // that the call wrote to it.
    t_object *top = reinterpret_cast<t_object *>(1);
    EXPECT_EQ(event_getproject(&top), reinterpret_cast<t_object *>(y));
    EXPECT_EQ(top, nullptr);
    // One end for each begin above. A context left open would still supply its project to later
    // calls of event_getproject.
    eventcontext_end();
    eventcontext_end();
    eventcontext_end();
}

// The return value carries no meaning. The test's first row expects the project although this
// returns null, so it is having the method that marks the class.
void *answers_vidra(void *)
{
    return nullptr;
}

// An object that is a wrapped device's stands for its wrapper only when its
// class says it is one and it holds the wrapper.
TEST_F(ProjectLocate, the_current_project_of_a_wrapped_object_is_its_wrappers)
{
    t_project *x = make("Song", root);
    patcher_fixture wrapper;
    // The project is stored on the wrapper and never on the object of the event, so a non-null
    // result must have come by way of the wrapper.
    object_obex_storeflags(wrapper.patcher(), gensym("project"), reinterpret_cast<t_object *>(x), CONTAINER_FLAG_REF);
    static t_class *wrapped = [] {
        t_class *c = class_new("locatetest_wrapped", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(c, fn_cast<method>(answers_vidra), "class_vidra", ATOM_PRIVATE, 0);
        return c;
    }();
    static t_class *plain = class_new("locatetest_plain", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    const struct {
        const char *what;
        t_class *cls;
        bool holds_wrapper;
        t_object *expected;
    } rows[] = {
        {"a device holding its wrapper", wrapped, true, reinterpret_cast<t_object *>(x)},
        {"a device without its wrapper", wrapped, false, nullptr},
        {"an object holding a wrapper", plain, true, nullptr},
        {"an object without one", plain, false, nullptr},
    };
    // The four rows combine both conditions. Just the first meets the two together and yields the
    // project; either one alone gives null.
    for (const auto &r : rows) {
        auto *o = static_cast<t_object *>(object_alloc(r.cls));
        ASSERT_NE(o, nullptr);
        if (r.holds_wrapper)
            object_obex_storeflags(o, gensym("zovwrapper"), wrapper.patcher(), CONTAINER_FLAG_REF);
        eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, o);
        EXPECT_EQ(event_getproject(nullptr), r.expected) << r.what;
        // The context refers to the object, so it is ended before the object is freed.
        eventcontext_end();
        object_free(o);
    }
}

TEST_F(ProjectLocate, package_folders_are_found_inside_the_current_project)
{
    folder("Song Project/packages/tools");
    t_project *x = make("Song", root);
    // A path of 0 is the answer both without a current project and, further down, for a package
    // the project does not have.
    EXPECT_EQ(project_getpackagepath("tools"), 0) << "no current project";
    eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, reinterpret_cast<t_object *>(x));
    EXPECT_EQ(project_getpackagepath("tools"), folder("Song Project/packages/tools"));
    EXPECT_EQ(project_getpackagepath("other"), 0);
    eventcontext_end();
}

}

namespace {

using namespace zov_test;

// A package kept inside the project folder serves its sub-folders through the
// project's cache, whichever call rebuilds it: the watchers and the
// search-path window rebuild it outside any event of the project.
TEST_F(ProjectLocate, a_package_inside_the_project_is_searched_after_every_rebuild)
{
    file("Song Project/packages/tools/patchers/tool.zovpat", "{}");
    file("Song Project/packages/tools/loose.txt");
    // The package registry asks the application for the current project's
    // packages.
    set_project_interface(zovapp_project_table());
    t_project *x = make("Song", root);
    const struct {
        const char *name, *expected;
    } rows[] = {
        {"tool.zovpat", "Song Project/packages/tools/patchers"},
        {"loose.txt", "(none)"}, // only the package's own sub-folders are searched
    };
    // The first pass reads the cache as making the project left it, the second after an explicit
    // rebuild. No event context is opened in this test, so the rebuild has to know its project
    // without one.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "rebuilt later" : "made");
        if (pass)
            project_pathcache_rebuild(x);
        for (const auto &r : rows)
            EXPECT_EQ(where(x, r.name), r.expected) << r.name;
    }
    // The table is global, so it is taken out again for the tests that follow.
    set_project_interface(nullptr);
}

}
