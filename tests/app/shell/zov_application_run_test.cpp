// The zov program on a display: the toolkit runs the application, which
// reads its command line argument by argument and quits through the
// application object.
#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/program_run.h"
#include "support/quitting_patcher.h"
#include "support/temp_home.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct shell_run {
    std::string out;
    std::string err;
    std::vector<std::string> errors; // error rows of the log
    int status = -1;
};

class ZovApplicationRun : public ::testing::Test {
protected:
    zov_test::temp_home home;
    zov_test::temp_folder files;
    zov_test::temp_folder logs;

    void SetUp() override
    {
        std::ofstream(files / "quits.zovpat") << zov_test::quitting_patcher("; zov quit", "quits");
        std::ofstream(files / "other.zovpat") << zov_test::quitting_patcher("nothing", "other");
        std::ofstream(files / "loads.zovpat") << zov_test::quitting_patcher("loaded", "loads", true);
        std::ofstream(files / "broken.zovpat") << "{ \"patcher\" : ]";
    }

    shell_run run(const std::vector<std::string> &args)
    {
        zov_test::scoped_env folder("ZOV_LOG_FOLDER", (logs.path() + "/").c_str());
        shell_run r;
        const std::string out = home / "stdout.txt";
        const std::string err = home / "stderr.txt";
        const pid_t pid = zov_test::start_program_on_display(args, files.path(), out, err);
        if (pid <= 0)
            return r;
        r.status = zov_test::finish_program(pid, 60s);
        r.out = zov_test::read_file(out);
        // A debug toolkit reports every X error on standard error: on a display
        // without a window manager its window code asks for atoms none made.
        std::string kept, line;
        std::istringstream lines(zov_test::read_file(err));
        while (std::getline(lines, line))
            if (line.rfind("ERROR: X returned ", 0) != 0)
                kept += line + "\n";
        r.err = kept;
        for (const std::string &name : zov_test::folder_entries(logs.path()))
            for (const zov_test::log_line &line : zov_test::read_log(logs / name))
                if (line.level == "error")
                    r.errors.push_back(line.text);
        return r;
    }

    static bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }
};

TEST_F(ZovApplicationRun, reads_the_command_line_argument_by_argument)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    struct row {
        const char *name;
        std::vector<std::string> args;
        std::vector<std::string> printed; // in order
        std::vector<std::string> not_printed;
        std::vector<std::string> logged;
    };
    const row rows[] = {
        {"--zfd ends the processing", {"quits.zovpat", "--zfd", "other.zovpat"}, {"quits: bang"}, {"other: bang"}, {}},
        // The quit closes the windows front to back, the last opened first,
        // and each closed window frees its patcher.
        {"launcher serials are skipped, --log and its level are the program's own",
         {"-psn_0_1234", "--log", "trace", "other.zovpat", "quits.zovpat"},
         {"quits: bang", "other: bang"},
         {"can't load"},
         {}},
        {"a deep link without sub-path is warned about and ends the processing",
         {"quits.zovpat", "orvzov://domain", "other.zovpat"},
         {"couldn't handle URL \"orvzov://domain\", missing argument", "quits: bang"},
         {"other: bang"},
         {}},
        {"a deep link with a sub-path ends the processing",
         {"quits.zovpat", "\"orvzov://domain/first/second\"", "other.zovpat"},
         {"quits: bang"},
         {"other: bang", "couldn't handle"},
         {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        const shell_run got = run(r.args);
        EXPECT_EQ(got.status, 0);
        // In this order: the patchers are freed as their windows close.
        size_t at = 0;
        for (const std::string &p : r.printed) {
            at = got.out.find(p, at);
            EXPECT_NE(at, std::string::npos) << p << " in\n" << got.out;
            if (at == std::string::npos)
                break;
        }
        for (const std::string &p : r.not_printed)
            EXPECT_FALSE(has(got.out, p)) << p << " in\n" << got.out;
        for (const std::string &l : r.logged)
            EXPECT_NE(std::find(got.errors.begin(), got.errors.end(), l), got.errors.end()) << l;
        // A path that fails goes to the log only: no console row says so
        // (the log's own copy on the terminal starts with its time stamp).
        std::istringstream rows(got.out);
        for (std::string row; std::getline(rows, row);) {
            if (row.rfind("[", 0) != 0) {
                EXPECT_FALSE(has(row, "unable to open")) << row;
            }
        }
    }
}

// The same contract as headless: a bad option prints the usage and ends
// with 2 before anything loads; a file that does not load is reported after
// the rows of its own failure and makes the status 1; with none loaded the
// program ends by itself.
TEST_F(ZovApplicationRun, keeps_the_programs_command_line_contract)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    const std::string usage = "usage: zov [--quit-after MS] [--log [LEVEL]] [--nocef] FILE...\n";
    struct row {
        const char *name;
        std::vector<std::string> args;
        int status;
        std::string err;
        std::vector<std::string> printed; // in order
        std::vector<std::string> logged;
    };
    const row rows[] = {
        {"an unknown option", {"--bogus", "quits.zovpat"}, 2, "zov: unknown option --bogus\n" + usage, {}, {}},
        {"-- alone", {"--", "quits.zovpat"}, 2, "zov: unknown option --\n" + usage, {}, {}},
        {"a bad log level is a file and an option after it is still refused",
         {"--log", "quits.zovpat", "--no"},
         2,
         "zov: unknown option --no\n" + usage,
         {},
         {}},
        {"a missing file", {"nothere.zovpat"}, 1, "", {"zov: can't load nothere.zovpat"}, {"Zov: unable to open nothere.zovpat"}},
        {"a file that does not parse",
         {"broken.zovpat"},
         1,
         "",
         {"error parsing patcher file broken.zovpat", "zov: can't load broken.zovpat"},
         {}},
        {"one of two files loads", {"nothere.zovpat", "quits.zovpat"}, 1, "", {"zov: can't load nothere.zovpat", "quits: bang"}, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        const shell_run got = run(r.args);
        EXPECT_EQ(got.status, r.status);
        EXPECT_EQ(got.err, r.err);
        if (r.status == 2) {
            EXPECT_FALSE(has(got.out, "quits: bang")) << got.out;
        }
        size_t at = 0;
        for (const std::string &p : r.printed) {
            at = got.out.find(p, at);
            EXPECT_NE(at, std::string::npos) << p << " in\n" << got.out;
            if (at == std::string::npos)
                break;
        }
        for (const std::string &l : r.logged)
            EXPECT_NE(std::find(got.errors.begin(), got.errors.end(), l), got.errors.end()) << l;
    }
}

// A project file opens its project, which opens its top-level patcher: the
// project is what the file loaded, so the program keeps running with it. A
// project outside its own folder is refused and nothing is left to run.
TEST_F(ZovApplicationRun, a_project_file_opens_the_project_and_the_program_runs_on)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    const std::string project = R"({"name": "Song", "version": 1, "contents": {"patchers": {
        "main.zovpat": {"kind": "patcher", "local": 1, "toplevel": 1}}}})";
    for (const char *folder : {"Song", "Backup"}) {
        zov_test::write_file(files / (std::string(folder) + "/Song.zovproj"), project);
        zov_test::write_file(files / (std::string(folder) + "/patchers/main.zovpat"),
                             zov_test::quitting_patcher("loaded", "song", true));
    }

    const std::string out = home / "stdout.txt";
    const pid_t pid = zov_test::start_program_on_display({"Song/Song.zovproj"}, files.path(), out);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(zov_test::wait_until([&] { return has(zov_test::read_file(out), "song: loaded"); }, 60000, 10))
        << zov_test::read_file(out);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended with its project open";
    kill(pid, SIGTERM);
    EXPECT_EQ(zov_test::finish_program(pid, 60s), 0);
    EXPECT_FALSE(has(zov_test::read_file(out), "can't load")) << zov_test::read_file(out);

    const shell_run refused = run({"Backup/Song.zovproj"});
    EXPECT_EQ(refused.status, 1);
    size_t at = 0;
    for (const char *p :
         {"project 'Song.zovproj' is probably not in its project folder (which should have the same name)",
          "to avoid unwanted side effects, project 'Song.zovproj' will not be loaded.",
          "zov: can't load Backup/Song.zovproj"}) {
        at = refused.out.find(p, at);
        EXPECT_NE(at, std::string::npos) << p << " in\n" << refused.out;
        if (at == std::string::npos)
            break;
    }
    EXPECT_FALSE(has(refused.out, "song: loaded")) << refused.out;
}

TEST_F(ZovApplicationRun, quit_signals_end_it_cleanly)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    struct row {
        const char *name;
        int sig;
    };
    const row rows[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        const std::string out = home / "stdout.txt";
        const pid_t pid = zov_test::start_program_on_display({"loads.zovpat"}, files.path(), out);
        ASSERT_GT(pid, 0);
        // Sent once the patcher is loaded, however slowly the machine starts
        // the program.
        EXPECT_TRUE(zov_test::wait_until([&] { return has(zov_test::read_file(out), "loads: loaded"); }, 60000, 10));
        kill(pid, r.sig);
        EXPECT_EQ(zov_test::finish_program(pid, 60s), 0);
        // The quit went through the application object: the patcher was freed.
        EXPECT_TRUE(has(zov_test::read_file(out), "loads: bang"));
    }
}

} // namespace
