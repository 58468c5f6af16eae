// The checker's three tools as the checker starts them: their exit status,
// their standard output (their process id, 4 bytes, and nothing else) and
// what they leave in the host program's bundle.
#include "checker_tree.h"
#include "support/log_files.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace checker_fixture;

// output_size is kept apart because wrote_own_id looks only at the first bytes. The two together
// show that nothing follows the id.
struct tool_run {
    int status = -1;
    bool wrote_own_id = false;
    size_t output_size = 0;
};

tool_run run_tool(const char *tool, const std::vector<std::string> &args, const std::string &folder)
{
    // The output file is created in the given folder, so that must not be a folder whose content
    // the test compares.
    const std::string out = folder + "/tool-output";
    const pid_t pid = zov_test::start_other_program_with_env(
        std::string(ZOV_CHECKER_BUNDLE) + "/Contents/Resources/" + tool, args, folder, out, {});
    tool_run r;
    // The output is read only after the tool has ended or the 30 seconds are over, since before
    // that it could be incomplete.
    r.status = zov_test::finish_program(pid, std::chrono::seconds(30));
    const std::string bytes = read_file(out);
    r.output_size = bytes.size();
    pid_t written = 0;
    // With fewer bytes written stays 0, which is never the id of a started program, so
    // wrote_own_id becomes false.
    if (bytes.size() >= sizeof written)
        std::memcpy(&written, bytes.data(), sizeof written);
    r.wrote_own_id = written == pid;
    return r;
}

// What a host bundle's Contents holds: "F" for Frameworks, "_" for
// _Frameworks, each followed by the names inside.
std::string contents_state(const fs::path &contents)
{
    std::string s;
    for (const char *name : {"Frameworks", "_Frameworks"}) {
        // A missing folder adds nothing, while an empty one still gives its brackets. Both folders
        // with one item each give "F(new;)_(old;)".
        if (!fs::exists(contents / name))
            continue;
        s += name[0] == '_' ? "_(" : "F(";
        std::vector<std::string> items;
        for (const auto &e : fs::directory_iterator(contents / name))
            items.push_back(e.path().filename());
        // A directory is listed in no fixed order, so the names are sorted to make the text
        // comparable.
        std::sort(items.begin(), items.end());
        for (const std::string &i : items)
            s += i + ";";
        s += ")";
    }
    return s;
}

TEST(CheckerTools, the_renaming_tools_move_the_frameworks_folder_aside_and_back)
{
    struct {
        const char *name;
        const char *tool;
        const char *before; // "F" and "_": which folders exist, each with one item
        int status;
        const char *after;
    } cases[] = {
        {"nothing to move aside", "deactivator", "", 0, ""},
        {"moved aside", "deactivator", "F", 0, "_(new;)"},
        // A stale folder from an earlier run is deleted first.
        {"over a stale one", "deactivator", "F_", 0, "_(new;)"},
        {"nothing to move back", "reactivator", "", 0, ""},
        {"moved back", "reactivator", "_", 0, "F(old;)"},
        {"back over a present one", "reactivator", "F_", 0, "F(new;)"},
    };
    for (const auto &c : cases) {
        zov_test::temp_folder root;
        const tree t = make_tree(root.path());
        const fs::path contents = t.dova / "Contents";
        // The item's name tells which folder it came from. With both folders present the
        // deactivator leaves "_(new;)", so the stale one was deleted. The reactivator leaves
        // "F(new;)", so the present folder was kept and the one set aside is gone.
        if (std::strchr(c.before, 'F'))
            write_file(contents / "Frameworks/new", "n");
        if (std::strchr(c.before, '_'))
            write_file(contents / "_Frameworks/old", "o");
        const tool_run r = run_tool(c.tool, {t.dova.string(), "/plug/zovchecker.bundle"}, root.path());
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_TRUE(r.wrote_own_id) << c.name;
        EXPECT_EQ(r.output_size, 4u) << c.name;
        EXPECT_EQ(contents_state(contents), c.after) << c.name;
    }
}

// The stale folder has to go before Frameworks can take its name, and an immutable file inside
// would block that unless its flag is lifted first.
TEST(CheckerTools, a_locked_item_in_a_stale_folder_does_not_stop_the_deactivator)
{
    zov_test::temp_folder root;
    const tree t = make_tree(root.path());
    const fs::path contents = t.dova / "Contents";
    write_file(contents / "Frameworks/new", "n");
    write_file(contents / "_Frameworks/A.framework/locked", "o");
    if (!set_locked(contents / "_Frameworks/A.framework/locked", true))
        GTEST_SKIP() << "the file system of " << root.path() << " keeps no immutable flag";
    const tool_run r = run_tool("deactivator", {t.dova.string(), "/plug/zovchecker.bundle"}, root.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(contents_state(contents), "_(new;)");
}

// An exit status keeps only the low eight bits. EPERM is 1, so the tool ends with -1 and the
// parent sees 255.
TEST(CheckerTools, a_failed_move_back_exits_with_the_low_bits_of_its_negative_error)
{
    zov_test::temp_folder root;
    const tree t = make_tree(root.path());
    const fs::path contents = t.dova / "Contents";
    write_file(contents / "_Frameworks/old", "o");
    // The item to move is not locked itself. An immutable Contents lets none of its entries be
    // renamed, so the move fails there.
    if (!set_locked(contents, true))
        GTEST_SKIP() << "the file system of " << root.path() << " keeps no immutable flag";
    const tool_run r = run_tool("reactivator", {t.dova.string(), "/plug/zovchecker.bundle"}, root.path());
    // Unlocked before the checks, as the temporary folder cannot be removed while Contents is
    // immutable.
    set_locked(contents, false);
    // -EPERM: the parent sees 255.
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(r.wrote_own_id);
    EXPECT_EQ(contents_state(contents), "_(old;)");
}

TEST(CheckerTools, the_copy_tool_copies_only_what_is_out_of_date_and_fails_as_255)
{
    struct {
        const char *name;
        void (*setup)(const tree &t);
        const char *checker; // relative to Apps
        // 255 is the low byte of -1. It stands both for a search without result and for a copy
        // that failed after the search found something out of date.
        int status;
        bool copied;
    } cases[] = {
        {"out of date", [](const tree &) {}, "Shared/Plugins/zovchecker.bundle", 0, true},
        {"all current", [](const tree &t) { make_current_frameworks(t.dova_frameworks()); },
         "Shared/Plugins/zovchecker.bundle", 0, false},
        {"no application", [](const tree &t) { fs::remove_all(t.zov); }, "Shared/Plugins/zovchecker.bundle", 255,
         false},
        {"the copy fails", [](const tree &t) { fs::remove_all(t.dova / "Contents"); },
         "Shared/Plugins/zovchecker.bundle", 255, false},
    };
    for (const auto &c : cases) {
        zov_test::temp_folder root;
        const tree t = make_tree(root.path());
        c.setup(t);
        const tool_run r =
            run_tool("zovcheckertool", {t.dova.string(), (t.apps / c.checker).string()}, root.path());
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_TRUE(r.wrote_own_id) << c.name;
        EXPECT_EQ(r.output_size, 4u) << c.name;
        // make_current_frameworks does not create the library, so the file can only come from a
        // copy. That makes it a sign that works for the host with current frameworks too.
        EXPECT_EQ(fs::exists(t.dova_frameworks() / "libmozjs185.dylib"), c.copied) << c.name;
    }
}

TEST(CheckerTools, a_tool_started_with_fewer_arguments_changes_nothing)
{
    struct {
        const char *tool;
        int status;
    } cases[] = {{"zovcheckertool", 255}, {"deactivator", 0}, {"reactivator", 0}};
    for (const auto &c : cases) {
        zov_test::temp_folder root;
        const tree t = make_tree(root.path());
        // A folder set aside and no Frameworks: the reactivator would move it back if it acted,
        // and a copy would add a folder beside it.
        write_file(t.dova / "Contents/_Frameworks/old", "o");
        // The output goes beside Contents, not into it, so the state compared below is not
        // affected.
        const tool_run none = run_tool(c.tool, {}, t.dova.string());
        EXPECT_EQ(none.status, c.status) << c.tool;
        EXPECT_TRUE(none.wrote_own_id) << c.tool;
        if (std::strcmp(c.tool, "zovcheckertool") == 0) {
            // With the host alone the copy tool does not know the checker's place, from which it
            // looks for the application, so it fails as it does without arguments.
            const tool_run one = run_tool(c.tool, {t.dova.string()}, root.path());
            EXPECT_EQ(one.status, c.status);
            EXPECT_TRUE(one.wrote_own_id);
        }
        // Checked for each tool after its last run, so both runs of the copy tool are covered.
        EXPECT_EQ(contents_state(t.dova / "Contents"), "_(old;)") << c.tool;
    }
}

}
