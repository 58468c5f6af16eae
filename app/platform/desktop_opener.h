// Opens links and files with the desktop's opener: the program named by
// ZOV_DESKTOP_OPENER, else xdg-open. The link is one argument, never
// read by a shell; the opener is not waited for.
#pragma once

#include <string>

/** Starts the opener on the link; false when it cannot be started. */
bool desktop_open(const std::string &link);
/** Starts the opener on the link: 0, or the error number of the start. */
int desktop_open_error(const std::string &link);
/** Starts the program (a bare name searched on PATH, or a path) on the link, the same way. */
int program_open_error(const std::string &program, const std::string &link);
