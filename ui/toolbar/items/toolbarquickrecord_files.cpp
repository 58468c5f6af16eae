/*
 * Picks the sample type, file name and folder for a recording; the name is checked against the
 * folder and the last recording but not reserved.
 */
#include "ui/toolbar/items/toolbarquickrecord_files.h"

#include "zov/path.h"
#include "zov/symbol.h"

#include <cstdio>
#include <iterator>

t_symbol *quickrecord_sampletype(t_atom_long format)
{
    static const char *const types[] = {"int16", "int24", "int32", "float32"};
    const bool known = format >= 0 && format < static_cast<t_atom_long>(std::size(types));
    return gensym(types[known ? format : 0]);
}

std::string quickrecord_filename(const t_datetime &when, short folder, const std::string &last)
{
    char stem[64];
    std::snprintf(stem, sizeof stem, "Rec-%02u.%02u.%02u-%02uh%02um%02us", when.year, when.month, when.day, when.hour,
                  when.minute, when.second);
    // Recordings started within one second would share a name: later ones
    // count on.
    std::string name = std::string(stem) + ".wav";
    // With "Rec-….wav" taken, n = 2 tries "-2", then "-3", until one is free. Comparing with last
    // covers a file not yet on disk; without a folder it is the only check.
    for (int n = 2;; ++n) {
        t_fileinfo info{};
        const bool taken = name == last || (folder && path_fileinfo(name.c_str(), folder, &info) == 0);
        if (!taken)
            return name;
        name = std::string(stem) + "-" + std::to_string(n) + ".wav";
    }
}

// Gives 0 as well when there is no user folder to make it in.
short quickrecord_folder()
{
    const short user = path_userzovfolder();
    if (!user)
        return 0;
    short folder = 0;
    return path_createfolder(user, "Recordings", &folder) == 0 ? folder : 0;
}
