// Relative paths against a folder, until projects supply their own: steps
// split at "/" or "\\", ".." goes up, missing folders made on request.
#include "database/packages/packages_relpath.h"

#include "zov/path.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> steps_of(const char *relative)
{
    std::vector<std::string> steps;
    std::string step;
    for (const char *c = relative; *c; ++c) {
        if (*c == '/' || *c == '\\') {
            steps.push_back(step);
            step.clear();
        } else {
            step += *c;
        }
    }
    steps.push_back(step);
    return steps;
}

} // namespace

extern "C" {

long path_relative_stays_inside(const char *relative)
{
    if (!relative || !*relative || relative[0] == '/' || relative[0] == '\\' || std::strchr(relative, ':'))
        return 0;
    long depth = 0;
    const std::vector<std::string> steps = steps_of(relative);
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] == "..")
            --depth;
        else if (!steps[i].empty() && steps[i] != ".")
            ++depth;
        if (depth < 0)
            return 0;
    }
    // The last step names the file: it must be a name.
    const std::string &last = steps.back();
    return !last.empty() && last != "." && last != "..";
}

}
