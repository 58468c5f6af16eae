// The program's command line: zov [--quit-after MS] [--log [LEVEL]] [--sms] FILE...
#pragma once

#include <string>
#include <vector>

struct command_line {
    double quit_after = -1; // milliseconds; negative: run until a quit signal
    bool server = false;    // --sms
    std::vector<std::string> files;
    std::string error; // empty when the line is usable
};

// argv[0] is the program. "--log" takes the next word only when it names a
// level; any other word not starting with "--" is a file.
command_line command_line_parse(int argc, char **argv);
