// The editing program's index after a fault: a damaged file is set aside and
// built anew at the next start, with its message; a crawl cut by kill -9 is
// finished at the next start. The user's own files stay as they were.
#include "tests/app/editor_program_run.h"

#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using zov_test::editor_home;
using zov_test::editor_run;

// A user's patchers in the Zov folder of Documents.
void user_patchers(const editor_home &home, int count)
{
    const std::string hello = zov_test::read_file(zov_test::editor_source_file("examples/hello.zovpat"));
    for (int i = 0; i < count; ++i)
        zov_test::write_file(home / ("Documents/Zov 9/Library/song" + std::to_string(i) + ".zovpat"), hello);
}

// After the fault the next start finishes the index, every file in it.
void expect_rebuilt(editor_home &home, const std::string &index, const std::string &message, int songs)
{
    const auto before = zov_test::file_tree(home / "Documents");
    const editor_run next = home.run_until_indexed();
    ASSERT_EQ(next.status, 0) << next.log;
    EXPECT_NE(next.log.find(message), std::string::npos) << next.log;
    EXPECT_FALSE(editor_home::query(index, "SELECT _value FROM _environment WHERE _key = 'builddate'").empty());
    EXPECT_EQ(editor_home::query(index, "SELECT count(*) FROM _things WHERE _filename LIKE 'song%.zovpat'"),
              std::to_string(songs));
    EXPECT_EQ(zov_test::file_tree(home / "Documents"), before);
}

TEST(editor_index_recovery, a_damaged_index_is_set_aside_and_built_anew)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    editor_home home;
    user_patchers(home, 3);
    ASSERT_EQ(home.run_until_indexed().status, 0);
    const std::string index = home.index_file();
    ASSERT_FALSE(index.empty());
    zov_test::write_file(index, std::string(4096, '\x5a'));
    expect_rebuilt(home, index, "is damaged; it is kept as", 3);
    EXPECT_EQ(zov_test::read_file(index + ".old"), std::string(4096, '\x5a'));
}

TEST(editor_index_recovery, a_crawl_ended_by_kill_9_is_built_anew_at_the_next_start)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    editor_home home;
    // Enough files that the first crawl is still running when it is killed.
    user_patchers(home, 4000);
    std::string log;
    {
        zov_test::temp_folder logs;
        zov_test::scoped_env folder("ZOV_LOG_FOLDER", (logs.path() + "/").c_str());
        const pid_t pid = zov_test::start_other_program_on_display(zov_test::zov_editor_program(), {}, home.path(),
                                                                   home / "stdout.txt");
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(zov_test::wait_until(
            [&] { return zov_test::read_file(logs / "zov.log").find("Zov: starting zovdb update") != std::string::npos; },
            120000, 1));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        log = zov_test::read_file(logs / "zov.log");
    }
    ASSERT_EQ(log.find(editor_home::k_indexed), std::string::npos) << "the crawl ended before the kill";
    const std::string index = home.index_file();
    ASSERT_FALSE(index.empty());
    EXPECT_TRUE(editor_home::query(index, "SELECT _value FROM _environment WHERE _key = 'builddate'").empty());
    // Its rows so far are kept and the crawl goes on from them.
    expect_rebuilt(home, index, "Zov: starting zovdb update", 4000);
}

}
