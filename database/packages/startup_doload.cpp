/*
 * Walks a start-up folder depth first and hands each file to a loader chosen by its type, while
 * subfolders named "disabled" are passed over. Both entry points share one walk; they differ in
 * whether a file can be left out.
 */
#include "database/packages/startup_doload.h"

#include "app/startup/startup_step.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "zov/linklist.h"
#include "zov/loader.h"
#include "zov/nametab.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <cstring>

namespace {

// Packs four characters into a type code, the first in the highest byte: "fold" gives 0x666f6c64.
constexpr uint32_t tag(const char (&s)[5])
{
    return static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8 | static_cast<unsigned char>(s[3]);
}

void walk(short path, const char *skip)
{
    t_folderstate *folder = path_openfolder(path);
    if (!folder)
        return;
    char name[MAX_PATH_CHARS];
    uint32_t type = 0;
    while (path_foldernextfile(folder, &type, name, 0)) {
        if (type == tag("fold")) {
            short sub = 0;
            // The null for skip confines the exception to the top level: a file of the same name
            // further down still runs.
            if (std::strcmp(name, "disabled") != 0 && path_getpath(path, name, &sub) == 0 && sub)
                walk(sub, nullptr);
            continue;
        }
        if (skip && std::strcmp(name, skip) == 0)
            continue;
        startup_doload_file(name, path, type, true);
    }
    path_closefolder(folder);
}

}

void startup_doload_file(const char *name, short path, uint32_t type, bool timed)
{
    const double start = timed ? startup_step_begin("startup_load_one", name) : 0;
    if (type == tag("JSON") || type == tag("TEXT") || type == tag("zovb")) {
        startupfile(name, path, type);
    } else if (type == tag("iLaX")) {
        t_symbol *classname = nullptr;
        nametab_objectname(name, &classname);
        // A bundle whose name yields no class name is left unloaded.
        if (classname)
            zovcore_external_load(name, path, classname);
    }
    if (timed)
        startup_step_end("startup_load_one", name, start);
}

void startup_doload_skipping(short path, const char *skip)
{
    walk(path, skip);
}

extern "C" {

void startup_doload(short path)
{
    walk(path, nullptr);
}

}
