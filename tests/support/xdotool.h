// Real X input for the program tests, through xdotool.
#pragma once

#include "support/net_helpers.h"

#include <string>
#include <vector>

namespace zov_test {

// Runs xdotool with the arguments and waits for it.
inline void xdotool(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    child_process child(argv);
    child.wait(20000);
}

}
