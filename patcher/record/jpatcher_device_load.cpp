// Device loads in the patcher's construction. A device file opened outside
// the host program is a top patcher with a project of its own, named after
// the device; a frozen one carries its collective, which is unfrozen into
// that project once the load is over.
#include "patcher/record/jpatcher_device_load.h"

#include "core/object/interfaces/project_interface.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "patcher/documents/jpatcher_dictionary.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/record/jpatcher_internal.h"
#include "zov/dictionary.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/fileusage.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/xpcoll.h"

#include <cstring>

namespace {

// The path id a device's patcher takes when it lives in a collective or
// came with no folder of its own.
constexpr short kDevicePath = 32767;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Null when the file layer holds no device dictionary, so callers test the result before reading a
// key.
t_dictionary *device_info()
{
    return reinterpret_cast<t_dictionary *>(fileutils_get_zdev_info());
}

// Never null: without device info, or without a "name" in it, a fixed fallback symbol is returned,
// which the callers pass on unchecked.
t_symbol *device_name()
{
    t_symbol *name = nullptr;
    if (t_dictionary *info = device_info())
        dictionary_getsym(info, sym("name"), &name);
    return name ? name : sym("");
}

t_object *plug_device(t_jpatcher *x)
{
    t_object *device = nullptr;
    // The plug device is stored on the hub holder, not on the patcher, so without a holder the
    // result stays null.
    if (t_object *holder = jpatcher_get_hubholder_ext(&x->p_ob, 0))
        object_obex_lookup(holder, sym("##plugdevice##"), &device);
    return device;
}

bool in_host_device(t_jpatcher *x)
{
    t_object *device = plug_device(x);
    t_symbol *c = device ? object_classname(device) : nullptr;
    // Symbols are unique per string, so comparing pointers is enough; with no plug device c is
    // null and matches neither name.
    return c == sym("dovaowner") || c == sym("zfd_device");
}

// Accepts a null dictionary and answers null for it or for a missing key, so lookups can be
// chained without a test between them.
t_dictionary *subdictionary(t_dictionary *d, const char *key)
{
    t_object *found = nullptr;
    if (!d || dictionary_getdictionary(d, sym(key), &found) != ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(found);
}

// A project saved in the dictionary wins over a new one. With none saved, only a device file load
// makes a fresh project; a plug-in or hosted device gets null, and the patcher's project is then
// left as it was.
t_object *device_project(t_jpatcher *x, t_dictionary *d, const jpatcher_device_load &load)
{
    if (!d)
        return nullptr;
    // The contents may be wrapped in a "patcher" entry or be d itself, so "project" is looked up
    // in whichever applies.
    t_dictionary *patcher = subdictionary(d, "patcher");
    if (t_dictionary *saved = subdictionary(patcher ? patcher : d, "project"))
        return interface_project_newfrompatcherdictionary(&x->p_ob, saved);
    return load.device ? interface_project_newfromdevicepatcher(device_name(), &x->p_ob) : nullptr;
}

// Adapts jpatcher_unfreeze to the argument list that defer_low calls with; the symbol and atoms
// are unused.
void deferred_unfreeze(t_object *patcher, t_symbol *, short, t_atom *)
{
    jpatcher_unfreeze(patcher);
}

} // namespace

jpatcher_device_load jpatcher_device_load_detect(t_jpatcher *x)
{
    jpatcher_device_load load;
    load.device = fileutils_is_lowload_zdev(&x->p_ob) != 0;
    load.plugin = fileutils_is_lowload_zovtilde(&x->p_ob) != 0;
    return load;
}

void jpatcher_device_load_prototype(t_jpatcher *x, hashtab *proto, const jpatcher_device_load &load)
{
    void *value = nullptr;
    if (hashtab_lookup(proto, sym("##plugdevice##"), &value) == ERR_NONE && value)
        object_attach_byptr_register(x, value, _sym_nobox);
    t_object *collective = nullptr;
    // Finding the key settles the choice even when its value is null: the load's own collective is
    // then not consulted.
    if (hashtab_lookup(proto, sym("collective"), &value) == ERR_NONE) {
        collective = static_cast<t_object *>(value);
        // Chucking removes the entry without freeing the collective, which is handed to the
        // patcher below and so must outlive its entry.
        hashtab_chuckkey(proto, sym("collective"));
    } else if (load.device) {
        if (t_dictionary *info = device_info())
            dictionary_getobject(info, sym("collective"), &collective);
    }
    if (collective)
        jpatcher_setcoll(&x->p_ob, collective);
    t_atom_long frozen = 0;
    // info is null unless this is a device load, which skips the lookup. The mark is stored
    // whenever the key exists, so a saved 0 is stored as 0.
    if (t_dictionary *info = load.device ? device_info() : nullptr;
        info && dictionary_getlong(info, sym("frozen"), &frozen) == ERR_NONE)
        object_obex_storelong(x, sym("frozen"), frozen);
}

bool jpatcher_device_load_project(t_jpatcher *x, t_dictionary *d, const jpatcher_device_load &load)
{
    t_object *project = nullptr;
    if (in_host_device(x) || load.device || load.plugin) {
        object_obex_store(x, sym("##zdev##"), nullptr);
        project = device_project(x, d, load);
    } else {
        // An ordinary patcher joins the project that the core reports as current, if there is one.
        project = zovcore_event_getproject(nullptr);
    }
    if (!project)
        return false;
    // A project made for the device may have embedded itself already.
    if (x->p_project != project) {
        // The old project is detached before the pointer is overwritten, since afterwards nothing
        // here could name it.
        if (x->p_project)
            object_detach_byptr(x, x->p_project);
        x->p_project = project;
        object_attach_byptr_register(x, project, _sym_nobox);
    }
    return true;
}

void jpatcher_device_load_followup(t_jpatcher *x, hashtab *proto, const jpatcher_device_load &load)
{
    t_object *project = x->p_project;
    if (!project)
        return;
    // Tested before load.device, so a patcher inside a host device takes its name from the project
    // and skips the renaming and unfreezing below.
    if (in_host_device(x) || load.plugin) {
        x->p_filename = object_attr_getsym(project, sym("name"));
        object_method(project, sym("parentpatcher_changed"), x);
        return;
    }
    if (!load.device)
        return;
    // Stays 0 when the info or its "zdevtype" is missing, and the project is told 0.
    t_atom_long kind = 0;
    if (t_dictionary *info = device_info())
        dictionary_getlong(info, sym("zdevtype"), &kind);
    // object_method takes untyped arguments, so the integer is widened to pointer size to travel
    // as one.
    object_method(project, sym("setzdevtype"), reinterpret_cast<void *>(static_cast<t_ptr_int>(kind)));
    t_symbol *name = device_name();
    char folder[512] = "";
    object_method(project, sym("getfoldername"), folder);
    // Ends the string at 511 characters at the latest, whatever the project wrote.
    folder[sizeof folder - 1] = 0;
    short path = kDevicePath;
    // With a collective, its entry is renamed to the folder name, or to the device name when there
    // is none, and path stays kDevicePath. Otherwise the prototype may supply the path id, stored
    // as an integer in the pointer value.
    if (x->p_collective) {
        object_method(x->p_collective, sym("renameentry"), nullptr, folder[0] ? sym(folder) : name);
    } else {
        void *vol = nullptr;
        if (hashtab_lookup(proto, sym("###pluginvol###"), &vol) == ERR_NONE)
            path = static_cast<short>(reinterpret_cast<t_ptr_int>(vol));
    }
    x->p_title = sym("");
    jpatcher_filename(&x->p_ob, name, path);
    // Queued for every device load, frozen or not; it runs after this function has returned, when
    // the patcher has its name and path.
    defer_low(x, fn_cast<method>(deferred_unfreeze), nullptr, 0, nullptr);
}
