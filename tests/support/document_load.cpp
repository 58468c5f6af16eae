/*
 * Takes one document through a whole load, serve and free cycle on the kernel, gathering the
 * console texts along the way so that posted can search them.
 */
#include "support/document_load.h"

#include "objects/control/common/internals.h"
#include "patcher/record/jpatcher.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/sched_driver.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"

#include <algorithm>

namespace zov_test {

document_load load_document(const std::string &name, const std::string &bytes)
{
    kernel_init();
    zov_patcher_init();
    zov_patcher_internals_init();
    zov_internals_init();
    temp_folder folder;
    write_file(folder / name, bytes);
    short path = 0;
    char leaf[MAX_PATH_CHARS];
    document_load out;
    // Failure here gives the default result, with loaded false and no console text, before any
    // driver or capture exists.
    if (path_frompathname(folder.path().c_str(), &path, leaf) != 0)
        return out;
    sched_driver driver;
    console_capture console;
    void *loaded = fileload(name.c_str(), path);
    out.loaded = loaded != nullptr;
    driver.advance(100);
    if (loaded)
        object_free(loaded);
    // A second run serves what is still due after the free, and the texts are read after it so
    // that late messages count too.
    driver.advance(200);
    out.console = console.texts();
    return out;
}

bool posted(const document_load &load, const std::string &part)
{
    return std::any_of(load.console.begin(), load.console.end(),
                       [&part](const std::string &t) { return t.find(part) != std::string::npos; });
}

}
