// The installation checker's shared module over temporary trees: where it
// finds the application from the checker's place, which host frameworks
// count as out of date, the copy into the host, and the tools' file work.
#include "platform/checker/checker.h"
#include "platform/checker/checker_delete.h"
#include "platform/checker/checker_rename.h"
#include "platform/checker/checker_run.h"

#include "checker_tree.h"
#include "support/log_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace checker_fixture;

// PreTest answers 1 when the host has something out of date, 0 when it has not and -1 when no
// usable application is found. On the way it fills gFrameworkRefs, which the tests read
// afterwards.
int run_pretest(const fs::path &host, const fs::path &checker)
{
    return PreTest(host.c_str(), checker.c_str());
}

// The host has no frameworks folder in this test, so a search that succeeds answers 1. A 0 cannot
// come up here.
TEST(CheckerSearch, finds_the_application_from_the_checkers_place)
{
    struct {
        const char *name;
        const char *checker; // relative to the temporary root
        // The climb starts three levels up. From Apps/Shared/Plugins/zovchecker.bundle these are
        // Plugins, Shared and Apps, so it starts in the applications folder. From
        // Plugins/More/Deeper inside the host the third is Plugins, and three more steps
        // (Contents, Dova.app, Apps) lead there.
        int expected;
    } cases[] = {
        // Third ancestor is the application itself.
        {"inside the application", "Apps/Zov.app/Contents/Resources/zovchecker.bundle", 1},
        // Climbs past the host (another identifier) to the applications folder.
        {"inside the host", "Apps/Dova.app/Contents/Plugins/zovchecker.bundle", 1},
        {"in a shared folder", "Apps/Shared/Plugins/zovchecker.bundle", 1},
        {"from deeper down", "Apps/Dova.app/Contents/Plugins/More/Deeper/zovchecker.bundle", 1},
        // Going up three levels from the root fails.
        {"too near the root", "zovchecker.bundle", -1},
    };
    for (const auto &c : cases) {
        zov_test::temp_folder root;
        const tree t = make_tree(root.path());
        // This case needs an absolute path directly under the root. Below the temporary folder the
        // same name would have further levels to climb.
        const fs::path checker = std::string(c.checker) == "zovchecker.bundle" ? fs::path("/zovchecker.bundle")
                                                                                : fs::path(root.path()) / c.checker;
        EXPECT_EQ(run_pretest(t.dova, checker), c.expected) << c.name;
        if (c.expected > 0) {
            // The result alone does not tell which application was found. The first reference
            // does, because it holds the full path of that application's framework.
            EXPECT_EQ(gFrameworkRefs[0], (t.zov_frameworks() / "ZovAudioAPI.framework").string()) << c.name;
        }
    }
}

// Each decoy lacks one thing the search asks for, and the names of all three sort before Zov.app.
// A search that settled for the first candidate, or checked only one condition, would end at one
// of them.
TEST(CheckerSearch, passes_over_bundles_that_are_not_the_usable_application)
{
    zov_test::temp_folder root;
    const tree t = make_tree(root.path());
    // Listed first in byte order: the right identifier without frameworks.
    make_bundle(t.apps / "Aaa.app", kApplicationId);
    // A folder named like an application but no bundle, and another program.
    fs::create_directories(t.apps / "Abc.app/Contents/Frameworks");
    make_bundle(t.apps / "Abd.app", "com.other.Program");
    // With its frameworks complete, only the identifier rules this program out.
    make_current_frameworks(t.apps / "Abd.app/Contents/Frameworks");
    EXPECT_EQ(run_pretest(t.dova, t.apps / "Shared/Plugins/zovchecker.bundle"), 1);
    EXPECT_EQ(gFrameworkRefs[0], (t.zov_frameworks() / "ZovAudioAPI.framework").string());
}

// The references are global and outlive a call, so a failed search has to empty them. Otherwise a
// later copy could work from the paths of an earlier search.
TEST(CheckerSearch, answers_not_found_without_an_application_and_clears_the_references)
{
    zov_test::temp_folder root;
    const tree t = make_tree(root.path());
    // This run has to fill the references first, or finding them empty further down would prove
    // nothing.
    ASSERT_EQ(run_pretest(t.dova, t.apps / "Shared/Plugins/zovchecker.bundle"), 1);
    ASSERT_FALSE(gFrameworkRefs[0].empty());
    fs::remove_all(t.zov);
    EXPECT_EQ(run_pretest(t.dova, t.apps / "Shared/Plugins/zovchecker.bundle"), -1);
    for (const std::string &ref : gFrameworkRefs)
        EXPECT_TRUE(ref.empty()) << ref;
    // PreTest is called directly here because a null pointer cannot pass through the fs::path
    // parameter of run_pretest.
    EXPECT_EQ(PreTest(t.dova.c_str(), ""), -1);
    EXPECT_EQ(PreTest(t.dova.c_str(), nullptr), -1);
}

// The limit counts the terminating zero: 2046 bytes make 2047 with it and are accepted, 2047 bytes
// make 2048 and are not.
TEST(CheckerSearch, a_path_of_2048_bytes_with_its_zero_counts_as_not_found)
{
    zov_test::temp_folder root;
    const tree t = make_tree(root.path());
    // The slash at the end makes the filling x's a single last name, so the third ancestor is Apps
    // at both lengths. A length below near.size() would wrap in the subtraction, so the lambda
    // takes only longer ones.
    const std::string near = (t.apps / "Shared/Plugins/").string();
    // Climbing through a missing folder still ends at the applications folder.
    auto checker_of_length = [&](size_t n) { return near + std::string(n - near.size(), 'x'); };
    EXPECT_EQ(run_pretest(t.dova, checker_of_length(2046)), 1);
    EXPECT_EQ(run_pretest(t.dova, checker_of_length(2047)), -1);
}

TEST(CheckerSearch, compares_the_applications_identifier_without_case)
{
    zov_test::temp_folder root;
    const tree t = make_tree(root.path());
    // The capitals differ and the answer stays true. The second identifier has one character more
    // and is refused, so the whole identifier is compared and not just its beginning.
    make_bundle(t.zov, "COM.Orvane.zov");
    EXPECT_TRUE(BundleIsZov(t.zov.string()));
    make_bundle(t.zov, "com.orvane.Zov2");
    EXPECT_FALSE(BundleIsZov(t.zov.string()));
}

TEST(CheckerSearch, the_table_says_what_the_application_has)
{
    zov_test::temp_folder root;
    const tree t = make_tree(root.path());
    // A framework folder without its check file is not present, but is
    // still referred to; a missing item is neither.
    fs::remove(t.zov_frameworks() / "ZovLua.framework/Versions/A/ZovLua");
    fs::remove(t.zov_frameworks() / "libmozjs185.dylib");
    // BundleIsZov fills gFrameworks and gFrameworkRefs while it answers, so it has to run before
    // the table is read. It still answers true with two of the four items not present.
    ASSERT_TRUE(BundleIsZov(t.zov.string()));
    // Both arrays follow the order of the table. Index 1 is the library, which is gone altogether.
    // Index 3 is ZovLua, whose folder is left without its check file, hence not present but
    // referred to.
    const bool present[] = {true, false, true, false};
    const bool referred[] = {true, false, true, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gFrameworks[i].present, present[i]) << gFrameworks[i].copy;
        EXPECT_EQ(!gFrameworkRefs[i].empty(), referred[i]) << gFrameworks[i].copy;
    }
    EXPECT_STREQ(gFrameworks[4].check, "");
}

// One item that is out of date is enough for 1. Apart from the first row, each case starts from a
// current set and changes one thing, so the answer can be put down to that change.
TEST(CheckerVerdict, tells_which_host_frameworks_are_out_of_date)
{
    struct {
        const char *name;
        // Fills the host's frameworks folder. Null leaves the host without such a folder.
        void (*host)(const fs::path &frameworks);
        int expected;
    } cases[] = {
        {"no frameworks folder", nullptr, 1},
        {"all current", [](const fs::path &f) { make_current_frameworks(f); }, 0},
        {"the library file missing is no reason",
         [](const fs::path &f) {
             make_current_frameworks(f);
             fs::remove(f / "libmozjs185.dylib");
         },
         0},
        {"built by 941", [](const fs::path &f) {
             make_current_frameworks(f);
             make_framework(f, "VidraAPI", "941");
         },
         1},
        {"built by 0941", [](const fs::path &f) {
             make_current_frameworks(f);
             // The leading zero changes nothing: 0941 is out of date just as 941 is.
             make_framework(f, "ZovLua", "0941");
         },
         1},
        {"built by 1000", [](const fs::path &f) {
             make_current_frameworks(f);
             // As text 1000 sorts before 941, as a number it lies above it. The expected 0
             // therefore needs a comparison of numbers.
             make_framework(f, "ZovAudioAPI", "1000");
         },
         0},
        {"no build version", [](const fs::path &f) {
             make_current_frameworks(f);
             // A framework that names no build version passes as current. One that names a version
             // which is no number, as in the next case, does not.
             make_framework(f, "ZovLua", std::nullopt);
         },
         0},
        {"a build version that is no number", [](const fs::path &f) {
             make_current_frameworks(f);
             make_framework(f, "ZovLua", "new");
         },
         1},
        {"written as an integer", [](const fs::path &f) {
             make_current_frameworks(f);
             // Written by hand because the other cases give the version as text. Here the
             // dictionary holds an integer, and 941 has to be out of date in this form too.
             write_file(f / "ZovLua.framework/Contents/Info.plist",
                        "<plist><dict><key>DTXcode</key><integer>941</integer></dict></plist>");
         },
         1},
        {"one framework missing", [](const fs::path &f) {
             make_current_frameworks(f);
             fs::remove_all(f / "VidraAPI.framework");
         },
         1},
        {"a framework that is no bundle", [](const fs::path &f) {
             make_current_frameworks(f);
             // The folder and its code stay. Without Info.plist it is no bundle, which counts as
             // out of date, unlike a bundle that merely lacks the version.
             fs::remove(f / "ZovAudioAPI.framework/Contents/Info.plist");
         },
         1},
        {"an unreadable dictionary", [](const fs::path &f) {
             make_current_frameworks(f);
             // The text breaks off inside a key, so no dictionary can be read from it.
             write_file(f / "ZovAudioAPI.framework/Contents/Info.plist", "<plist><dict><key>");
         },
         1},
    };
    for (const auto &c : cases) {
        zov_test::temp_folder root;
        const tree t = make_tree(root.path());
        if (c.host) {
            fs::create_directories(t.dova_frameworks());
            // make_current_frameworks does not write this library, so it keeps its old content in
            // the case where all is current. The answer there is still 0: neither the content nor
            // the presence of the library is judged.
            write_file(t.dova_frameworks() / "libmozjs185.dylib", "old\n");
            c.host(t.dova_frameworks());
        }
        EXPECT_EQ(run_pretest(t.dova, t.apps / "Shared/Plugins/zovchecker.bundle"), c.expected) << c.name;
    }
}

// A fresh tree and the search that has to come before a copy. The root is declared first because
// the initialiser of t uses its path, and members are built in the order of declaration.
struct copy_tree {
    zov_test::temp_folder root;
    tree t = make_tree(root.path());
    // PerformFrameworkCopy is given only the host, so where to copy from has to be settled by this
    // call, in the same process.
    int pretest() { return run_pretest(t.dova, t.apps / "Shared/Plugins/zovchecker.bundle"); }
};

TEST(CheckerCopy, makes_the_frameworks_folder_with_the_owner_of_contents_and_copies_every_present_item)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a folder another owner needs the administrator";
    copy_tree c;
    // A framework as the application lays it out: a link and an executable.
    const fs::path audio = c.t.zov_frameworks() / "ZovAudioAPI.framework";
    // The target is relative, so the link also works in the copied framework.
    fs::create_directory_symlink("A", audio / "Versions/Current");
    fs::permissions(audio / "Versions/A/ZovAudioAPI", fs::perms(0755));
    // The test runs as user 0, so a new folder would belong to 0 by itself. The two numbers differ
    // from that and from each other, which also shows up a user and group that were swapped.
    ASSERT_EQ(chown((c.t.dova / "Contents").c_str(), 1234, 5678), 0);
    ASSERT_EQ(c.pretest(), 1);
    ASSERT_EQ(PerformFrameworkCopy(c.t.dova.c_str()), 0);

    struct stat st;
    ASSERT_EQ(stat(c.t.dova_frameworks().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
    // One file from each of the four items, so an item left out of the copy is noticed.
    for (const char *item : {"ZovAudioAPI.framework/Versions/A/ZovAudioAPI", "libmozjs185.dylib",
                             "VidraAPI.framework/Contents/Info.plist", "ZovLua.framework/Versions/A/ZovLua"})
        EXPECT_EQ(read_file(c.t.dova_frameworks() / item), read_file(c.t.zov_frameworks() / item)) << item;
    const fs::path copied = c.t.dova_frameworks() / "ZovAudioAPI.framework";
    // A copy that followed the link would leave a second folder here in place of the link.
    EXPECT_TRUE(fs::is_symlink(copied / "Versions/Current"));
    EXPECT_EQ(fs::read_symlink(copied / "Versions/Current"), "A");
    EXPECT_EQ(fs::status(copied / "Versions/A/ZovAudioAPI").permissions(), fs::perms(0755));
    // Once copied, nothing is out of date.
    EXPECT_EQ(c.pretest(), 0);
}

TEST(CheckerCopy, replaces_an_item_of_the_same_name_and_leaves_what_is_not_present)
{
    copy_tree c;
    make_framework(c.t.dova_frameworks(), "VidraAPI", "941");
    // This file exists only in the host's old framework. It would survive if the new framework
    // were merged into the old one instead of replacing it.
    write_file(c.t.dova_frameworks() / "VidraAPI.framework/stale", "old\n");
    write_file(c.t.dova_frameworks() / "libmozjs185.dylib", "old\n");
    write_file(c.t.dova_frameworks() / "Other.framework/keep", "keep\n");
    // Gone from the application, the library is not present for the search, so the copy has to
    // pass over it and the host keeps its old one.
    fs::remove(c.t.zov_frameworks() / "libmozjs185.dylib");
    ASSERT_EQ(c.pretest(), 1);
    ASSERT_EQ(PerformFrameworkCopy(c.t.dova.c_str()), 0);
    EXPECT_FALSE(fs::exists(c.t.dova_frameworks() / "VidraAPI.framework/stale"));
    EXPECT_EQ(read_file(c.t.dova_frameworks() / "VidraAPI.framework/Versions/A/VidraAPI"), "VidraAPI code\n");
    EXPECT_EQ(read_file(c.t.dova_frameworks() / "libmozjs185.dylib"), "old\n");
    // Other.framework is not among the items the checker knows. The copy must not clear the whole
    // folder.
    EXPECT_EQ(read_file(c.t.dova_frameworks() / "Other.framework/keep"), "keep\n");
}

TEST(CheckerCopy, fails_without_contents_or_when_an_item_cannot_be_copied)
{
    {
        copy_tree c;
        ASSERT_EQ(c.pretest(), 1);
        // The search has already succeeded, so the failure comes from the copy itself, which needs
        // Contents for the new frameworks folder.
        fs::remove_all(c.t.dova / "Contents");
        EXPECT_EQ(PerformFrameworkCopy(c.t.dova.c_str()), -1);
        EXPECT_EQ(PerformFrameworkCopy(""), -1);
    }
    {
        // The source went away after the test: both copies fail.
        copy_tree c;
        ASSERT_EQ(c.pretest(), 1);
        // The reference found by the search still names the removed folder. One item that fails
        // makes the whole copy answer -1, even though the others are still there to be copied.
        fs::remove_all(c.t.zov_frameworks() / "VidraAPI.framework");
        EXPECT_EQ(PerformFrameworkCopy(c.t.dova.c_str()), -1);
    }
}

// The copy runs in a child process under another user, because the administrator would get past
// the missing permission and the retry would never be needed.
TEST(CheckerCopy, a_destination_its_owner_cannot_remove_is_made_removable_and_copied_again)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "running as another user needs the administrator";
    copy_tree c;
    // Removing needs execute permission on every folder beneath: as the
    // owner, not as the administrator, who needs none.
    const fs::path blocked = c.t.dova_frameworks() / "ZovLua.framework/Versions";
    make_framework(c.t.dova_frameworks(), "ZovLua", "941");
    const uid_t nobody = 65534;
    // lchown changes a link itself and not what it points to.
    for (const auto &entry : fs::recursive_directory_iterator(c.root.path()))
        lchown(entry.path().c_str(), nobody, nobody);
    // The iterator visits what lies below the root but not the root itself, so that one is done
    // apart.
    chown(c.root.path().c_str(), nobody, nobody);
    // Read and write without execute: the owner can list the names in this folder but cannot reach
    // or remove anything below it until the permission is changed.
    fs::permissions(blocked, fs::perms(0600));
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first, since a process that has given up user 0 may no longer change its
        // group. The saved ids change as well, so there is no way back, which is why a child does
        // it.
        if (setresgid(nobody, nobody, nobody) != 0 || setresuid(nobody, nobody, nobody) != 0)
            _exit(3);
        // The search has to run in the child, because the references it fills are not shared with
        // the parent. The exit codes tell the steps apart: 3 for the change of user, 4 for the
        // search, 5 for the copy.
        if (c.pretest() != 1)
            _exit(4);
        // _exit runs no destructors. A normal end of scope in the child would remove the temporary
        // tree the parent still reads.
        _exit(PerformFrameworkCopy(c.t.dova.c_str()) == 0 ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The old framework was built by 941, so equal dictionaries show that it was really replaced.
    EXPECT_EQ(read_file(c.t.dova_frameworks() / "ZovLua.framework/Contents/Info.plist"),
              read_file(c.t.zov_frameworks() / "ZovLua.framework/Contents/Info.plist"));
}

// A plain rename may put a folder in place of an empty one. Here any existing target has to be
// refused, so the empty folder is the case that tells the two apart.
TEST(CheckerFiles, renames_only_where_nothing_has_the_new_name)
{
    struct {
        const char *name;
        void (*target)(const fs::path &);
        // 0 for success, otherwise the positive errno value.
        int expected;
    } cases[] = {
        {"nothing there", nullptr, 0},
        {"an empty folder", [](const fs::path &p) { fs::create_directory(p); }, EEXIST},
        {"a full folder", [](const fs::path &p) { write_file(p / "item", "x"); }, EEXIST},
        {"a file", [](const fs::path &p) { write_file(p, "x"); }, EEXIST},
    };
    for (const auto &c : cases) {
        zov_test::temp_folder root;
        write_file(fs::path(root.path()) / "from/item", "moved");
        const fs::path to = fs::path(root.path()) / "to";
        if (c.target)
            c.target(to);
        EXPECT_EQ(checker_rename(root / "from", to), c.expected) << c.name;
        // After a refusal the source has to be where it was.
        EXPECT_EQ(fs::exists(root / "from"), c.expected != 0) << c.name;
    }
    zov_test::temp_folder root;
    EXPECT_EQ(checker_rename(root / "missing", root / "to"), ENOENT);
}

TEST(CheckerFiles, deletes_a_folder_with_locked_items_inside)
{
    zov_test::temp_folder root;
    const fs::path folder = fs::path(root.path()) / "_Frameworks";
    write_file(folder / "A.framework/Versions/A/A", "a");
    write_file(folder / "locked/file", "b");
    // The link points into the same folder. It has to be removed as a link, whether or not its
    // target is already gone.
    fs::create_symlink("A.framework/Versions/A/A", folder / "link");
    // An immutable file cannot be unlinked, and an immutable folder lets none of its entries go.
    // With both locked, the delete has to lift the flag at each level.
    if (!set_locked(folder / "locked/file", true) || !set_locked(folder / "locked", true))
        GTEST_SKIP() << "the file system of " << root.path() << " keeps no immutable flag";
    EXPECT_EQ(checker_delete_item(folder.string()), 0);
    EXPECT_FALSE(fs::exists(folder));
}

TEST(CheckerFiles, deleting_contents_leaves_the_folder)
{
    zov_test::temp_folder root;
    const fs::path folder = fs::path(root.path()) / "f";
    write_file(folder / "a/b/c", "c");
    write_file(folder / "d", "d");
    EXPECT_EQ(checker_delete_contents(folder.string()), 0);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    // The folder itself is still there, but nothing of that name is in it. A missing folder is an
    // error and does not count as already empty.
    EXPECT_EQ(checker_delete_contents((folder / "missing").string()), ENOENT);
}

// A tool written as a script, and the recording launcher's record.
struct run_fixture {
    zov_test::temp_folder root;
    // root, record and log have to be declared in this order, as each initialiser uses the member
    // before it.
    std::string record = root / "launches";
    zov_test::scoped_env log{"ZOV_CHECKER_LAUNCH_LOG", record.c_str()};

    std::string tool(const std::string &name, const std::string &body, bool executable = true)
    {
        const std::string path = root / name;
        write_file(path, "#!/bin/sh\n" + body + "\n");
        // With 0644 the script cannot be executed, so starting it directly fails.
        fs::permissions(path, executable ? fs::perms(0755) : fs::perms(0644));
        return path;
    }
    // The fixture does not create the record. If the launcher never ran this gives an empty
    // string, and the tests take that as no launch.
    std::string launches() const { return read_file(record); }
};

TEST(CheckerRun, only_the_three_actions_have_a_tool)
{
    // The paths are relative to the checker's own bundle.
    EXPECT_STREQ(checker_tool_for_action("CopyFrameworks"), "Contents/Resources/zovcheckertool");
    EXPECT_STREQ(checker_tool_for_action("DeactivateFrameworks"), "Contents/Resources/deactivator");
    EXPECT_STREQ(checker_tool_for_action("ReactivateFrameworks"), "Contents/Resources/reactivator");
    // The name in small letters gets no tool, so the case of an action counts.
    for (const char *other : {"VerifyInstallation", "copyframeworks", "", "PreloadZovPlugLib"})
        EXPECT_EQ(checker_tool_for_action(other), nullptr) << other;
    EXPECT_EQ(checker_tool_for_action(nullptr), nullptr);
}

TEST(CheckerRun, a_run_that_does_not_end_with_0_is_repeated_through_the_launcher)
{
    struct {
        const char *name;
        const char *body;
        bool executable;
        bool repeated;
    } cases[] = {
        {"exits with 0", "exit 0", true, false},
        {"exits with 3", "exit 3", true, true},
        // A crash is no success.
        {"killed by a signal", "kill -KILL $$", true, true},
        {"cannot be executed", "exit 0", false, true},
    };
    for (const auto &c : cases) {
        run_fixture f;
        const std::string tool = f.tool("tool", c.body, c.executable);
        checker_run_tool(tool, "/host/Dova.app", "/plug/zovchecker.bundle", ZOV_CHECKER_LAUNCHER);
        // The record has one line for each launch: the tool, the host and the checker, separated
        // by spaces. Comparing the whole text also shows that the launcher ran only once.
        EXPECT_EQ(f.launches(), c.repeated ? tool + " /host/Dova.app /plug/zovchecker.bundle\n" : "") << c.name;
    }
}

// waitpid takes -1 for any child. An id that was never fully read must not get into such a call,
// or the checker would collect a child that belongs to the host.
TEST(CheckerRun, a_launcher_run_that_gives_no_process_id_waits_for_no_other_child)
{
    struct {
        const char *name;
        const char *launcher_body; // empty: the recording launcher
    } cases[] = {
        {"the launcher cannot start the tool", ""},
        {"the launcher refuses", "exit 126"},
        {"the launcher writes part of an id", "printf 'ab'; exit 1"},
        {"there is no launcher", nullptr},
    };
    for (const auto &c : cases) {
        run_fixture f;
        // Not executable, so the direct run fails and the launcher is needed in every case.
        const std::string tool = f.tool("tool", "exit 0", false);
        std::string launcher = ZOV_CHECKER_LAUNCHER;
        if (!c.launcher_body)
            launcher = f.root / "missing-launcher";
        else if (*c.launcher_body)
            launcher = f.tool("launcher", c.launcher_body);
        // A child of the host that ended before: its status is the host's.
        const pid_t other = fork();
        if (other == 0)
            _exit(42);
        siginfo_t info{};
        // WNOWAIT waits for the end of the child but leaves its status to be collected. So it has
        // surely ended before the checker runs, and a stray wait would find it.
        ASSERT_EQ(waitid(P_PID, other, &info, WEXITED | WNOWAIT), 0);
        checker_run_tool(tool, "/host/Dova.app", "/plug/zovchecker.bundle", launcher);
        int status = 0;
        // If the checker had collected this child, waitpid would give -1 here and the exit code 42
        // would be lost.
        ASSERT_EQ(waitpid(other, &status, WNOHANG), other) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), 42) << c.name;
        // And the launcher's child was reaped.
        EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << c.name;
    }
}

TEST(CheckerRun, a_tool_writes_its_process_id_first)
{
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        checker_write_pid();
        // exit would write out buffered test output inherited from the parent, and that would end
        // up in the pipe behind the id.
        _exit(0);
    }
    // The parent has to close its own writing end, or the read that expects the end of the data
    // would wait forever.
    close(out[1]);
    pid_t written = 0;
    // The id is written as the 4 raw bytes of a pid_t, not as digits.
    EXPECT_EQ(read(out[0], &written, sizeof written), 4);
    EXPECT_EQ(written, child);
    char more;
    EXPECT_EQ(read(out[0], &more, 1), 0);
    close(out[0]);
    // A child left uncollected would also upset the test above if that ran later in the same
    // process, as it expects to have none left.
    waitpid(child, nullptr, 0);
}

}
