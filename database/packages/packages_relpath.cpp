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

short path_fromrelativepath(short folder, const char *relative, char *filename, short *outfolder, short create)
{
    if (filename)
        filename[0] = 0;
    if (outfolder)
        *outfolder = 0;
    if (!folder || !relative)
        return -1;
    const std::vector<std::string> steps = steps_of(relative);
    short at = folder;
    // Every step but the last names a folder; the last is the file name
    // (empty when the path ends in a separator).
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        const std::string &step = steps[i];
        if (step.empty() || step == ".")
            continue;
        short next = 0;
        if (step == "..") {
            char leaf[MAX_PATH_CHARS];
            if (path_getname(at, leaf, &next) != 0 || !next)
                return -1;
        } else if (path_getpath(at, step.c_str(), &next) != 0 || !next) {
            if (!create || path_createfolder(at, step.c_str(), &next) != 0 || !next)
                return -1;
        }
        at = next;
    }
    if (steps.back().size() >= MAX_FILENAME_CHARS)
        return -1;
    if (filename)
        std::strcpy(filename, steps.back().c_str());
    if (outfolder)
        *outfolder = at;
    return 0;
}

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
