// Accessors of the preferences that reach services beyond the preference
// store: the graphics engine (a restart once the video engine runs), the
// plug-in scan button, syntax colouring, and the paths and logs of the
// script host and the export compiler.
#include "app/prefs/preferences_accessors.h"

#include "app/dialogs/alerts.h"
#include "app/interface/app_commands.h"
#include "app/platform/relaunch.h"
#include "app/prefs/simple_prefs.h"

#include "core/object/classes/attr_args.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/external.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/systhread.h"
#include "zov/utils.h"

#include <cstdio>
#include <iterator>

namespace {

constexpr size_t k_path_bytes = 2048;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_symbol *name_of(t_object *attr)
{
    return attr ? reinterpret_cast<t_attr *>(attr)->name : nullptr;
}

bool has_value(long ac, t_atom *av)
{
    return ac > 0 && av;
}

void keep_sym(t_object *attr, t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s ? s : sym(""));
    preferences_stored_put(attr, a);
}

t_symbol *kept_sym(const char *name)
{
    const t_atom *a = preferences_stored_find(sym(name));
    return a && atom_gettype(a) == ATOM_SYMBOL ? atom_getsym(a) : sym("");
}

// --- the graphics engine ---

void relaunch_from_main(t_object *x, t_symbol *, long, t_atom *)
{
    object_method_typed(x, sym("relaunchzov"), 0, nullptr, nullptr);
}

// The engine in use is chosen when the video engine starts: once its
// window class is loaded, a change needs a restart.
t_zov_err set_gfxengine(t_object *x, t_object *attr, long ac, t_atom *av)
{
    if (!has_value(ac, av))
        return ERR_NONE;
    keep_sym(attr, atom_getsym(av));
    if (!class_getifloaded(sym("vidra"), sym("vdr_window")))
        return ERR_NONE;
    const long answer =
        advise_explain("Restart Zov?", "Restart Zov to change graphics engine", "OK", "Cancel", nullptr);
    warn("Restart Zov to change graphics engine.");
    if (answer != 1)
        return ERR_NONE;
    if (systhread_ismainthread())
        cocoa_utils_relaunchzov();
    else if (x)
        defer(x, fn_cast<method>(relaunch_from_main), nullptr, 0, nullptr);
    return ERR_NONE;
}

t_zov_err get_glengine(t_object *, t_object *, long *ac, t_atom **av)
{
    t_symbol *engine = kept_sym("gfxengine");
    t_atom a;
    atom_setsym(&a, engine == sym("glcore") ? sym("gl3") : engine);
    return preferences_answer(ac, av, a);
}

t_zov_err set_glengine(t_object *, t_object *, long, t_atom *)
{
    return ERR_NONE;
}

// --- the plug-in scan button ---

// The scanner binds its entry here; it starts a full scan.
using fullscan_fn = void (*)(long ac, t_atom *av);

t_zov_err set_vstscan(t_object *, t_object *attr, long ac, t_atom *av)
{
    if (!has_value(ac, av))
        return ERR_NONE;
    const bool idle = kept_sym("vstscan") == sym("");
    if (atom_gettype(av) == ATOM_SYMBOL && atom_getsym(av) == sym("inscan")) {
        if (idle)
            keep_sym(attr, gensym_tr("scanning..."));
        return ERR_NONE;
    }
    const bool empty = atom_gettype(av) == ATOM_SYMBOL && atom_getsym(av) == sym("");
    if (!empty && idle)
        if (auto fn = reinterpret_cast<fullscan_fn>(sym("##setplugpath_fullscan##")->s_thing)) {
            t_atom full;
            atom_setsym(&full, sym("full"));
            fn(1, &full);
        }
    preferences_stored_put(attr, *av);
    return ERR_NONE;
}

// --- syntax colouring ---

void refresh_windows(t_object *, t_symbol *, long, t_atom *)
{
    zov_refreshall();
}

t_zov_err set_syntaxcoloring(t_object *x, t_object *attr, long ac, t_atom *av)
{
    if (!has_value(ac, av))
        return ERR_NONE;
    const t_atom_long mode = atom_getlong(av);
    t_atom a;
    atom_setlong(&a, mode);
    preferences_stored_put(attr, a);
    if (x)
        defer_low(x, fn_cast<method>(refresh_windows), nullptr, 0, nullptr);
    // With colouring on, a box's own text colour would be drawn over.
    if (t_class *newobj = class_findbyname(_sym_box, sym("newobj")))
        class_attr_setdisabled(newobj, sym("textcolor"), mode == 1);
    static t_symbol *words[2];
    words[0] = sym("newobj");
    words[1] = sym("textcolor");
    if (x)
        object_notify(x, sym("class_attr_disabled"), words);
    return ERR_NONE;
}

// --- paths ---

// The path is found and is a folder, or is found and is not one.
bool locate(t_symbol *path, bool want_folder)
{
    char name[k_path_bytes];
    std::snprintf(name, sizeof name, "%s", path ? path->s_name : "");
    short folder = 0;
    uint32_t type = 0;
    if (!name[0] || locatefile_extended(name, &folder, &type, nullptr, 0) != 0)
        return false;
    return (type == FILETYPE_FOLDER) == want_folder;
}

t_symbol *checked_path(t_atom *av, bool want_folder)
{
    t_symbol *path = atom_getsym(av);
    return locate(path, want_folder) ? path : sym("");
}

// One getter and setter serve the script host's three paths, which it
// reads from the application object.
bool is_n4z_path(t_symbol *name)
{
    return name == sym("n4z_debug_log_folder") || name == sym("n4z_external_node_binary") ||
           name == sym("n4z_process_manager_path");
}

t_zov_err get_n4z_path(t_object *x, t_object *attr, long *ac, t_atom **av)
{
    if (is_n4z_path(name_of(attr)))
        return preferences_stored_get(x, attr, ac, av);
    t_atom none;
    atom_setsym(&none, sym(""));
    return preferences_answer(ac, av, none);
}

t_zov_err set_n4z_path(t_object *, t_object *attr, long ac, t_atom *av)
{
    t_symbol *name = name_of(attr);
    if (!is_n4z_path(name) || !has_value(ac, av))
        return ERR_NONE;
    keep_sym(attr, checked_path(av, name == sym("n4z_debug_log_folder")));
    return ERR_NONE;
}

// Without a value the name is cleared.
t_zov_err set_name_or_empty(t_object *, t_object *attr, long ac, t_atom *av)
{
    keep_sym(attr, has_value(ac, av) ? atom_getsym(av) : sym(""));
    return ERR_NONE;
}

// The export compiler's log settings go to its server on every change.
t_zov_err set_pexo_log_file(t_object *x, t_object *attr, long ac, t_atom *av)
{
    set_name_or_empty(x, attr, ac, av);
    preferences_pexo_attr_modified();
    return ERR_NONE;
}

t_zov_err set_pexo_log_folder(t_object *, t_object *attr, long ac, t_atom *av)
{
    if (!has_value(ac, av))
        return ERR_NONE;
    keep_sym(attr, checked_path(av, true));
    preferences_pexo_attr_modified();
    return ERR_NONE;
}

t_zov_err set_pexo_log_level(t_object *, t_object *attr, long ac, t_atom *av)
{
    t_atom a;
    atom_setlong(&a, has_value(ac, av) ? atom_getlong(av) : 1);
    preferences_stored_put(attr, a);
    preferences_pexo_attr_modified();
    return ERR_NONE;
}

const preferences_accessor s_accessors[] = {
    {"gfxengine", preferences_stored_get, set_gfxengine},
    {"glengine", get_glengine, set_glengine},
    {"vstscan", preferences_stored_get, set_vstscan},
    {"syntaxcoloring", preferences_stored_get, set_syntaxcoloring},
    {"n4z_debug_log_name", preferences_stored_get, set_name_or_empty},
    {"n4z_debug_log_folder", get_n4z_path, set_n4z_path},
    {"n4z_external_node_binary", get_n4z_path, set_n4z_path},
    {"n4z_process_manager_path", get_n4z_path, set_n4z_path},
    {"pexo_log_file", preferences_stored_get, set_pexo_log_file},
    {"pexo_log_folder", preferences_stored_get, set_pexo_log_folder},
    {"pexo_log_level", preferences_stored_get, set_pexo_log_level},
};

} // namespace

bool preferences_services_find(const char *key, method *getter, method *setter)
{
    return preferences_accessor_lookup(s_accessors, std::size(s_accessors), key, getter, setter);
}
