// The desktop's file browser as the nobox class "workspace", and the
// desktop opener it starts.
#include "app/platform/desktop_opener.h"
#include "app/platform/workspace.h"

#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/opener_record.h"
#include "support/path_helpers.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

class workspace_test : public ::testing::Test {
protected:
    // The kernel is set up once for the suite, while opener_ is built anew for each test, because
    // gtest makes a fresh fixture object each time.
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    zov_test::opener_record opener_;
};

TEST_F(workspace_test, the_opener_gets_the_link_as_its_one_argument)
{
    // A shell would split this link at the space, run the touch and cut the command at the
    // semicolon. The record must show it whole, as one argument.
    EXPECT_EQ(desktop_open_error("file:///a b/$(touch x);c"), 0);
    EXPECT_EQ(opener_.take(), "file:///a b/$(touch x);c|1\n");
    // Had the substitution run, it would have left this file in the working directory.
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST_F(workspace_test, an_opener_that_cannot_start_gives_its_error_number)
{
    // Points the opener at a file that does not exist. The same failure comes back as ENOENT from
    // one function and as false from the other.
    zov_test::scoped_env missing("ZOV_DESKTOP_OPENER", (opener_.root() / "missing-opener").c_str());
    EXPECT_EQ(desktop_open_error("https://example.org/"), ENOENT);
    EXPECT_FALSE(desktop_open("https://example.org/"));
}

TEST_F(workspace_test, revealinfinder_opens_the_folder_that_holds_the_file)
{
    workspace_initclass();
    // The second call checks that registering the class again leaves it usable.
    workspace_initclass();
    const zov_test::temp_folder &root = opener_.root();
    zov_test::write_file(root / "shown/file.txt", "x");
    short folder = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname(zov_test::disk(root / "shown").c_str(), &folder, name), 0);
    auto *w = static_cast<t_object *>(object_new(_sym_nobox, gensym("workspace")));
    ASSERT_NE(w, nullptr);
    // Message arguments travel as pointer-sized values, so the short folder id is widened through
    // intptr_t first.
    object_method(w, gensym("revealinfinder"), reinterpret_cast<void *>(static_cast<intptr_t>(folder)),
                  gensym("file.txt"));
    object_free(w);
    EXPECT_EQ(opener_.take(), std::filesystem::canonical(root / "shown").string() + "|1\n");
}

TEST_F(workspace_test, open_hands_the_whole_path_to_the_editor_or_the_desktop)
{
    workspace_initclass();
    const zov_test::temp_folder &root = opener_.root();
    zov_test::write_file(root / "texts/a b;$(x).txt", "x");
    short folder = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname(zov_test::disk(root / "texts").c_str(), &folder, name), 0);
    // The canonical form is compared because the temporary folder may be reached through a
    // symbolic link.
    const std::string file = std::filesystem::canonical(root / "texts").string() + "/a b;$(x).txt";
    auto *w = static_cast<t_object *>(object_new(_sym_nobox, gensym("workspace")));
    ASSERT_NE(w, nullptr);
    auto open = [&](const char *editor) {
        object_method(w, gensym("open"), reinterpret_cast<void *>(static_cast<intptr_t>(folder)),
                      gensym("a b;$(x).txt"), gensym(editor));
    };
    // The opener script stands in for an editor named by its path.
    open((root / "opener.sh").c_str());
    EXPECT_EQ(opener_.take(), file + "|1\n");
    open("");
    EXPECT_EQ(opener_.take(), file + "|1\n") << "no editor: the desktop's opener";
    object_free(w);
}

}
