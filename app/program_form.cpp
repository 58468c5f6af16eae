#include "app/program_form.h"

program_form program_form_pick(const command_line &line, bool display)
{
    if (line.quit_after >= 0 || line.server || !display)
        return program_form::headless;
    return program_form::shell;
}
