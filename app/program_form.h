// Which form the zov program takes: the toolkit's application on a display,
// or headless.
#pragma once

enum class program_form { headless, shell };

// Headless with --quit-after, with --sms (Linux has no accessory state for
// a helper server) or without a display (asked only when it matters);
// otherwise the application.
program_form program_form_pick(int argc, char **argv, bool (*display)());
