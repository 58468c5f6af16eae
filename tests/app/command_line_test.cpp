// The zov program's command line, read the same way headless and on a
// display: the files, the words the program keeps for itself and the
// errors that end it with the usage.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the words by value because argv holds pointers into these very strings, which must stay
// alive and unmoved until command_line_parse returns.
command_line parse(std::vector<std::string> words)
{
    // The program name goes in before any pointer is taken: an insert shifts or reallocates the
    // strings and would leave earlier pointers dangling.
    words.insert(words.begin(), "zov");
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    return command_line_parse(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, reads_files_options_and_the_words_it_keeps)
{
    struct row {
        const char *name;
        std::vector<std::string> words;
        std::vector<std::string> files;
        std::vector<int> own; // argv indices, the program being 0
        // Rows without --quit-after expect -1, which keeps "not given" apart from a real delay.
        double quit_after;
        bool server;
        bool nocef = false;
    };
    // Indices count from the program name. In the second row argv is zov, --quit-after, 250,
    // a.zovpat, so own is {1, 2} and the file sits at 3. Options marked as the application's leave
    // own empty and set a flag instead.
    const row rows[] = {
        {"files in order", {"a.zovpat", "b.zovpat"}, {"a.zovpat", "b.zovpat"}, {}, -1, false},
        {"--quit-after and its value", {"--quit-after", "250", "a.zovpat"}, {"a.zovpat"}, {1, 2}, 250, false},
        {"--log with a level", {"--log", "trace", "a.zovpat"}, {"a.zovpat"}, {1, 2}, -1, false},
        {"--log before a file keeps the file", {"--log", "a.zovpat"}, {"a.zovpat"}, {1}, -1, false},
        {"--sms is the application's", {"--sms", "a.zovpat"}, {"a.zovpat"}, {}, -1, true},
        {"--nocef is the application's", {"--nocef", "a.zovpat"}, {"a.zovpat"}, {}, -1, false, true},
        {"a launcher serial is skipped", {"-psn_0_1234", "a.zovpat"}, {"a.zovpat"}, {}, -1, false},
        {"--zfd ends the reading", {"a.zovpat", "--zfd", "b.zovpat", "--bogus"}, {"a.zovpat"}, {}, -1, false},
        {"a deep link ends the reading", {"orvzov://domain/x", "b.zovpat"}, {}, {}, -1, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        const command_line line = parse(r.words);
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.files, r.files);
        EXPECT_EQ(line.own, r.own);
        EXPECT_EQ(line.quit_after, r.quit_after);
        EXPECT_EQ(line.server, r.server);
        EXPECT_EQ(line.nocef, r.nocef);
    }
}

TEST(CommandLine, a_bad_option_is_an_error)
{
    struct row {
        std::vector<std::string> words;
        const char *error;
    };
    // A missing value, a word that is no number and a negative number share one message. The first
    // case puts --quit-after last, so there is no following word to read.
    const row rows[] = {
        {{"--bogus", "a.zovpat"}, "unknown option --bogus"},
        {{"--"}, "unknown option --"},
        {{"a.zovpat", "--quit-after"}, "--quit-after needs a number of milliseconds"},
        {{"--quit-after", "soon"}, "--quit-after needs a number of milliseconds"},
        {{"--quit-after", "-5"}, "--quit-after needs a number of milliseconds"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.error);
        EXPECT_EQ(parse(r.words).error, r.error);
    }
}

}
