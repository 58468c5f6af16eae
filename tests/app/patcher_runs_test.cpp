// Patchers run headless by the zov program: each fixture NAME.zovpat (or an
// old-format NAME.pat) in tests/fixtures/patchers, and each folder fixture
// NAME/main.zovpat, is run with --quit-after 0 and its standard output,
// followed by the line "exit N" for its exit status, must equal
// NAME.expected (NAME/main.expected).
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/program_run.h"
#include "support/temp_home.h"

#include "zov/binbuf.h"
#include "zov/object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <deque>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Also the working folder of the programs started here, so a fixture can be named on the command
// line by its bare file name.
std::string fixtures()
{
    return (zov_test::fixtures_root() / "patchers").string();
}

class PatcherRuns : public ::testing::Test {
protected:
    // The program makes its temporary and preference folders below HOME.
    zov_test::temp_home home;

    // Standard output and "exit N", run in the fixtures folder.
    std::string run(const std::vector<std::string> &args) const
    {
        // One output file serves each run() of a test, so the text is read back before the next
        // call starts another program.
        const std::string out = home / "stdout.txt";
        pid_t pid = zov_test::start_program(args, fixtures(), out);
        // No process means no status to wait for. The text returned has no "exit" line, so it
        // can't match an expected output.
        if (pid <= 0)
            return "not started";
        int status = zov_test::finish_program(pid, 60s);
        // The exit line is joined straight onto the output. Output "a: 1\n" with status 0 gives
        // "a: 1\nexit 0\n", and a program that prints nothing gives just "exit 0\n".
        return zov_test::read_file(out) + "exit " + std::to_string(status) + "\n";
    }

    // run() for each argument list, a few programs at a time, each with a
    // HOME of its own: one after another, the fixtures' program starts
    // outlast the test's time limit on a slow (sanitized, busy) build.
    std::vector<std::string> run_all(const std::vector<std::vector<std::string>> &arg_lists) const
    {
        constexpr size_t k_at_once = 4;
        // Results keep the order of the argument lists, whatever order the programs end in. A slot
        // keeps this text if its program doesn't start, so one failed start shows up in its own
        // row and the rest still run.
        std::vector<std::string> results(arg_lists.size(), "not started");
        std::deque<std::pair<size_t, pid_t>> running;
        // Waits for the program started first, even if a later one has already ended. The index
        // stored beside the pid finds both the result slot and the run folder. Must not be called
        // with the queue empty, since front() needs an element.
        const auto finish_oldest = [&] {
            const auto [i, pid] = running.front();
            running.pop_front();
            const std::string folder = home / ("run-" + std::to_string(i));
            const int status = zov_test::finish_program(pid, 60s);
            results[i] = zov_test::read_file(folder + "/stdout.txt") + "exit " + std::to_string(status) + "\n";
        };
        for (size_t i = 0; i < arg_lists.size(); ++i) {
            const std::string folder = home / ("run-" + std::to_string(i));
            // Creates the run folder along with "shared" inside it, before the program needs the
            // folder for its stdout.txt. The "missing" folder named in XDG_DATA_DIRS is not
            // created here, so the search path holds one absent and one empty folder.
            std::filesystem::create_directories(folder + "/shared");
            const std::vector<std::string> env = {"HOME=" + folder, "XDG_DATA_HOME=" + folder + "/.local/share",
                                                  "XDG_DOCUMENTS_DIR=" + folder + "/Documents",
                                                  "XDG_DATA_DIRS=" + folder + "/missing:" + folder + "/shared"};
            const pid_t pid = zov_test::start_program_with_env(arg_lists[i], fixtures(), folder + "/stdout.txt", env);
            if (pid > 0)
                running.emplace_back(i, pid);
            // Checked after each start, so no more than four programs run together. With six
            // lists, 0 to 3 start, 0 is waited for, 4 starts, 1 is waited for, 5 starts, 2 is
            // waited for, and the loop below collects 3 to 5.
            if (running.size() == k_at_once)
                finish_oldest();
        }
        // Collects what is still running when the lists run out. Without it the last results would
        // stay "not started" and their processes would not be waited for.
        while (!running.empty())
            finish_oldest();
        return results;
    }

    // Two boxes bound to one shared record hear it in the registry's client
    // order, which the objects' addresses decide: in these fixtures, two
    // adjacent rows of different printers with the same value compare in
    // either order.
    static std::string unordered_pairs(const std::string &text)
    {
        std::vector<std::string> rows = lines(text);
        // The value is the text from the first ": " on, separator included, so "left: 5" gives ":
        // 5". A row without a separator, such as "exit 0", gives an empty string and is never
        // swapped.
        auto value = [](const std::string &row) {
            const size_t colon = row.find(": ");
            return colon == std::string::npos ? std::string() : row.substr(colon);
        };
        // Puts two neighbours with equal values into alphabetical order: "b: 5", "a: 5" becomes
        // "a: 5", "b: 5", while "b: 5", "a: 6" stays as it is. Both the output and the expected
        // text go through this, so either order of a pair compares equal. The bound is written i +
        // 1 < size() so that an empty list doesn't wrap below zero.
        for (size_t i = 0; i + 1 < rows.size(); ++i)
            if (!value(rows[i]).empty() && value(rows[i]) == value(rows[i + 1]) && rows[i] > rows[i + 1]) {
                std::swap(rows[i], rows[i + 1]);
                // Steps past the swapped pair, so a row is moved by one place at most and the
                // function stays a comparison of pairs, not a sort of longer runs.
                ++i;
            }
        std::string out;
        for (const std::string &row : rows)
            out += row + "\n";
        return out;
    }

    // Splits at newlines and drops them. A newline at the end adds no empty row, so the last row
    // of a run() result is its "exit N" line.
    static std::vector<std::string> lines(const std::string &text)
    {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
};

TEST_F(PatcherRuns, each_fixture_prints_what_it_expects)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(fixtures()))
        if (entry.path().extension() == ".zovpat" || entry.path().extension() == ".pat")
            names.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no set order. Sorting makes the order of starts and of
    // failure reports the same on each machine.
    std::sort(names.begin(), names.end());
    // With no fixtures found the loops below would check nothing and the test would pass, so an
    // empty list is a failure.
    ASSERT_FALSE(names.empty());
    std::vector<std::vector<std::string>> runs;
    for (const std::string &name : names)
        runs.push_back({"--quit-after", "0", name});
    const std::vector<std::string> got = run_all(runs);
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // Only the last extension is replaced, so compute.zovpat is compared with
        // compute.expected. A .zovpat and a .pat of the same stem would share one expected file.
        const std::string expected = fixtures() + "/" + std::filesystem::path(names[i]).stem().string() + ".expected";
        // A fixture without its expected file ends the test here, which tells a forgotten file
        // apart from a wrong output.
        ASSERT_TRUE(zov_test::file_exists(expected));
        EXPECT_EQ(got[i], zov_test::read_file(expected));
    }
}

// A folder fixture NAME/main.zovpat uses the abstractions beside it; its
// output is NAME/main.expected.
TEST_F(PatcherRuns, each_folder_fixture_runs_its_main_file_with_the_abstractions_beside_it)
{
    std::vector<std::string> names;
    // A folder without a main.zovpat is passed over, so folders that hold other material can sit
    // among the fixtures.
    for (const auto &entry : std::filesystem::directory_iterator(fixtures()))
        if (entry.is_directory() && std::filesystem::exists(entry.path() / "main.zovpat"))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_FALSE(names.empty());
    std::vector<std::vector<std::string>> runs;
    for (const std::string &name : names)
        runs.push_back({"--quit-after", "0", name + "/main.zovpat"});
    const std::vector<std::string> outputs = run_all(runs);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string &name = names[i];
        SCOPED_TRACE(name);
        const std::string expected = fixtures() + "/" + name + "/main.expected";
        ASSERT_TRUE(zov_test::file_exists(expected));
        const std::string &got = outputs[i];
        // Only this fixture is compared with its pairs put in order; for the others the order of
        // rows is part of what is tested.
        if (name == "param_abstraction")
            EXPECT_EQ(unordered_pairs(got), unordered_pairs(zov_test::read_file(expected)));
        else
            EXPECT_EQ(got, zov_test::read_file(expected));
    }
}

TEST_F(PatcherRuns, an_old_binary_patcher_runs_like_its_text)
{
    // The binbuf calls run in the test's own process, which needs the kernel set up first; the
    // other tests here leave that to the program they start.
    zov_test::kernel_init();
    t_binbuf *b = binbuf_new();
    // Reads the old-format text fixture and writes the same contents back in binary form, the last
    // argument choosing the form. The binary is made afresh in the temporary home, so no binary
    // fixture has to be kept in step with the text one.
    ASSERT_EQ(binbuf_read(b, "oldformat.pat", zov_test::folder_id(fixtures()), 0), 0);
    ASSERT_EQ(binbuf_write(b, "oldbinary.pat", zov_test::folder_id(home.path()), 1), 0);
    object_free(b);
    // The program runs in the fixtures folder, so the file in the temporary home is named by its
    // path.
    const std::string binary = home / "oldbinary.pat";
    EXPECT_EQ(run({"--quit-after", "0", binary}), zov_test::read_file(fixtures() + "/oldformat.expected"));
}

TEST_F(PatcherRuns, several_files_load_in_order_and_are_freed_in_that_order)
{
    struct row {
        const char *name;
        std::vector<std::string> files;
        std::vector<std::string> expected;
    };
    // A file that fails to load costs the run its zero status but does not stop the files after
    // it. In the second row the load-time output of compute.zovpat comes before any free message,
    // and the frees then follow the order of the command line.
    const row rows[] = {
        {"a file giving no patcher leaves the rest running",
         {"nothere.zovpat", "broken.zovpat", "bangs.zovpat"},
         {"zov: can't load nothere.zovpat", "error parsing patcher file broken.zovpat",
          "value expected for key 'patcher': line=1, char=16, text='...{ \"patcher\" : ]'",
          "zov: can't load broken.zovpat", "innerfree: bang", "free: bang", "close: bang", "exit 1"}},
        {"loads first, frees at the end in load order",
         {"bangs.zovpat", "compute.zovpat"},
         {"product: 42", "middle: bang", "expr: 21", "innerfree: bang", "free: bang", "close: bang", "freed: bang",
          "closed: bang", "exit 0"}},
        {"a file named twice is loaded twice",
         {"bangs.zovpat", "bangs.zovpat"},
         {"innerfree: bang", "free: bang", "close: bang", "innerfree: bang", "free: bang", "close: bang", "exit 0"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> args = {"--quit-after", "0"};
        args.insert(args.end(), r.files.begin(), r.files.end());
        // The rows are compared as a whole list, so an extra, missing or misplaced row fails as
        // well as a wrong one.
        EXPECT_EQ(lines(run(args)), r.expected);
    }
}

TEST_F(PatcherRuns, a_project_file_opens_its_project_and_runs_its_top_level_patchers)
{
    const std::string project = R"({"name": "Song", "version": 1, "contents": {"patchers": {
        "main.zovpat": {"kind": "patcher", "local": 1, "toplevel": 1}}}})";
    const std::filesystem::path hello = zov_test::fixtures_root() / "../../examples/hello.zovpat";
    // Both folders get the same project file and patcher, so the folder's name is the one thing
    // that can make their outcomes differ.
    for (const char *folder : {"Song", "Backup"}) {
        const std::filesystem::path root = std::filesystem::path(home.path()) / folder;
        std::filesystem::create_directories(root / "patchers");
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the program is started.
        std::ofstream(root / "Song.zovproj") << project;
        std::filesystem::copy_file(hello, root / "patchers/main.zovpat");
    }
    struct row {
        const char *folder;
        std::vector<std::string> expected;
    };
    // The refusal repeats the path as it was given on the command line, so the expected text is
    // built from the temporary home at run time.
    const std::string backup = (std::filesystem::path(home.path()) / "Backup/Song.zovproj").string();
    const row rows[] = {
        {"Song", {"hello: 1", "world: bang", "exit 0"}},
        // Outside a folder of its own name a project is refused, and so is the file.
        {"Backup",
         {"project 'Song.zovproj' is probably not in its project folder (which should have the same name)",
          "to avoid unwanted side effects, project 'Song.zovproj' will not be loaded.", "zov: can't load " + backup,
          "exit 1"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.folder);
        const std::string file = (std::filesystem::path(home.path()) / r.folder / "Song.zovproj").string();
        EXPECT_EQ(lines(run({"--quit-after", "1000", file})), r.expected);
    }
}

TEST_F(PatcherRuns, a_word_after_log_is_a_level_or_a_file)
{
    struct row {
        std::vector<std::string> args;
        const char *status;
    };
    // A word that is no level, as in the first row, is loaded as a file. The option may also
    // follow the file, as in the third. The last row exits with 1 for the missing file, yet
    // compute.zovpat still loads and prints its rows.
    const row rows[] = {
        {{"--log", "compute.zovpat"}, "exit 0"},
        {{"--log", "off", "compute.zovpat"}, "exit 0"},
        {{"compute.zovpat", "--log", "error"}, "exit 0"},
        {{"--log", "warn", "nothere.zovpat", "compute.zovpat"}, "exit 1"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.args));
        std::vector<std::string> args = {"--quit-after", "0"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        std::vector<std::string> out = lines(run(args));
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), r.status);
        // The log's terminal copy may come among the rows; the rows stay whole lines.
        for (const char *row_text : {"product: 42", "expr: 21", "closed: bang"})
            EXPECT_NE(std::find(out.begin(), out.end(), row_text), out.end()) << row_text;
    }
}

TEST_F(PatcherRuns, bad_usage_ends_with_status_2_and_loads_nothing)
{
    // A count that is no number, an option that doesn't exist, and an option whose value is
    // missing. Each names compute.zovpat, whose output would show if it were loaded.
    const std::vector<std::vector<std::string>> rows = {
        {"--quit-after", "soon", "compute.zovpat"},
        {"--no-such-option", "compute.zovpat"},
        {"compute.zovpat", "--quit-after"},
    };
    for (const auto &args : rows) {
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(run(args), "exit 2\n");
    }
}

} // namespace
