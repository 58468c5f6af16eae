// Patchers brought back from workspace entries: a deleted file is told and
// opens nothing, views come back as many as recorded, an untitled name's
// number stays taken, a second restore of a file opens a copy, restore 0
// only deletes logs, and the "workspacedisabled" setter and the messages.
#include "ui/editing/workspace/patcher_workspace.h"

#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "support/recording_view.h"
#include "ui/newobj/jnewobj.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/jwind.h"
#include "zov/linklist.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Views made by the patcher are test views, so that a headless patcher
// gets the views an entry records.
void *test_view_new(t_symbol *, long argc, t_atom *argv)
{
    // The patcher comes as the first atom. Without one the constructor returns null and no view is
    // made.
    auto *patcher = argc > 0 ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
    return patcher ? &link_view(patcher)->ob : nullptr;
}

// Frees the views first, as views must go before their patcher.
void free_patcher(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    // Reads index 0 until the list is empty, which relies on free_view taking the view out of the
    // patcher's list.
    while (x && x->p_views && linklist_getsize(x->p_views) > 0)
        free_view(static_cast<recording_patcherview *>(linklist_getindex(x->p_views, 0)));
    object_free(patcher);
}

// The returned element is handed to add_views, after which it is freed along with the entry.
t_dictionary *view_element(long locked, long presentation)
{
    t_dictionary *e = dictionary_new();
    // Not shown: showing would make a view of its own.
    dictionary_appendlong(e, S("visible"), 0);
    dictionary_appendlong(e, S("presentation"), presentation);
    dictionary_appendlong(e, S("locked"), locked);
    return e;
}

// The order of the vector is the order of the views: the first element comes back as view 0. The
// entry takes over the array and its elements, so a test frees just the entry.
void add_views(t_dictionary *entry, std::vector<t_dictionary *> views)
{
    std::vector<t_atom> atoms(views.size());
    for (size_t i = 0; i < views.size(); ++i)
        atom_setobj(&atoms[i], views[i]);
    auto *aa = atomarray_newflags(static_cast<long>(atoms.size()), atoms.data(), ATOMARRAY_FLAG_OWNED);
    dictionary_appendatomarray(entry, S("views"), reinterpret_cast<t_object *>(aa));
}

// Takes the name apart and joins it again to get the spelling used in entries and console
// messages.
std::string pathname(const std::string &native)
{
    short path = 0;
    char name[MAX_PATH_CHARS] = "";
    path_frompathname(native.c_str(), &path, name);
    char full[MAX_PATH_CHARS] = "";
    path_topathname(path, name, full);
    return full;
}

class workspace_restore_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init(0x20);
        content_box_classes();
        jnewobj_initclass();
        fileformat_add(S(".zovpat"), S("JSON"), 0, S("Patcher"), S("patcher"));
        // Registers "patcherview" with test_view_new as its constructor, so that a view made
        // through this class name is a recording one whose fields the tests can read.
        t_class *c = class_new("patcherview", fn_cast<method>(test_view_new), nullptr, sizeof(t_object), nullptr,
                               ATOM_VARARGS, 0);
        class_register(_sym_nobox, c);
    }
    // Logs each patcher made during the test, so that tear-down finds those a restore opened
    // without returning them.
    void SetUp() override { previous = jpatcher_setmadelog(&made); }
    void TearDown() override
    {
        // The log is unhooked before anything is freed, so that made stays unchanged while the
        // loops below work from it.
        jpatcher_setmadelog(previous);
        // Only the top-level ones: they free their subpatchers.
        std::vector<t_object *> top;
        // The choice is finished before the first patcher is freed. Asking a subpatcher for its
        // top patcher after its parent has gone would read a freed object.
        for (t_object *p : made)
            if (jpatcher_get_toppatcher(p) == p)
                top.push_back(p);
        for (t_object *p : top)
            free_patcher(p);
    }
    // The patchers made from the file and still there, oldest first.
    std::vector<t_object *> opened_from(const std::string &file) const
    {
        std::vector<t_object *> out;
        // Compares the file name without its folder, so files of the same name in different
        // folders would count as one.
        const std::string leaf = std::filesystem::path(file).filename().string();
        for (t_object *p : made)
            if (jpatcher_get_filename(p) == S(leaf.c_str()))
                out.push_back(p);
        return out;
    }

    std::vector<t_object *> made;
    // The log that was in use before the test, put back in tear-down.
    std::vector<t_object *> *previous = nullptr;
    temp_folder folder;
};

TEST_F(workspace_restore_test, a_file_that_went_is_told_and_nothing_opens)
{
    t_dictionary *entry = dictionary_new();
    // The folder exists and can be resolved; the missing file's name is added by hand.
    const std::string gone = pathname(folder.path()) + "/gone.zovpat";
    dictionary_appendsym(entry, S("filepath"), S(gone.c_str()));
    console_capture console;
    jpatcher_restorefromzovworkspace(entry, 1);
    // Comparing the whole list also rules out further messages.
    EXPECT_EQ(console.texts(), std::vector<std::string>{"crash recovery: patcher no longer exists at path [" + gone + "]"});
    object_free(entry);
}

TEST_F(workspace_restore_test, a_file_comes_back_with_its_views_and_saved_serial_number_and_twice_as_a_copy)
{
    const std::string file = folder / "kept.zovpat";
    write_file(file, R"({"patcher": {"fileversion": 1, "boxes": []}})");
    t_dictionary *entry = dictionary_new();
    dictionary_appendsym(entry, S("filepath"), S(pathname(file).c_str()));
    dictionary_appendlong(entry, S("savedserialnumber"), 4);
    // The two views have opposite settings, locked without presentation and then the reverse, so
    // swapped views or mixed-up fields would show.
    add_views(entry, {view_element(1, 0), view_element(0, 1)});
    jpatcher_restorefromzovworkspace(entry, 1);
    ASSERT_EQ(opened_from(file).size(), 1u);
    t_object *p = opened_from(file)[0];
    EXPECT_EQ(jpatcher_getsavedserialnumber(p), 4);
    t_jpatcher *x = jpatcher_cast(p);
    ASSERT_EQ(linklist_getsize(x->p_views), 2);
    auto *first = static_cast<recording_patcherview *>(linklist_getindex(x->p_views, 0));
    auto *second = static_cast<recording_patcherview *>(linklist_getindex(x->p_views, 1));
    EXPECT_EQ(first->locked, 1);
    EXPECT_EQ(first->presentation, 0);
    EXPECT_EQ(second->locked, 0);
    EXPECT_EQ(second->presentation, 1);

    // Restored once already, the same file opens as a second patcher.
    t_dictionary *again = dictionary_new();
    dictionary_appendsym(again, S("filepath"), S(pathname(file).c_str()));
    jpatcher_restorefromzovworkspace(again, 1);
    EXPECT_EQ(opened_from(file).size(), 2u);
    object_free(entry);
    object_free(again);
}

TEST_F(workspace_restore_test, an_untitled_name_keeps_its_number_taken)
{
    t_symbol *prefix = jwind_getuntitledprefix();
    ASSERT_NE(prefix, nullptr);
    // Builds a name of the untitled kind, the prefix followed by 3, without opening such a patcher
    // beforehand.
    const std::string name = std::string(prefix->s_name) + "3";
    t_dictionary *entry = dictionary_new();
    dictionary_appendsym(entry, S("name"), S(name.c_str()));
    jpatcher_restorefromzovworkspace(entry, 1);
    // Three draws, because a count from 1 would reach 3 on the third if the restored name had not
    // reserved it.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(jwind_nextuntitled(), S(name.c_str()));
    object_free(entry);
}

TEST_F(workspace_restore_test, restore_zero_deletes_the_logs_and_opens_nothing)
{
    const std::string log = std::string(jpatchercontroller_logfolder()) + "old.log";
    write_file(log, "x");
    t_dictionary *entry = dictionary_new();
    dictionary_appendsym(entry, S("logfilename"), S("old.log"));
    // The patcher file does exist, so that nothing opens is due to the 0 passed to the restore and
    // not to a missing file.
    const std::string file = folder / "never.zovpat";
    write_file(file, R"({"patcher": {"fileversion": 1, "boxes": []}})");
    dictionary_appendsym(entry, S("filepath"), S(pathname(file).c_str()));
    jpatcher_restorefromzovworkspace(entry, 0);
    EXPECT_FALSE(std::filesystem::exists(log));
    // Holds every patcher made since set-up, so an empty list also rules out one opened under
    // another name.
    EXPECT_TRUE(made.empty());
    object_free(entry);
}

TEST_F(workspace_restore_test, the_flag_setter_and_the_messages_are_the_classs)
{
    patcher_fixture p;
    // The messages must be found on the patcher itself, since callers may send them by name.
    ASSERT_TRUE(zgetfn(p.patcher(), S("restorefromzovworkspace")));
    ASSERT_TRUE(zgetfn(p.patcher(), S("restorefromzovworkspace_initsubpatcher")));
    ASSERT_TRUE(zgetfn(p.patcher(), S("notifyzovworkspacechange")));
    object_attr_setlong(p.patcher(), S("workspacedisabled"), 1);
    // Sets through the attribute and reads the record's field, in both directions, so a setter
    // that ignored its value would fail one of the two.
    EXPECT_EQ(p.record()->p_workspacedisabled, 1);
    object_attr_setlong(p.patcher(), S("workspacedisabled"), 0);
    EXPECT_EQ(p.record()->p_workspacedisabled, 0);
    // Outside a restore a subpatcher gets nothing.
    jpatcher_restorefromzovworkspace_initsubpatcher(p.patcher());
    EXPECT_EQ(jpatcher_getsavedserialnumber(p.patcher()), 0);
}

}
