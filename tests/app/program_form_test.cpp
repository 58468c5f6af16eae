// The zov program's form: the application only on a display and only when
// nothing asks for a headless run.
#include "app/program_form.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramForm, picks_headless_unless_a_display_serves_an_ordinary_run)
{
    struct row {
        const char *name;
        double quit_after;
        bool server;
        bool display;
        program_form form;
    };
    const row rows[] = {
        {"display, plain run", -1, false, true, program_form::shell},
        {"no display", -1, false, false, program_form::headless},
        {"quit-after 0 on a display", 0, false, true, program_form::headless},
        {"quit-after 500 on a display", 500, false, true, program_form::headless},
        {"helper server on a display", -1, true, true, program_form::headless},
        {"helper server without display", -1, true, false, program_form::headless},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        command_line line;
        line.quit_after = r.quit_after;
        line.server = r.server;
        EXPECT_EQ(program_form_pick(line, r.display), r.form);
    }
}

} // namespace
