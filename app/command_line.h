// The program's command line: zov [--quit-after MS] [--log [LEVEL]] [--sms] [--nocef] FILE...
// One reading for both forms, headless and on a display.
#pragma once

#include <string>
#include <vector>

struct command_line {
    double quit_after = -1; // milliseconds; negative: run until a quit signal
    bool server = false;    // --sms
    bool nocef = false;     // --nocef: no web views (the web engine reads it itself)
    std::vector<std::string> files;
    // Indices into argv of the words the program takes for itself
    // (--quit-after and --log with their values): the application on a
    // display is handed the others.
    std::vector<int> own;
    std::string error; // empty when the line is usable
};

// argv[0] is the program. "--log" takes the next word only when it names a
// level; "--zfd" and a deep link ("orvzov://...") end the reading, the
// words after them being the application's; "-psn_N_N" (a launcher's
// serial) is skipped; any other word not starting with "--" is a file.
command_line command_line_parse(int argc, char **argv);

// Prints the error and the usage on standard error.
void command_line_usage(const std::string &error);
