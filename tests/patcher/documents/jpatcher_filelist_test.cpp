// The files a patcher tree uses: each abstraction and file-loaded external
// listed once in the report window, and collected with the files the
// objects name into a chosen folder.
#include "patcher/documents/jpatcher_filelist.h"

#include "support/builtin_tables.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "patcher/record/jpatcher.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/record/jpatcher_internal.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "support/text_owner.h"
#include "ui/text/jed_window.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/external.h"
#include "zov/fileusage.h"
#include "zov/jbox.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Equal text gives the same symbol pointer, so the tests compare names with a plain pointer
// comparison.
t_symbol *s(const char *text)
{
    return gensym(text);
}

// The two signal methods do nothing because the name they are registered under is what counts: the
// report calls a class with "dsp64" a Sonra64 Object, one with "dsp" a Sonra32 Object, and
// flextplain, which has neither, a Zov Object.
void dsp64_method(t_object *) {}
void dsp_method(t_object *) {}

// The folder a used file is named from with a relative name.
short g_relative_from = 0;

// Names files: one that can be copied, one of no known type, none, and one
// by a name that climbs out of its folder.
void fileusage_method(t_object *, void *collector)
{
    // No folder is given here, so the collecting tests make the folder that holds used.txt the
    // default one before they start.
    fileusage_addfile(collector, 0, s("used.txt"), 0);
    // Puts the addfile message into the collector by hand, as symbol, symbol, long, symbol, long,
    // so that the relative name and the folder it starts from arrive exactly as written.
    binbuf_vinsert(static_cast<t_binbuf *>(collector), "sslsl", s("#CX"), s("addfile"), 0L, s("../climbs.txt"),
                   long(g_relative_from));
    // No test writes data.qqq, so this entry copies nothing and posts one "can't open" line for
    // each flextplain box that is asked.
    fileusage_addfile(collector, 0, s("data.qqq"), 0);
    fileusage_addfilename(collector, 0, s("ignored.txt"));
    fileusage_addfile(collector, 0, s("<none>"), 0);
}

// Box classes as if loaded from files: two with a signal method each, one
// that names the files it uses.
void external_classes()
{
    class_addmethod(test_box_class("flext64", 0), fn_cast<method>(dsp64_method), "dsp64", ATOM_PRIVATE, 0);
    class_addmethod(test_box_class("flext32", 0), fn_cast<method>(dsp_method), "dsp", ATOM_PRIVATE, 0);
    class_addmethod(test_box_class("flextplain", 0), fn_cast<method>(fileusage_method), "fileusage", ATOM_PRIVATE,
                    0);
}

// The patcher travels as the sole argument of the new box. The tests never free the result
// themselves, since TearDown frees just the top patcher.
t_object *add_box(t_object *patcher, const char *classname)
{
    t_atom av[1];
    atom_setobj(av, patcher);
    return static_cast<t_object *>(object_new_typed(_sym_box, s(classname), 1, av));
}

// The only patcher nested in the patcher.
t_object *inner_of(t_object *patcher)
{
    t_jpatcher *inner = nullptr;
    // The lambda captures nothing, so it can be passed as a plain function and hands its result
    // back through the argument. Each visit overwrites the pointer: with two nested patchers the
    // last one visited would win, and with none the result stays null.
    jpatcher_each_nested(
        reinterpret_cast<t_jpatcher *>(patcher),
        [](t_jpatcher *n, void *arg) { *static_cast<t_jpatcher **>(arg) = n; }, &inner);
    return inner ? &inner->p_ob : nullptr;
}

// Pads but never cuts. The size is compared before subtracting because an unsigned difference
// would wrap round: "Abstraction    abs.json" has 23 characters, so a width of 33 adds 10 spaces.
std::string padded(const std::string &start, size_t width)
{
    return start + std::string(width > start.size() ? width - start.size() : 0, ' ');
}

// The user chooses the folder, or cancels.
struct folder_chooser final : zov_test::dialog_table {
    // A chosen folder of 0 plays the user who cancels and gives the nonzero result; any other
    // value is handed back with 0.
    short getfolder(short *path) override
    {
        ++asked;
        *path = chosen;
        return chosen ? 0 : 1;
    }
    short chosen = 0;
    int asked = 0;
};

class jpatcher_filelist_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init_editor();
        content_box_classes();
        jed_initclass();
        // The classes must be registered before SetUp runs, which looks them up by name to set
        // their folder.
        external_classes();
        const t_atom args[] = {{ATOM_SYMBOL, {.w_sym = gensym(".json")}}, {ATOM_SYMBOL, {.w_sym = gensym("JSON")}}};
        fileformat_message(2, args);
    }

    // A top patcher holding an abstraction (the subpatcher given a file),
    // and externals at both levels: flextplain twice, flext32 above and
    // flext64 inside the abstraction.
    void SetUp() override
    {
        // The classes live as long as the suite, but externaldir is a new folder for each test, so
        // their path has to be set again each time.
        for (const char *name : {"flext64", "flext32", "flextplain"})
            class_setpath(class_findbyname(_sym_box, s(name)), externals);
        top = patcher_from_fixture("subpatcher.json");
        ASSERT_NE(top, nullptr);
        inner = inner_of(top);
        ASSERT_NE(inner, nullptr);
        write_file(files / "abs.json", "{}");
        jpatcher_filename(inner, s("abs.json"), folder);
        for (const char *name : {"flextplain", "flext32", "flextplain"})
            add_box(top, name);
        add_box(inner, "flext64");
    }
    void TearDown() override
    {
        object_free(top);
        // A chooser set by a test is a local of that test and is gone by now, so the pointer must
        // not stay behind for the next one.
        set_dialog_interface(nullptr);
    }

    // The two folders are declared before the two ids because members are initialised in the order
    // of declaration and the ids are made from the folders' paths.
    temp_folder files;
    temp_folder externaldir;
    short folder = folder_id(files.path());
    short externals = folder_id(externaldir.path());
    t_object *top = nullptr;
    t_object *inner = nullptr;
};

TEST_F(jpatcher_filelist_test, the_report_lists_each_abstraction_and_external_once_with_its_folder)
{
    // The top patcher gets a file too, yet it appears just in the title and the heading, not as a
    // line of the list.
    write_file(files / "top.json", "{}");
    jpatcher_filename(top, s("top.json"), folder);
    EXPECT_NE(zgetfn(top, s("listfiles")), nullptr);
    EXPECT_NE(zgetfn(top, s("collectfiles")), nullptr) << "the editor collects";
    t_object *editor = jpatcher_filelist_open(top);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(object_attr_getsym(editor, s("title")), s("File List (top)"));
    // Text put in by the report does not count as an edit.
    EXPECT_EQ(object_attr_getchar(editor, s("dirty")), 0);
    EXPECT_NE(object_attr_getchar(editor, s("visible")), 0);

    // The longest name is "flextplain.zvo": paths start 19 columns after it.
    const size_t width = 14 + 19;
    // An external is shown with its folder alone, hence the empty name; the abstraction is shown
    // with its full path.
    const std::string where = pathname_of(externals, "");
    const std::string expected = "Externals and subpatcher files for top:\n" +
                                 padded("Abstraction    abs.json", width) + pathname_of(folder, "abs.json") + "\n" +
                                 padded("Sonra32 Object flext32.zvo", width) + where + "\n" +
                                 padded("Sonra64 Object flext64.zvo", width) + where + "\n" +
                                 padded("Zov Object     flextplain.zvo", width) + where + "\n";
    EXPECT_EQ(editor_text(editor), expected);
    object_free(editor);
}

TEST_F(jpatcher_filelist_test, entries_are_unique_by_name_and_sorted_patchers_first)
{
    linklist *list = linklist_new();
    auto *x = reinterpret_cast<t_jpatcher *>(inner);
    jpatcher_uniquelist(inner, list);
    jpatcher_uniquelist(inner, list);
    EXPECT_EQ(linklist_getsize(list), 1) << "one entry per patcher name";
    EXPECT_EQ(jpatcher_findnamedpatcher(list, x->p_name), inner);

    // A patcher without a file is never listed; a built-in class neither.
    t_object *plain = nullptr;
    for (t_object *b = jpatcher_get_firstobject(top); b && !plain; b = jbox_get_nextobject(b))
        if (object_classname(jbox_getobject(b)) == s("tplain"))
            plain = jbox_getobject(b);
    ASSERT_NE(plain, nullptr);
    jpatcher_uniquelist(top, list);
    jpatcher_uniquelist(plain, list);
    EXPECT_EQ(linklist_getsize(list), 1);

    t_object *a = add_box(top, "flextplain");
    t_object *b = add_box(top, "flext32");
    jpatcher_uniquelist(a, list);
    jpatcher_uniquelist(b, list);
    // The second flextplain entry is dropped: one patcher and two externals make 3.
    jpatcher_uniquelist(a, list);
    EXPECT_EQ(linklist_getsize(list), 3);
    EXPECT_EQ(jpatcher_findnamedextern(list, s("flext32")), b);
    EXPECT_EQ(jpatcher_findnamedextern(list, s("abs")), nullptr) << "a patcher is no external";

    // flextplain was added before flext32, so the order checked below can come from the sort
    // alone.
    linklist_sort(list, fn_cast<method>(jpatcher_sortbyobjectname_cb));
    EXPECT_EQ(linklist_getindex(list, 0), inner);
    EXPECT_EQ(linklist_getindex(list, 1), b);
    EXPECT_EQ(linklist_getindex(list, 2), a);
    // The entries still belong to the tree that TearDown frees, so the list must go without
    // freeing them.
    linklist_chuck(list);
}

TEST_F(jpatcher_filelist_test, an_entry_without_a_name_or_path_gives_a_line_of_spaces)
{
    auto *editor = static_cast<t_object *>(object_new(s("nobox"), s("jed"), nullptr));
    ASSERT_NE(editor, nullptr);
    auto *x = reinterpret_cast<t_jpatcher *>(top);
    ASSERT_FALSE(x->p_filename && x->p_filename->s_name[0]);
    // The 6 is the column where the path starts. With no kind, name or path to print, the line is
    // six spaces and a line end.
    t_jpatcher_filelist_report report{editor, 6};
    jpatcher_postobject_cb(top, &report);
    EXPECT_EQ(editor_text(editor), "      \n");
    object_free(editor);
}

TEST_F(jpatcher_filelist_test, collecting_copies_the_tree_and_the_used_files_into_the_chosen_folder)
{
    console_capture console;
    folder_chooser chooser;
    set_dialog_interface(&chooser);
    temp_folder destination;
    // Each file holds its own name, so the comparison of the copies also shows that none was mixed
    // up with another.
    for (const char *name : {"flext32.zvo", "flext64.zvo", "flextplain.zvo"})
        write_file(externaldir / name, name);
    write_file(files / "used.txt", "used");
    write_file(files / "climbs.txt", "climbs");
    // Written just to make the folder "sub" exist: "../climbs.txt" seen from there is climbs.txt
    // in the folder above.
    write_file(files / "sub/x", "");
    g_relative_from = folder_id(files / "sub");
    write_file(files / "top.json", "{ \"top\" : 1 }");
    jpatcher_filename(top, s("top.json"), folder);
    path_setdefault(folder, 0);

    jpatcher_collectfiles(inner);
    EXPECT_EQ(chooser.asked, 1);
    EXPECT_TRUE(file_tree(destination.path()).empty()) << "no folder chosen, nothing copied";
    EXPECT_EQ(console.texts(), std::vector<std::string>{});

    chooser.chosen = folder_id(destination.path());
    // Called on the abstraction, yet top.json and the externals of the top level are expected as
    // well: collecting starts from the top of the tree.
    jpatcher_collectfiles(inner);
    const std::map<std::string, std::string> expected = {
        {"abs.json", "{}"},
        {"climbs.txt", "climbs"}, // kept inside the chosen folder
        {"flext32.zvo", "flext32.zvo"},
        {"flext64.zvo", "flext64.zvo"},
        {"flextplain.zvo", "flextplain.zvo"},
        {"top.json", "{ \"top\" : 1 }"},
        {"used.txt", "used"},
    };
    EXPECT_EQ(file_tree(destination.path()), expected);
    // Each flextplain names the files; the second copy replaces the first.
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"can't open data.qqq to include",
                                                         "can't open data.qqq to include",
                                                         "Collect Externals and Subpatchers complete"}));
    EXPECT_EQ(s("#CX")->s_thing, nullptr) << "the collector is gone";
}

TEST_F(jpatcher_filelist_test, an_unsaved_top_patcher_cannot_be_collected_and_the_rest_is)
{
    console_capture console;
    folder_chooser chooser;
    set_dialog_interface(&chooser);
    temp_folder destination;
    chooser.chosen = folder_id(destination.path());
    for (const char *name : {"flext32.zvo", "flext64.zvo", "flextplain.zvo"})
        write_file(externaldir / name, name);
    write_file(files / "used.txt", "used");
    path_setdefault(folder, 0);

    // The top patcher never gets a file name in this test, so it has nothing to copy. Its failure
    // is posted first and must not stop the abstraction or the used files.
    jpatcher_collectfiles(top);
    const std::vector<std::string> texts = console.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Could not collect a patcher (it might be unsaved)");
    EXPECT_EQ(texts.back(), "Collect Externals and Subpatchers complete");
    EXPECT_EQ(file_tree(destination.path()).count("abs.json"), 1u);
    EXPECT_EQ(file_tree(destination.path()).count("used.txt"), 1u);
}

}
