// Which form the zov program takes: the toolkit's application on a display,
// or headless.
#pragma once

#include "app/command_line.h"

enum class program_form { headless, shell };

// Headless with --quit-after, with --sms (a helper server shows nothing) or
// without a display; otherwise the application.
program_form program_form_pick(const command_line &line, bool display);
