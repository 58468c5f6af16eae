// Saved mappings: the "parameter_map" entry of patcher documents, mapping
// files, the "mappings" box and the glue of the mappings window.
#include "parameters/mapping/param_map_internal.h"

#include "core/object/interfaces/dialog_interface.h"
#include "core/object/interfaces/jpatchercontroller_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kNameBuffer = 2048;
constexpr uint32_t kMappingFileType = 0x6D4D6170; // 'mMap'

struct t_parameter_mapobj {
    t_object ob;
    void *obex;
    t_object *patcher;
    t_symbol *file;
};

t_class *s_box_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Appends ".zovmap", or replaces the last suffix by it; false when the
// result does not fit the buffer.
bool with_suffix(std::string &name)
{
    size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        name += ".zovmap";
    else if (name.compare(dot, std::string::npos, ".zovmap") != 0)
        name = name.substr(0, dot) + ".zovmap";
    return name.size() < kNameBuffer;
}

bool has_separator(const char *name)
{
    char sep = path_getseparator(name);
    return std::strchr(name, '/') || (sep && std::strchr(name, sep));
}

void mapobj_read_deferred(t_parameter_mapobj *x, t_symbol *, short ac, t_atom *av)
{
    t_symbol *name = ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : nullptr;
    parameter_map_loadmappings(&x->ob, name && name->s_name[0] ? name : nullptr);
}

void mapobj_write_deferred(t_parameter_mapobj *x, t_symbol *, short ac, t_atom *av)
{
    t_symbol *name = ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : nullptr;
    parameter_map_savemappings(&x->ob, name && name->s_name[0] ? name : nullptr);
}

t_object *mapobj_getmap(t_parameter_mapobj *x)
{
    if (!x->patcher) {
        t_object *patcher = nullptr;
        object_obex_lookup(x, _sym_pound_P, &patcher);
        if (!patcher)
            return nullptr;
        x->patcher = jpatcher_get_toppatcher(patcher);
        if (!x->patcher)
            x->patcher = patcher;
    }
    return parameter_map_gettable(x->patcher, 1);
}

void mapobj_mode(t_parameter_mapobj *x, t_symbol *type, long ac, t_atom *av)
{
    if (ac < 1 || (atom_gettype(av) != ATOM_LONG && atom_gettype(av) != ATOM_FLOAT))
        return;
    parameter_map_enablemapping(mapobj_getmap(x), type, atom_getlong(av) != 0);
}

void mapobj_midi(t_parameter_mapobj *x, t_symbol *, long ac, t_atom *av)
{
    mapobj_mode(x, pm_sym().midi, ac, av);
}

void mapobj_key(t_parameter_mapobj *x, t_symbol *, long ac, t_atom *av)
{
    mapobj_mode(x, pm_sym().key, ac, av);
}

void mapobj_dblclick(t_parameter_mapobj *x)
{
    t_parameter_map *table = param_map_table(mapobj_getmap(x));
    if (!table)
        return;
    t_object *window = nullptr;
    object_obex_lookup(table, pm_sym().window_key, &window);
    if (!window) {
        window = parameter_map_showwindow(&table->ob);
        if (!window)
            return;
        object_obex_store(table, pm_sym().window_key, window);
    }
    auto *view = static_cast<t_object *>(object_method(window, sym("getpatcherview")));
    if (!view) {
        view = static_cast<t_object *>(object_method(window, sym("makepatcherview")));
        parameter_map_updatewindow(&table->ob, window);
    }
    if (view)
        object_method(view, sym("vis"));
}

void mapobj_open(t_parameter_mapobj *x)
{
    defer_low(x, fn_cast<method>(+[](t_parameter_mapobj *b, t_symbol *, short, t_atom *) {
                  mapobj_dblclick(b);
              }),
              nullptr, 0, nullptr);
}

void mapobj_read(t_parameter_mapobj *x, t_symbol *, long ac, t_atom *av)
{
    defer_low(x, fn_cast<method>(mapobj_read_deferred), nullptr, static_cast<short>(ac > 0 ? 1 : 0), av);
}

void mapobj_write(t_parameter_mapobj *x, t_symbol *, long ac, t_atom *av)
{
    defer_low(x, fn_cast<method>(mapobj_write_deferred), nullptr, static_cast<short>(ac > 0 ? 1 : 0), av);
}

t_zov_err mapobj_file_set(t_parameter_mapobj *x, t_object *, long ac, t_atom *av)
{
    t_symbol *name = ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : gensym("");
    if (!name->s_name[0]) {
        x->file = name;
        return ERR_NONE;
    }
    // Loads later; the attribute keeps what it had.
    t_atom a;
    atom_setsym(&a, name);
    defer_low(x, fn_cast<method>(mapobj_read_deferred), nullptr, 1, &a);
    return ERR_NONE;
}

void *mapobj_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_parameter_mapobj *>(object_alloc(s_box_class));
    if (!x)
        return nullptr;
    x->patcher = nullptr;
    x->file = gensym("");
    attr_args_process(x, static_cast<short>(ac), av);
    return x;
}

void mapobj_free(t_parameter_mapobj *) {}

}

void param_map_box_initclass()
{
    if (s_box_class)
        return;
    t_class *c = class_new("mappings", fn_cast<method>(mapobj_new), fn_cast<method>(mapobj_free),
                           sizeof(t_parameter_mapobj), nullptr, ATOM_VARARGS, 0);
    class_obexoffset_set(c, offsetof(t_parameter_mapobj, obex));
    class_addmethod(c, fn_cast<method>(mapobj_midi), "midi", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(mapobj_key), "key", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(mapobj_open), "open", 0);
    class_addmethod(c, fn_cast<method>(mapobj_dblclick), "dblclick", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(mapobj_read), "read", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(mapobj_write), "write", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(mapobj_getmap), "getmap", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("file", _sym_symbol, 0, nullptr, fn_cast<method>(mapobj_file_set),
                                     offsetof(t_parameter_mapobj, file)));
    class_attr_addattr_parse(c, gensym("file"), "style", _sym_symbol, 0, "file");
    class_attr_addattr_parse(c, gensym("file"), "label", _sym_symbol, 0, "\"Mappings File\"");
    class_attr_addattr_parse(c, gensym("file"), "save", _sym_long, 0, "1");
    class_register(_sym_box, c);
    s_box_class = c;
}

extern "C" {

void parameter_map_doappendtodictionary(t_object *table, t_dictionary *d)
{
    t_parameter_map *x = param_map_table(table);
    if (!x || !d)
        return;
    systhread_rwlock_rdlock(x->lock);
    if (x->mappings && dictionary_getentrycount(x->mappings) > 0) {
        t_dictionary *saved = dictionary_new();
        long n = 0;
        t_symbol **types = nullptr;
        if (dictionary_getkeys_ordered(x->mappings, &n, &types) == ERR_NONE) {
            for (long i = 0; i < n; ++i) {
                t_dictionary *of_type = dictionary_new();
                param_map_each_record(param_map_subdict(x->mappings, types[i]), [of_type](t_parameter_mapinfo *r) {
                    if (t_dictionary *one = parameter_mapinfo_todictionary(r, 0))
                        dictionary_appenddictionary(of_type, r->dstname, &one->d_obj);
                });
                dictionary_appenddictionary(saved, types[i], &of_type->d_obj);
            }
            dictionary_freekeys(x->mappings, n, types);
        }
        dictionary_appenddictionary(d, pm_sym().parameter_map, &saved->d_obj);
    }
    systhread_rwlock_rdunlock(x->lock);
}

void parameter_map_appendtodictionary(t_object *patcher, t_dictionary *d)
{
    if (!patcher || !jpatcher_is_patcher(patcher) || jpatcher_get_toppatcher(patcher) != patcher)
        return;
    parameter_map_doappendtodictionary(parameter_map_gettable(patcher, 0), d);
}

long parameter_map_fromdictionary_direct(t_object *patcher, t_dictionary *d, long verify)
{
    if (!patcher || !jpatcher_is_patcher(patcher) || jpatcher_get_toppatcher(patcher) != patcher)
        return -1;
    t_parameter_map *x = param_map_table(parameter_map_gettable(patcher, 1));
    t_dictionary *saved = param_map_subdict(d, pm_sym().parameter_map);
    if (!x || !saved)
        return -1;
    // Built before the lock: the checks ask the hub, which may ask us.
    std::vector<t_parameter_mapinfo *> made;
    long n = 0;
    t_symbol **types = nullptr;
    if (dictionary_getkeys_ordered(saved, &n, &types) == ERR_NONE) {
        for (long i = 0; i < n; ++i) {
            t_dictionary *of_type = param_map_subdict(saved, types[i]);
            long m = 0;
            t_symbol **targets = nullptr;
            if (!of_type || dictionary_getkeys_ordered(of_type, &m, &targets) != ERR_NONE)
                continue;
            for (long j = 0; j < m; ++j) {
                if (verify && !parameter_api_box_fromparamname(patcher, targets[j]))
                    continue;
                if (t_parameter_mapinfo *r = parameter_mapinfo_fromdictionary(
                        patcher, types[i], targets[j], param_map_subdict(of_type, targets[j])))
                    made.push_back(r);
            }
            dictionary_freekeys(of_type, m, targets);
        }
        dictionary_freekeys(saved, n, types);
    }
    systhread_rwlock_wrlock(x->lock);
    param_map_clear_locked(x);
    for (t_parameter_mapinfo *r : made)
        param_map_create_locked(x, r);
    systhread_rwlock_wrunlock(x->lock);
    param_map_signal(x);
    return 0;
}

void parameter_map_dofromdictionary(t_object *table, t_dictionary *d)
{
    t_parameter_map *x = param_map_table(table);
    t_dictionary *saved = param_map_subdict(d, pm_sym().parameter_map);
    if (!x || !saved)
        return;
    t_dictionary *state = dictionary_new();
    dictionary_appenddictionary(state, pm_sym().parameter_map, &dictionary_clone(saved)->d_obj);
    if (t_object *controller = x->patcher ? jpatcher_get_controller(x->patcher) : nullptr)
        interface_jpatchercontroller_mapping_state(controller, state);
    object_free(state);
}

void parameter_map_dosavemappings(t_object *table, t_symbol *filename)
{
    t_parameter_map *x = param_map_table(table);
    if (!x)
        return;
    std::string name;
    short path = 0;
    bool dialog = true;
    if (filename && filename->s_name[0]) {
        char file[kNameBuffer] = "";
        if (std::strlen(filename->s_name) < kNameBuffer &&
            path_frompotentialpathname(filename->s_name, &path, file) == 0) {
            name = file;
            dialog = false;
        } else if (!has_separator(filename->s_name)) {
            name = filename->s_name;
            path = path_getdefault();
            dialog = path == 0;
        }
        // A name that does not fit with its suffix goes to the dialog.
        if (!dialog && !with_suffix(name))
            dialog = true;
    }
    char buffer[kNameBuffer] = "";
    if (dialog) {
        std::strncpy(buffer, "Untitled.zovmap", sizeof buffer - 1);
        uint32_t type = kMappingFileType;
        if (interface_saveasdialog_extended(buffer, &path, &type, &type, 1) != 0)
            return;
    } else {
        std::strncpy(buffer, name.c_str(), sizeof buffer - 1);
    }
    t_dictionary *d = dictionary_new();
    parameter_map_doappendtodictionary(table, d);
    dictionary_write(d, buffer, path);
    object_free(d);
}

void parameter_map_savemappings(t_object *object, t_symbol *filename)
{
    parameter_map_dosavemappings(parameter_map_gettable(object, 0), filename);
}

void parameter_map_doloadmappings(t_object *table, t_symbol *filename)
{
    if (!param_map_table(table))
        return;
    char buffer[kNameBuffer] = "";
    short path = 0;
    uint32_t type = kMappingFileType, found = 0;
    bool dialog = true;
    if (filename && filename->s_name[0] && std::strlen(filename->s_name) < kNameBuffer) {
        std::strncpy(buffer, filename->s_name, sizeof buffer - 1);
        dialog = locatefile_extended(buffer, &path, &found, &type, 1) != 0;
    }
    if (dialog && interface_open_dialog(buffer, &path, &found, &type, 1) != 0)
        return;
    t_dictionary *d = nullptr;
    if (dictionary_read(buffer, path, &d) != ERR_NONE || !d)
        return;
    parameter_map_dofromdictionary(table, d);
    object_free(d);
}

void parameter_map_loadmappings(t_object *object, t_symbol *filename)
{
    parameter_map_doloadmappings(parameter_map_gettable(object, 1), filename);
}

t_object *parameter_map_showwindow(t_object *table)
{
    t_parameter_map *x = param_map_table(table);
    if (!x || !x->patcher)
        return nullptr;
    t_atom a;
    atom_setobj(&a, x->patcher);
    auto *window = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("parameter_map_window"), 1, &a));
    if (!window)
        return nullptr;
    object_attach_byptr_register(window, x, _sym_nobox);
    object_attach_byptr_register(x, window, _sym_nobox);
    parameter_map_updatewindow(table, window);
    return window;
}

t_object *parameter_map_showmappings(t_object *object)
{
    return parameter_map_showwindow(parameter_map_gettable(object, 1));
}

void parameter_map_updatewindow(t_object *table, t_object *window)
{
    t_parameter_map *x = param_map_table(table);
    if (!x || !window)
        return;
    object_method(window, sym("clear"));
    linklist *rows = linklist_new();
    linklist_flags(rows, CONTAINER_FLAG_REF);
    systhread_rwlock_rdlock(x->lock);
    long n = 0;
    t_symbol **types = nullptr;
    if (x->mappings && dictionary_getkeys_ordered(x->mappings, &n, &types) == ERR_NONE) {
        for (long i = 0; i < n; ++i)
            param_map_each_record(param_map_subdict(x->mappings, types[i]),
                                  [rows](t_parameter_mapinfo *r) { linklist_append(rows, r); });
        dictionary_freekeys(x->mappings, n, types);
    }
    systhread_rwlock_rdunlock(x->lock);
    if (linklist_getsize(rows) > 0)
        object_method(window, sym("addsomerows"), rows);
    object_free(rows);
}

}
