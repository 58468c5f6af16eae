/*
 * Opens files according to their four-character type: collectives through xpcoll_open, externals
 * by class name, documents through the file loader, and projects and lessons through weakly linked
 * toolkit functions. menuload takes its file from the Open dialog, the dropload calls share
 * open_dropped, and menuload_doload works from a type its caller already knows. The file's type
 * comes from fileinfo, which also recognises bundles. While dropload or dropload_document runs, a
 * counter is raised that loader_in_dropload reports to code called during the load.
 */
#include "app/interface/open_files.h"

#include "app/dialogs/file_dialogs.h"
#include "app/object/zov_hooks.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/path/files/fileformat.h"
#include "zov/dispatch.h"
#include "zov/external.h"
#include "zov/fileformat.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/xpcoll.h"

#include "patcher/documents/loader_globals.h"
#include "patcher/documents/opened.h"
#include "projects/lessons/lesson.h"
#include "projects/project/project.h"

// Projects and lessons are the toolkit library's: absent in headless programs.
#pragma weak project_load
#pragma weak project_openwindow
#pragma weak lesson_open

#include <cstring>
#include <initializer_list>

namespace {

void open_lesson(const char *name, short path)
{
    // A weak function that isn't linked has a null address, so without the toolkit this does
    // nothing.
    if (lesson_open)
        lesson_open(name, path, 1);
}

// The project opened or brought to the front, else null.
t_object *open_project(const char *name, short path)
{
    t_project *x = project_load ? project_load(name, path) : nullptr;
    if (x && project_openwindow)
        project_openwindow(x);
    return reinterpret_cast<t_object *>(x);
}

}

namespace {

// Packs four characters into a number, the first in the highest byte: "JSON" gives 0x4A534F4E. The
// array size of 5 counts the terminator, so a literal of another length doesn't compile. The casts
// through unsigned char keep a character above 127 from spreading its sign bit over the other
// bytes.
constexpr uint32_t tag(const char (&s)[5])
{
    return static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8 | static_cast<unsigned char>(s[3]);
}

// A depth rather than a flag: when one dropped file leads to another drop, the end of the inner
// one must not clear the state of the outer one.
long s_loader_in_dropload = 0;

bool is_collective(uint32_t type)
{
    return type == tag("zovc") || type == tag("zv@c");
}

bool is_document(uint32_t type)
{
    for (uint32_t t : {tag("JSON"), tag("TEXT"), tag("zdev"), tag("zSnp"), tag("zovb")})
        if (type == t)
            return true;
    return false;
}

bool in_list(uint32_t type, long flags)
{
    uint32_t types[TYPELIST_MAXTYPES];
    short n = 0;
    typelist_make(types, flags, &n);
    for (short i = 0; i < n; ++i)
        if (types[i] == type)
            return true;
    return false;
}

// The mask selects the types that the lookup accepts; false means that the lookup failed. After
// true, the type can still be 0, when neither the lookup nor the suffix gave one.
bool fileinfo(const char *name, short path, long mask, t_fileinfo *info)
{
    uint32_t types[TYPELIST_MAXTYPES];
    short n = 0;
    typelist_make(types, mask, &n);
    if (path_extendedfileinfo(name, path, info, types, n, 1) != 0)
        return false;
    // A bundle is a folder whose type comes from its suffix.
    char suffix[MAX_PATH_CHARS];
    uint32_t type = 0;
    if (!info->type && fileformat_ispkg(name, path, suffix, &type))
        info->type = type;
    return true;
}

void open_collective(const char *name, short path, uint32_t type, bool placeholders)
{
    // The array size and the count of 10 passed to xpcoll_open belong together and must change
    // together.
    t_atom args[10];
    if (placeholders)
        crosshatch(args);
    xpcoll_open(name, path, type, 1, placeholders ? 10 : 0, placeholders ? args : nullptr);
}

}

extern "C" {

void menuload(void)
{
    uint32_t types[TYPELIST_MAXTYPES];
    short n = 0;
    typelist_make(types, 77, &n);
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    uint32_t type = 0;
    dialog_setkey(tag("mopn"));
    // A non-zero answer means that no file was chosen, and the call ends without loading or
    // recording anything.
    if (open_dialog(name, &path, &type, types, n))
        return;
    t_fileinfo info = {};
    if (!fileinfo(name, path, 77, &info))
        return;
    if (type == tag("zLsn")) {
        open_lesson(name, path);
    } else if (type == tag("zPrj")) {
        open_project(name, path);
    } else if (is_collective(type)) {
        open_collective(name, path, type, false);
    } else if (auto *loaded = static_cast<t_object *>(fileload_type(name, path, info.type))) {
        object_method(loaded, gensym("vis"));
    }
    recent_add(name, path, info.type);
}

}

namespace {

// What a dropped file gave: whether the dispatch handled it, and whether
// it opened (a document, a project, or the file in a text window).
struct drop_result {
    long handled = 0;
    bool shown = false;
    t_object *opened = nullptr;
};

// The order of the tests decides: collectives, then externals, documents, projects and the rest. A
// null name or a failed lookup returns the empty result, with handled 0 and nothing opened.
drop_result open_dropped(const char *name, short path)
{
    drop_result r;
    t_fileinfo info = {};
    if (!name || !fileinfo(name, path, 79, &info))
        return r;
    const uint32_t type = info.type;
    if (is_collective(type)) {
        // The default path is set before the collective opens, so that whatever runs during the
        // open already finds it in place.
        path_setdefault(path, 0);
        open_collective(name, path, type, true);
        recent_add(name, path, type);
        r.handled = 1;
        return r;
    }
    if (in_list(type, 2)) {
        char classname[MAX_PATH_CHARS];
        std::strncpy(classname, name, sizeof classname - 1);
        // strncpy leaves no terminator when the name fills the buffer, so the last byte is set by
        // hand. The class name is what remains once the suffix is stripped.
        classname[sizeof classname - 1] = 0;
        fileformat_stripsuffix(classname, &type, 1);
        zovcore_external_load(name, path, gensym(classname));
        r.handled = 1;
        return r;
    }
    if (is_document(type)) {
        // A text file gives no object: the loader shows it in a text window.
        const long texts = loader_textopens();
        r.opened = static_cast<t_object *>(fileload_unique(name, path, type, 1));
        // With no object returned, a changed counter is the sign that a text window appeared: if
        // it was 3 before the load and is 4 after, shown becomes true while opened stays null.
        r.shown = r.opened || loader_textopens() != texts;
        if (r.opened) {
            object_method(r.opened, gensym("vis"));
            recent_add(name, path, type);
        } else {
            opened_load(name, path, type);
        }
        r.handled = 1;
        return r;
    }
    if (type == tag("zPrj")) {
        r.opened = open_project(name, path);
        r.shown = r.opened != nullptr;
        recent_add(name, path, type);
        r.handled = 1;
        return r;
    }
    if (type == tag("zLsn"))
        open_lesson(name, path);
    opened_load(name, path, type);
    return r;
}

}

extern "C" {

// Reports whether the dispatch handled the file, and leaves the drop counter alone.
long dropload_do(const char *name, short path)
{
    return open_dropped(name, path).handled;
}

void dropload(const char *name, short path)
{
    dropload_document(name, path, nullptr);
}

// Returns shown, not handled: a dropped collective gives 0 here but 1 from dropload_do.
long dropload_document(const char *name, short path, t_object **opened)
{
    ++s_loader_in_dropload;
    const drop_result r = open_dropped(name, path);
    --s_loader_in_dropload;
    // Written on failure too, so the caller finds null there and not an old value.
    if (opened)
        *opened = r.opened;
    return r.shown ? 1 : 0;
}

long loader_in_dropload(void)
{
    return s_loader_in_dropload > 0 ? 1 : 0;
}

void dropload_markready(void)
{
}

// Null isn't a sign of failure for lessons, projects and collectives, which are opened here
// without giving the caller an object. For other types the loaded object is returned, and a
// non-zero loadtype replaces type in the load.
void *menuload_doload(const char *name, short path, uint32_t type, long loadtype)
{
    if (type == tag("zLsn")) {
        open_lesson(name, path);
        return nullptr;
    }
    if (type == tag("zPrj")) {
        open_project(name, path);
        return nullptr;
    }
    if (is_collective(type)) {
        open_collective(name, path, type, false);
        return nullptr;
    }
    return fileload_type(name, path, static_cast<uint32_t>(loadtype ? loadtype : type));
}

}
