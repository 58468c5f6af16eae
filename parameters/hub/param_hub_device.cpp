// What the host's device tells the hub and asks of it besides values: its
// state, the focus and selection, file references, remote and modulator
// objects.
#include "parameters/flow/param_state.h"
#include "parameters/hub/param_hub.h"
#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// object_method passes untyped words, so numbers travel as pointers that are never followed.
void *as_word(t_atom_long v)
{
    return reinterpret_cast<void *>(v);
}

// Sets or clears the given bits: from state 5, setting 2 gives 7 and clearing 4 gives 1. Records
// are notified with the whole new state, and only when it differs from the old one.
void *hub_devicestate(t_param_hub *x, long bits, long set)
{
    uint32_t state = set ? (x->device_state | static_cast<uint32_t>(bits)) : (x->device_state & ~static_cast<uint32_t>(bits));
    if (state == x->device_state || !x->current || !x->current->records)
        return nullptr;
    x->device_state = state;
    // Walks a copy of the list, so a record that answers by changing the list does not disturb the
    // loop.
    for (t_param_object *r : param_hub_records(x->current->records))
        object_notify(r, sym("devicestatechanged"), as_word(state));
    return nullptr;
}

// The device's answer replaces the stored state, without telling the records. With no device the
// last stored state is returned.
void *hub_getdevicestate(t_param_hub *x)
{
    if (x->plug_device)
        x->device_state =
            static_cast<uint32_t>(reinterpret_cast<t_ptr_int>(object_method(x->plug_device, sym("getdevicestate"))));
    return as_word(x->device_state);
}

// The focused record is checked for validity before it is written to; the pointer is cleared in
// either case.
void clear_focus(t_param_hub *x)
{
    if (x->focused && object_valid(x->focused))
        x->focused->parameter_focus = 0;
    x->focused = nullptr;
}

// Without a device this does nothing, so callers need no test of their own.
void tell_device(t_param_hub *x, const char *message, void *a = nullptr, void *b = nullptr)
{
    if (x->plug_device)
        object_method(x->plug_device, sym(message), a, b);
}

// The old focus goes first, so at most one record has it, and a null or foreign r simply leaves
// the hub without focus.
void *hub_wantsfocus(t_param_hub *x, t_param_object *r)
{
    clear_focus(x);
    if (!r || !param_object_is(r))
        return nullptr;
    r->parameter_focus = 1;
    x->focused = r;
    // Only a record with a host index can be named to the device. With a negative index the device
    // itself is selected instead.
    if (r->parameter_index >= 0)
        tell_device(x, "focus", as_word(r->parameter_index));
    else
        tell_device(x, "deviceselected");
    return nullptr;
}

t_object *first_view(t_object *patcher)
{
    return patcher ? jpatcher_get_firstview(patcher) : nullptr;
}

// The views are unfocused as well as the record, and the device is not told, as the call reports
// its own choice.
void *hub_unselectdevice(t_param_hub *x)
{
    if (t_object *view = first_view(x->patcher))
        object_method(view, sym("unfocusall"));
    clear_focus(x);
    return nullptr;
}

// A record without a host index is passed over, because the device knows parameters by index
// alone.
void *hub_setparamactive(t_param_hub *x, t_param_object *r, long flag)
{
    if (r && param_object_is(r) && r->parameter_index >= 0)
        tell_device(x, "setparamactive", as_word(r->parameter_index), as_word(flag));
    return nullptr;
}

// A null view, or one that has no "isboxshowing", counts as not showing.
bool showing(t_object *view, t_object *box)
{
    method m = view ? zgetfn(view, sym("isboxshowing")) : nullptr;
    return m && fn_cast<long (*)(t_object *, t_object *)>(m)(view, box);
}

// Goes from index to record, owner, box and view, and fails if a link is missing or the box is not
// on show. The test in showing also covers a null view, so view can be used below it.
t_zov_err hub_selectparambyindex(t_param_hub *x, long index)
{
    t_param_object *r = param_hub_record_at(x, index);
    t_object *box = r && r->owner ? param_owner_box(r->owner) : nullptr;
    t_object *view = box ? first_view(jbox_get_patcher(box)) : nullptr;
    if (!showing(view, box))
        return ERR_FAILED;
    object_method(view, sym("select"), box);
    return ERR_NONE;
}

void *hub_boxclicked(t_param_hub *x, t_object *box)
{
    if (!box)
        return nullptr;
    // The box may hold no object; o is then null and the click counts as one on something that
    // takes no focus.
    t_object *o = jbox_get_object(box);
    bool takes_focus = o && zgetfn(o, sym("focusgained"));
    // A user-interface object is its own box.
    if (takes_focus && o == box && object_attr_getlong(o, sym("parameter_enable")) && param_record_of(o))
        return nullptr;
    // Reached when the click lands on something other than an enabled parameter that takes focus
    // itself, so no record keeps the focus.
    clear_focus(x);
    // An object that takes focus handles its own selection; the others are selected through the
    // view.
    if (!takes_focus)
        if (t_object *view = first_view(jbox_get_patcher(box)))
            object_method(view, sym("select"), box);
    tell_device(x, "deviceselected");
    return nullptr;
}

// File references.

bool ensure_gathered(t_param_hub *x)
{
    // Gathering may still leave no current data, so the pointer itself is the answer, and callers
    // that ignore the answer test it again.
    param_hub_ensure_current(x);
    return x->current != nullptr;
}

// A record without an owner counts as not found, so callers may use r->owner without a test. It
// reads the current data as it stands and does not gather.
t_param_object *file_record(t_param_hub *x, t_symbol *name)
{
    void *found = nullptr;
    if (!name || !x->current || !x->current->file_table ||
        hashtab_lookup(x->current->file_table, name, &found) != ERR_NONE)
        return nullptr;
    auto *r = static_cast<t_param_object *>(found);
    return r && r->owner ? r : nullptr;
}

t_zov_err hub_getfilerefcount(t_param_hub *x, t_atom_long *out)
{
    ensure_gathered(x);
    // The count of -1 for data not yet gathered is given out as 0.
    if (out)
        *out = x->current && x->current->file_count > 0 ? x->current->file_count : 0;
    return ERR_NONE;
}

// Does not gather, so hub_getfilerefcount should be asked first; positions run from 0 to that
// count less one. On failure the caller still gets an empty string.
t_zov_err hub_getfilerefname(t_param_hub *x, long position, const char **out)
{
    if (out)
        *out = "";
    void *found = x->current && x->current->file_list && position >= 0
                      ? linklist_getindex(x->current->file_list, position)
                      : nullptr;
    if (!found)
        return ERR_FAILED;
    // The text belongs to the symbol and must not be freed or changed by the caller.
    if (out)
        *out = static_cast<t_param_object *>(found)->parameter_longname->s_name;
    return ERR_NONE;
}

// The record's three file fields change at once, but the value itself waits if a restore is
// collecting: the path then goes into pending under the long name and the owner is not touched
// yet.
void set_fileref(t_param_hub *x, t_param_object *r, t_symbol *path, t_symbol *name, t_symbol *folder)
{
    r->parameter_fileref_path = path;
    r->parameter_fileref_displayname = name;
    r->parameter_fileref_displaypath = folder;
    t_atom a;
    atom_setsym(&a, path);
    if (param_hub_pending_store(x, r->parameter_longname, 1, &a))
        return;
    // The report bit makes the write go through to the owner and not stop at the record's blob.
    param_state_scope state(r, PARAM_STATE_ENDRESTORE | PARAM_STATE_REPORT);
    object_attr_setvalueof(r->owner, sym("valueof"), 1, &a);
}

// Turns a null string from the host into the empty symbol, so the fields never hold null.
t_symbol *text_sym(const char *text)
{
    return sym(text ? text : "");
}

// The host passes the path last, while set_fileref takes it first.
t_zov_err hub_openfileref(t_param_hub *x, const char *name, const char *displayname, const char *displaypath,
                          const char *path)
{
    t_param_object *r = file_record(x, text_sym(name));
    if (!r)
        return ERR_FAILED;
    set_fileref(x, r, text_sym(path), text_sym(displayname), text_sym(displaypath));
    return ERR_NONE;
}

// Clearing runs the same way as opening, so a collecting restore or the owner receives an empty
// symbol.
t_zov_err hub_clearfileref(t_param_hub *x, const char *name)
{
    t_param_object *r = file_record(x, text_sym(name));
    if (!r)
        return ERR_FAILED;
    set_fileref(x, r, sym(""), sym(""), sym(""));
    return ERR_NONE;
}

t_zov_err hub_filerefprogress(t_param_hub *x, const char *name, long progress)
{
    t_param_object *r = file_record(x, text_sym(name));
    if (!r)
        return ERR_FAILED;
    object_attr_setlong(r->owner, sym("filerefprogress"), progress);
    return ERR_NONE;
}

// The answer is 0 from the start, so a caller that ignores the error reads a defined value.
t_zov_err hub_filerefdecodemode(t_param_hub *x, const char *name, t_atom_long *out)
{
    if (out)
        *out = 0;
    t_param_object *r = file_record(x, text_sym(name));
    if (!r)
        return ERR_FAILED;
    if (out)
        *out = object_attr_getlong(r->owner, sym("decodemode"));
    return ERR_NONE;
}

// The mark is an entry in the record's obex: its presence means decoding, and ending removes the
// entry instead of storing 0. Begins don't nest, so one end clears any number of them.
t_zov_err mark_decoding(t_param_hub *x, const char *name, bool on)
{
    t_param_object *r = file_record(x, text_sym(name));
    if (!r)
        return ERR_FAILED;
    if (on)
        object_obex_storelong(r, sym("fileref_indecode"), 1);
    else
        object_obex_chuck(r, sym("fileref_indecode"));
    return ERR_NONE;
}

t_zov_err hub_filerefdecode_begin(t_param_hub *x, const char *name)
{
    return mark_decoding(x, name, true);
}

t_zov_err hub_filerefdecode_end(t_param_hub *x, const char *name)
{
    return mark_decoding(x, name, false);
}

// Remote and modulator objects.

t_zov_err remote_count(t_param_hub *x, t_atom_long *out, bool modulators)
{
    ensure_gathered(x);
    // Data that was not gathered has a count of -1, which is given out as 0. Emptied slots still
    // count, since the host's indices run over them.
    t_atom_long n = !x->current ? 0 : modulators ? x->current->modulator_count : x->current->remote_count;
    if (out)
        *out = n > 0 ? n : 0;
    return ERR_NONE;
}

t_zov_err hub_getremotecount(t_param_hub *x, t_atom_long *out)
{
    return remote_count(x, out, false);
}

t_zov_err hub_getmodulatecount(t_param_hub *x, t_atom_long *out)
{
    return remote_count(x, out, true);
}

// The index is the position in the current array, the same numbering the count covers. It does not
// gather, and out stays -1 on every failure, such as a path that resolves to nothing.
t_zov_err remote_index(t_param_hub *x, t_symbol *path, t_atom_long *out, bool modulators)
{
    if (out)
        *out = -1;
    t_object *o = x->patcher && path ? jpatcher_resolveobj_boxpath(x->patcher, path) : nullptr;
    if (!o || !x->current)
        return ERR_FAILED;
    t_object **objects = modulators ? x->current->modulators : x->current->remotes;
    t_atom_long n = modulators ? x->current->modulator_count : x->current->remote_count;
    // Slots emptied by a freed object cannot match, as o is not null here.
    for (t_atom_long i = 0; objects && i < n; ++i)
        if (objects[i] == o) {
            if (out)
                *out = i;
            return ERR_NONE;
        }
    return ERR_FAILED;
}

t_zov_err hub_getremoteindex(t_param_hub *x, t_symbol *path, t_atom_long *out)
{
    return remote_index(x, path, out, false);
}

t_zov_err hub_getmodulateindex(t_param_hub *x, t_symbol *path, t_atom_long *out)
{
    return remote_index(x, path, out, true);
}

void *hub_resendremotes(t_param_hub *x)
{
    if (!x->current)
        return nullptr;
    // The array and count are read anew on each pass, so a "relink" that swaps the data does not
    // leave the loop on an old array. Emptied slots are skipped.
    for (t_atom_long i = 0; x->current->remotes && i < x->current->remote_count; ++i)
        if (x->current->remotes[i])
            object_method(x->current->remotes[i], sym("relink"));
    return nullptr;
}

void add_direct(t_class *c, method m, const char *name)
{
    class_addmethod(c, m, name, ATOM_PRIVATE, 0);
}

} // namespace

// Tells the device only when the file table holds this very record under its long name. A record
// not gathered yet, or one whose name is held by another, stays silent.
void param_hub_fileref_changed(t_param_object *r)
{
    auto *x = param_hub_is(r->hub) ? reinterpret_cast<t_param_hub *>(r->hub) : nullptr;
    if (!x || !x->plug_device || file_record(x, r->parameter_longname) != r)
        return;
    object_method(x->plug_device, sym("fileref_changed"), r->parameter_longname, r->parameter_fileref_path);
}

// The names are what the host calls by. Handlers with an out pointer return an error code and
// write the answer through it, so callers must not take the return value for the answer.
void param_hub_device_methods(t_class *c)
{
    add_direct(c, fn_cast<method>(hub_devicestate), "devicestate");
    add_direct(c, fn_cast<method>(hub_getdevicestate), "getdevicestate");
    add_direct(c, fn_cast<method>(hub_wantsfocus), "wantsfocus");
    add_direct(c, fn_cast<method>(hub_unselectdevice), "unselectdevice");
    add_direct(c, fn_cast<method>(hub_setparamactive), "setparamactive");
    add_direct(c, fn_cast<method>(hub_selectparambyindex), "selectparambyindex");
    add_direct(c, fn_cast<method>(hub_boxclicked), "boxclicked");
    add_direct(c, fn_cast<method>(hub_getfilerefcount), "getfilerefcount");
    add_direct(c, fn_cast<method>(hub_getfilerefname), "getfilerefname");
    add_direct(c, fn_cast<method>(hub_openfileref), "openfileref");
    add_direct(c, fn_cast<method>(hub_clearfileref), "clearfileref");
    add_direct(c, fn_cast<method>(hub_filerefprogress), "filerefprogress");
    add_direct(c, fn_cast<method>(hub_filerefdecodemode), "filerefdecodemode");
    add_direct(c, fn_cast<method>(hub_filerefdecode_begin), "filerefdecode_begin");
    add_direct(c, fn_cast<method>(hub_filerefdecode_end), "filerefdecode_end");
    add_direct(c, fn_cast<method>(hub_getremotecount), "getremotecount");
    add_direct(c, fn_cast<method>(hub_getmodulatecount), "getmodulatecount");
    add_direct(c, fn_cast<method>(hub_getremoteindex), "getremoteindex");
    add_direct(c, fn_cast<method>(hub_getmodulateindex), "getmodulateindex");
    add_direct(c, fn_cast<method>(hub_resendremotes), "resendremotes");
}
