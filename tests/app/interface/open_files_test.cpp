// Files dropped or named at start-up, dispatched by type, and the start-up
// folders that run message files in folder order.
#include "app/interface/open_files.h"
#include "app/object/startup_folders.h"
#include "app/object/zov_config.h"
#include "app/object/zov_object.h"
#include "core/object/interfaces/jed_interface.h"

#include "database/packages/startup_doload.h"
#include "objects/control/common/internals.h"
#include "core/sched/timing/sched_poll.h"
#include "patcher/documents/loadbang_queue.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/external.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "support/temp_home.h"
#include "zov/dispatch.h"
#include "zov/loader.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The smallest patcher these tests need: two boxes and one cord from the loadbang box to the print
// box. The same text serves every test that needs a patcher which parses and opens.
const char *const kPatcher = R"({"patcher": {"fileversion": 1, "rect": [0, 0, 200, 200], "boxes": [
  {"box": {"id": "obj-1", "zovclass": "newobj", "text": "loadbang", "patching_rect": [10, 10, 60, 20]}},
  {"box": {"id": "obj-2", "zovclass": "newobj", "text": "print dropped", "patching_rect": [10, 50, 60, 20]}}],
  "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";

// The suite set-up registers the object classes and file types once, while the home folder is a
// member and so is made anew for each test. Files written by one test are therefore out of reach
// of the next, but patchers opened by a drop may still be there.
class open_files_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        m_obj_init();
        zov_patcher_init();
        zov_internals_init();
        loadbang_initclass();
        // Start-up message files are text by their suffix, projects by theirs.
        t_atom format[2];
        // Each format takes two symbols, the suffix first and the type code second. The same two
        // atoms are filled again for the project type, so each call must be made before the next
        // pair is written.
        atom_setsym(format, gensym(".txt"));
        atom_setsym(format + 1, gensym("TEXT"));
        object_method_typed(gensym("zov")->s_thing, gensym("fileformat"), 2, format, nullptr);
        atom_setsym(format, gensym(".zovproj"));
        atom_setsym(format + 1, gensym("zPrj"));
        object_method_typed(gensym("zov")->s_thing, gensym("fileformat"), 2, format, nullptr);
    }
    // Turns a folder under the temporary home into the path id that the drop functions take beside
    // a bare file name. The folder has to exist by then, so tests write their files first; the
    // leaf name that comes back is not used.
    short folder(const std::string &child) const
    {
        short id = 0;
        char name[MAX_PATH_CHARS];
        path_frompathname(zov_test::disk(home / child).c_str(), &id, name);
        return id;
    }
    zov_test::temp_home home;
};

// Callback for patcher_eachdo: the untyped argument must point to a long, which goes up by one for
// each patcher visited.
long count_patcher(t_object *, void *count)
{
    ++*static_cast<long *>(count);
    return 0;
}

long top_patchers()
{
    long count = 0;
    patcher_eachdo(count_patcher, &count);
    return count;
}

// Compares the number of top patchers with a count taken at the start, since patchers from other
// tests may still be open. Only the first drop may raise it: the picture and the missing file both
// answer 0 and leave it at one more than before.
TEST_F(open_files_test, a_dropped_patcher_loads_and_unknown_types_are_not_handled)
{
    zov_test::write_file(home / "drop/p.zovpat", kPatcher);
    // The length is given explicitly so that the string holds exactly the eight signature bytes.
    // The hex escape ends at P, which is not a hex digit.
    zov_test::write_file(home / "drop/pic.png", std::string("\x89PNG\r\n\x1a\n", 8));
    const long before = top_patchers();
    EXPECT_EQ(dropload_do("p.zovpat", folder("drop")), 1);
    EXPECT_EQ(top_patchers(), before + 1);
    EXPECT_EQ(dropload_do("pic.png", folder("drop")), 0);
    EXPECT_EQ(dropload_do("missing.zovpat", folder("drop")), 0);
    EXPECT_EQ(top_patchers(), before + 1);
}

// Needs ZOV_TEST_BINARY_DIR in the environment to find the built fixture bundle; without it the
// test stops before any path is made from a null pointer.
TEST_F(open_files_test, a_dropped_external_bundle_loads_its_class)
{
    const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
    ASSERT_NE(build, nullptr);
    short fixtures = 0;
    char leaf[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname(zov_test::disk(std::string(build) + "/tests/fixtures/externals").c_str(), &fixtures,
                                leaf),
              0);
    // The class must be absent first, or finding it after the drop would not prove that the drop
    // loaded it.
    EXPECT_EQ(class_getifloaded(gensym("box"), gensym("zovtest_abs")), nullptr);
    EXPECT_EQ(dropload_do("zovtest_abs.zvo", fixtures), 1);
    EXPECT_NE(class_getifloaded(gensym("box"), gensym("zovtest_abs")), nullptr);
}

// Stands in for the application's text editor: records the files it shows.
class text_windows final : public interface_jed {
public:
    long jed_openfile(const char *name, short) override
    {
        // Stored as a string of its own, so the record stays valid after the caller's name is
        // gone.
        shown.push_back(name);
        return 0;
    }
    void *jed_binbuf(binbuf *) override { return nullptr; }
    std::vector<std::string> shown;
};

// What the program reports of a file named at start-up stands on this
// answer: a text file shown in a text window opened though no document
// came of it; a file that failed to load did not, handled or not.
TEST_F(open_files_test, a_dropped_file_counts_as_opened_only_when_something_shows_it)
{
    const std::string project = R"({"name": "Song", "version": 1, "contents": {"patchers": {}}})";
    zov_test::write_file(home / "drop/notes.txt", "first line\nsecond line\n");
    zov_test::write_file(home / "drop/p.zovpat", kPatcher);
    zov_test::write_file(home / "drop/broken.zovpat", "{ \"patcher\" : ]");
    // Outside a folder of its own name: refused.
    zov_test::write_file(home / "drop/Song.zovproj", project);
    // One case: opened is the expected return value, and as_text says that the editor, not a
    // document object, should have received the file.
    struct row {
        const char *name;
        const char *file;
        long opened;
        bool as_text;
    };
    const row rows[] = {
        {"a text file opens in a text window", "notes.txt", 1, true},
        {"a patcher loads", "p.zovpat", 1, false},
        {"a missing file", "missing.txt", 0, false},
        {"a patcher that does not parse", "broken.zovpat", 0, false},
        {"a project that fails", "Song.zovproj", 0, false},
    };
    // The interface points at this local object, so it must be unset before the test returns. The
    // loop uses only EXPECT checks, which do not leave the function early and skip that step.
    text_windows editor;
    set_jed_interface(&editor);
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // Both the editor's record and the opened pointer start empty for each row, so a result
        // left by an earlier row cannot satisfy a later one.
        editor.shown.clear();
        t_object *opened = nullptr;
        EXPECT_EQ(dropload_document(r.file, folder("drop"), &opened), r.opened);
        // An object is expected only for a file that opened as a document: p.zovpat gives 1 and
        // not text, so true; notes.txt gives 1 but is text, so false.
        EXPECT_EQ(opened != nullptr, r.opened && !r.as_text);
        EXPECT_EQ(editor.shown, r.as_text ? std::vector<std::string>{r.file} : std::vector<std::string>{});
        // The drop depth must be back at 0 after failed loads as well as successful ones.
        EXPECT_EQ(loader_in_dropload(), 0);
    }
    set_jed_interface(nullptr);
}

TEST_F(open_files_test, drop_depth_counts_only_while_a_drop_runs)
{
    EXPECT_EQ(loader_in_dropload(), 0);
    zov_test::write_file(home / "drop/p.zovpat", kPatcher);
    dropload("p.zovpat", folder("drop"));
    EXPECT_EQ(loader_in_dropload(), 0);
}

// Jargon definitions serve as the trace of what ran: order shows the sequence of A.txt and b.txt,
// nested shows that the subfolder was entered, and disabled must stay undefined.
TEST_F(open_files_test, startup_folders_run_in_name_order_with_subfolders_and_skip_disabled)
{
    // Each file redefines the word "order"; the last one run wins.
    zov_test::write_file(home / "h47startup/A.txt", "zov definejargon order A;\n");
    zov_test::write_file(home / "h47startup/b.txt", "zov definejargon order b;\n");
    zov_test::write_file(home / "h47startup/c/sub.txt", "zov definejargon nested yes;\n");
    zov_test::write_file(home / "h47startup/disabled/off.txt", "zov definejargon disabled yes;\n");
    startup_doload(folder("h47startup"));
    // Stops here if neither file ran, so that the string comparison below is not given a null
    // definition.
    ASSERT_NE(zov_jargon_definition(gensym("order")), nullptr);
    // A.txt sets order to A and b.txt then replaces it with b; the reverse sequence would leave A.
    EXPECT_STREQ(zov_jargon_definition(gensym("order")), "b");
    EXPECT_NE(zov_jargon_definition(gensym("nested")), nullptr);
    EXPECT_EQ(zov_jargon_definition(gensym("disabled")), nullptr);
    object_method(gensym("zov")->s_thing, gensym("killjargon"));
}

TEST_F(open_files_test, package_startup_runs_nothing_without_packages)
{
    zov_test::console_capture console;
    startup_load_from_packages("init");
    EXPECT_EQ(console.size(), 0u);
}

}
