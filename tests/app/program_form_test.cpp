// The zov program's form: the application only on a display and only when
// nothing asks for a headless run.
#include "app/program_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts calls to either display callback. The loop zeroes it before each pick, so a row can tell
// whether the display was asked at all.
int s_probes = 0;

bool with_display()
{
    ++s_probes;
    return true;
}

bool without_display()
{
    ++s_probes;
    return false;
}

TEST(ProgramForm, picks_headless_unless_a_display_serves_an_ordinary_run)
{
    struct row {
        std::vector<std::string> args;
        bool (*display)();
        program_form form;
        // False where a headless word already decides the form, so the display must not be asked.
        bool probes;
    };
    const row rows[] = {
        {{"a.zovpat"}, with_display, program_form::shell, true},
        {{}, with_display, program_form::shell, true},
        {{"--log", "trace", "--foo"}, with_display, program_form::shell, true},
        {{"a.zovpat"}, without_display, program_form::headless, true},
        {{"--quit-after", "0", "a.zovpat"}, with_display, program_form::headless, false},
        {{"a.zovpat", "--quit-after", "soon"}, with_display, program_form::headless, false},
        {{"--sms"}, with_display, program_form::headless, false},
        {{"a.zovpat", "--sms"}, without_display, program_form::headless, false},
        // Only the whole word counts.
        {{"--quit-after=5"}, with_display, program_form::shell, true},
    };
    for (const row &r : rows) {
        std::string name;
        for (const std::string &a : r.args)
            name += a + " ";
        SCOPED_TRACE(name);
        // The program's own name comes first, as in main, and is no argument to look at.
        std::vector<std::string> words{"zov"};
        words.insert(words.end(), r.args.begin(), r.args.end());
        // These pointers lead into the strings of words, so words must neither grow nor go away
        // before the pick. No null entry ends the list; the count passed along is its only limit.
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(w.data());
        s_probes = 0;
        EXPECT_EQ(program_form_pick(static_cast<int>(argv.size()), argv.data(), r.display), r.form);
        // Any number of probes above zero passes: the row fixes whether the display is asked, not
        // how often.
        EXPECT_EQ(s_probes > 0, r.probes);
    }
}

} // namespace
