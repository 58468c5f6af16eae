// What an owner asks about its parameter: settings by info code, its value
// forms, order, automation and the title the host's info view shows.
#include "zov/parameter.h"

#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"

#include "core/object/interfaces/zovpatcher_interface.h"
#include "patcher/documents/patcher_hierarchy.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <string>

namespace {

// Reads and writes the parameter record attached to an owner object, and passes requests that
// belong to the device on to the hub or the plug device. An info code picks its source: one asks
// the hub, three compute a form of the current value, and the rest become an attribute name on the
// record. active_record gates the calls that need parameter mode, while a few take the bare record
// or none at all. Answers given as atoms go into the caller's ac/av pair.
constexpr long kCodeDeviceState = 35;
constexpr long kCodeReal = 40;
constexpr long kCodeNormalised = 41;
constexpr long kCodeLinear = 42;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The record of an owner in parameter mode, else null.
t_param_object *active_record(t_object *owner)
{
    t_param_object *x = owner ? param_record_of(owner) : nullptr;
    // Having a record is not enough: with parameter_enable at 0 the answer is still null, so
    // callers treat such an owner like one without a parameter.
    return x && object_attr_getlong(owner, sym("parameter_enable")) ? x : nullptr;
}

// Room for the atom comes from param_attr_room; a nonzero answer from it becomes -4 and no value
// is stored. With integer set, v is cut to a whole number, so a state of -1.0 goes out as the long
// -1.
t_zov_err one_number(long *ac, t_atom **av, double v, bool integer)
{
    if (param_attr_room(ac, av, 1))
        return -4;
    if (integer)
        atom_setlong(*av, static_cast<t_atom_long>(v));
    else
        atom_setfloat(*av, v);
    *ac = 1;
    return ERR_NONE;
}

bool has_name(t_symbol *s)
{
    // Symbols are interned, so comparing pointers is enough to spot the empty name.
    return s && s != sym("");
}

} // namespace

extern "C" {

t_zov_err object_parameter_getinfo(t_object *owner, long code, long *ac, t_atom **av)
{
    if (!owner || !ac || !av)
        return ERR_FAILED;
    // Handled before the record is looked up, so an owner out of parameter mode gets an answer
    // too; without a hub that answer is -1.
    if (code == kCodeDeviceState) {
        t_object *hub = object_parameter_get_hub(owner);
        double state = hub ? static_cast<double>(reinterpret_cast<t_ptr_int>(
                                 object_method(hub, sym("getdevicestate"))))
                           : -1.0;
        return one_number(ac, av, state, true);
    }
    t_param_object *x = active_record(owner);
    if (!x)
        return ERR_FAILED;
    double lo = param_object_parameter_do_mmin_get(x);
    double hi = param_object_parameter_do_mmax_get(x);
    // The stored value may lie outside the range. With a range of 0 to 127 and a stored 140,
    // kCodeLinear returns 140 as it is, while the normalised and real forms are worked out from
    // 127.
    double linear = std::max(lo, std::min(x->parameter_dovaval, hi));
    switch (code) {
    case kCodeLinear:
        return one_number(ac, av, x->parameter_dovaval, false);
    case kCodeNormalised:
        return one_number(ac, av, param_object_linear2distance(x, linear), false);
    case kCodeReal:
        return one_number(ac, av, param_object_linear2real(x, linear), false);
    default:
        break;
    }
    t_symbol *name = object_parameter_type2symbol(code);
    if (!has_name(name) || !object_attr_get(&x->ob, name))
        return ERR_FAILED;
    t_zov_err err = object_attr_getvalueof(&x->ob, name, ac, av);
    if (err == ERR_NO_MEMORY)
        return -4;
    // A getter that succeeds with no atoms counts as a failure, so ERR_NONE means there is at
    // least one atom to read.
    return err == ERR_NONE && *ac > 0 ? ERR_NONE : ERR_FAILED;
}

long object_parameter_notify(t_object *owner, t_symbol *, t_symbol *msg, t_object *sender, void *data,
                             param_notify_info *info)
{
    // Reset ahead of every return, so the caller can test info->atoms for null and free it
    // whatever the outcome.
    if (info)
        *info = {-1, 0, nullptr};
    if (!owner || !param_object_is(sender))
        return 0;
    auto *x = reinterpret_cast<t_param_object *>(sender);
    if (msg == sym("attr_modified") && data) {
        t_symbol *name = reinterpret_cast<t_attr *>(data)->name;
        long code = name ? object_parameter_symbol2type(name) : -1;
        if (code < 0)
            return 0;
        if (info) {
            long ac = 0;
            t_atom *av = nullptr;
            object_attr_getvalueof(&x->ob, name, &ac, &av);
            *info = {code, ac, av};
        }
        // The owner may carry the same setting under a name with a leading underscore: a change to
        // parameter_mmin on the record touches _parameter_mmin on the owner, if the owner has it.
        std::string twin = std::string("_") + name->s_name;
        if (object_attr_get(owner, sym(twin.c_str())))
            object_attr_touch(owner, sym(twin.c_str()));
        return 1;
    }
    if (msg == sym("devicestatechanged")) {
        if (info) {
            long ac = 0;
            t_atom *av = nullptr;
            // data carries the state itself, not a pointer to it. When no atom can be had, info
            // keeps its code of -1, yet the message still counts as handled.
            if (!param_attr_room(&ac, &av, 1)) {
                atom_setlong(av, static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(data)));
                *info = {kCodeDeviceState, 1, av};
            }
        }
        return 1;
    }
    return 0;
}

t_zov_err object_parameter_setinfo(t_object *owner, long code, long ac, t_atom *av)
{
    if (code == kCodeDeviceState || !owner || !av || ac <= 0)
        return ERR_FAILED;
    t_param_object *x = active_record(owner);
    t_symbol *name = object_parameter_type2symbol(code);
    if (!x || !has_name(name))
        return ERR_FAILED;
    auto *attr = reinterpret_cast<t_attr *>(object_attr_get(&x->ob, name));
    if (!attr)
        return ERR_FAILED;
    // A read-only setting is skipped and reported as ERR_NONE, so success does not prove that the
    // value was written.
    if (attr->flags & (ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET))
        return ERR_NONE;
    param_object_set_attr(x, name->s_name, ac, av);
    return ERR_NONE;
}

long object_parameter_is_initialized(t_object *owner)
{
    t_param_object *x = active_record(owner);
    return x && x->loaded ? 1 : 0;
}

t_atom_long object_parameter_get_order(t_object *owner)
{
    t_param_object *x = active_record(owner);
    return x ? x->parameter_order : 0;
}

long object_parameter_is_automated(t_object *owner)
{
    t_param_object *x = active_record(owner);
    // The tests run left to right: the record is asked about automation only once it is known to
    // be numeric and to have an index of 0 or more.
    return x && param_object_is_numeric(x) && x->parameter_index >= 0 && param_object_is_automated(x) ? 1 : 0;
}

// Tries three sources in turn: the owner's annotation_name, the long name of its active record,
// then the description of the box around it. Only the first can set *shown to 0, when the record
// is hidden; that record is taken even out of parameter mode.
t_symbol *object_parameter_get_effective_annotation_name(t_object *owner, long *shown)
{
    if (shown)
        *shown = 1;
    if (!owner)
        return nullptr;
    t_symbol *annotation = object_attr_get(owner, sym("annotation_name")) ? object_attr_getsym(owner, sym("annotation_name"))
                                                                          : nullptr;
    if (has_name(annotation)) {
        t_param_object *x = param_record_of(owner);
        if (shown)
            *shown = x && x->parameter_invisible == PARAM_VISIBILITY_HIDDEN ? 0 : 1;
        return annotation;
    }
    if (t_param_object *x = active_record(owner))
        if (has_name(x->parameter_longname))
            return x->parameter_longname;
    t_object *box = param_owner_box(owner);
    return box && box != owner ? object_attr_getsym(box, sym("description")) : nullptr;
}

t_zov_err object_parameter_getcontextmenuitems(t_object *owner, long *count, long **items, char ***texts,
                                               long flags)
{
    // Zeroed first because the early return below is a success: a parameter that is not automated
    // simply has no items.
    if (count)
        *count = 0;
    t_param_object *x = active_record(owner);
    t_object *device = nullptr;
    if (!x || object_parameter_getplugdevice(owner, &device) != ERR_NONE || !device ||
        !object_parameter_is_automated(owner))
        return ERR_NONE;
    object_method(device, sym("contextmenu_items"), reinterpret_cast<void *>(x->parameter_index), count, items,
                  texts, reinterpret_cast<void *>(static_cast<t_ptr_int>(flags)));
    return ERR_NONE;
}

t_zov_err object_parameter_contextaction(t_object *owner, long item)
{
    t_param_object *x = owner ? param_record_of(owner) : nullptr;
    t_object *device = nullptr;
    // Unlike getcontextmenuitems, this asks for neither parameter mode nor automation; a record
    // and a device are enough.
    if (!x || object_parameter_getplugdevice(owner, &device) != ERR_NONE || !device)
        return ERR_FAILED;
    object_method(device, sym("contextmenu_action"), reinterpret_cast<void *>(x->parameter_index),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(item)));
    return ERR_NONE;
}

void object_parameter_dovainfo_clear(void)
{
    auto *kernel = static_cast<t_object *>(sym("zfd_kernel")->s_thing);
    if (!kernel)
        return;
    t_object *under = zovpatcher_jmouse_getobject();
    t_object *device = nullptr;
    // With a patcher itself under the mouse, the device is looked up on its hub holder; another
    // object is asked through its own tree. With nothing there, the kernel gets a null device.
    if (under && object_classname(under) == sym("jpatcher")) {
        object_obex_lookup(jpatcher_get_hubholder_ext(under, 0), sym("##plugdevice##"), &device);
    } else if (under) {
        object_parameter_getplugdevice(under, &device);
    }
    object_method(kernel, sym("clearhelptext"), device);
}

long object_parameter_wants_focus(t_object *owner)
{
    t_param_object *x = active_record(owner);
    t_object *hub = x ? object_parameter_get_hub(owner) : nullptr;
    // -1 stands for no active record or no hub; otherwise the hub's own answer is returned.
    if (!hub)
        return -1;
    return static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(hub, sym("wantsfocus"), x)));
}

long object_parameter_set_active_state(t_object *owner, long state)
{
    t_param_object *x = owner ? param_record_of(owner) : nullptr;
    t_object *hub = x ? object_parameter_get_hub(owner) : nullptr;
    if (!hub)
        return -1;
    // Only the low byte of state is sent, so 1 stays 1 and -1 arrives as 255.
    auto flag = static_cast<unsigned char>(state);
    return static_cast<long>(reinterpret_cast<t_ptr_int>(
        object_method(hub, sym("setparamactive"), x, reinterpret_cast<void *>(static_cast<t_ptr_int>(flag)))));
}

long object_parameter_is_in_zovtilde(t_object *object)
{
    t_object *device = nullptr;
    object_parameter_getplugdevice(object, &device);
    return device && object_classname(device) == sym("zovtilde_plugdevice") ? 1 : 0;
}

}
