// The path slots of a file preferences window: the slot owner's answers, or
// the global search-path preferences (list 1), whose slots 1 to 4 are the
// built-in ones.
#include "ui/inspector/gui/filepreferences/filepreferences.h"

#include "core/object/messages/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

namespace {

constexpr short search_list = 1;
constexpr long builtin_slots = 4;

t_symbol *S(const char *s)
{
    return gensym(s);
}

void *slot_arg(long slot)
{
    // The slot number travels inside the pointer argument itself; going through t_atom_long first
    // makes the integer as wide as the pointer.
    return reinterpret_cast<void *>(static_cast<t_atom_long>(slot));
}

long answer(t_object *owner, const char *msg, long slot)
{
    return static_cast<long>(reinterpret_cast<t_atom_long>(object_method(owner, S(msg), slot_arg(slot))));
}

// The owner writes its symbol through the last argument. The local starts as null, so an owner
// that writes nothing gives the none() symbol and callers can read s_name without a test.
t_symbol *owner_symbol(t_object *owner, const char *msg, long slot)
{
    t_symbol *s = nullptr;
    object_method(owner, S(msg), slot_arg(slot), &s);
    return s ? s : fp_gui::none();
}

t_symbol *or_none(t_symbol *s)
{
    return s ? s : fp_gui::none();
}

// Old search folders out, new ones in, as the slot's path or flags change.
void swap_search_folder(t_symbol *oldpath, long oldflags, t_symbol *newpath, long newflags)
{
    // Removal comes before adding because slot_setflags passes the same path as old and new: in
    // the other order the folder just added would be taken out again. Null and the none() symbol
    // stand for an empty slot, so neither reaches the search path.
    if (oldpath && oldpath != fp_gui::none())
        path_removenamed(0, oldpath->s_name);
    (void)oldflags;
    if (newpath && newpath != fp_gui::none())
        path_addnamed(search_list, newpath->s_name, newflags ? 1 : 0, 0);
}

}

namespace fp_gui {

t_symbol *none()
{
    static t_symbol *s = gensym("<none>");
    return s;
}

long slot_count(t_object *owner)
{
    if (owner)
        return static_cast<long>(reinterpret_cast<t_atom_long>(object_method(owner, S("pathslot_getprefsize"))));
    return path_getprefsize(search_list);
}

t_symbol *slot_name(t_object *owner, long slot)
{
    if (owner)
        return owner_symbol(owner, "pathslot_getname", slot);
    t_symbol *s = nullptr;
    path_getpreflabel(search_list, static_cast<short>(slot), &s);
    return or_none(s);
}

t_symbol *slot_path(t_object *owner, long slot)
{
    if (owner)
        return owner_symbol(owner, "pathslot_getpath", slot);
    t_symbol *s = nullptr;
    path_getprefstring(search_list, static_cast<short>(slot), &s);
    return or_none(s);
}

long slot_flags(t_object *owner, long slot)
{
    long flags = 0;
    if (owner)
        object_method(owner, S("pathslot_getflags"), slot_arg(slot), &flags);
    else
        path_getprefflags(search_list, static_cast<short>(slot), &flags);
    return flags;
}

bool slot_readonly(t_object *owner, long slot)
{
    // Without an owner slots 1 to 4 are read-only and slot 5 is the first that can be edited.
    return owner ? answer(owner, "pathslot_isreadonly", slot) != 0 : slot <= builtin_slots;
}

bool slot_valid(t_object *owner, long slot)
{
    if (!owner || !object_method_direct_getmethod(owner, S("pathslot_isvalid")))
        return true;
    return answer(owner, "pathslot_isvalid", slot) != 0;
}

void slot_setpath(t_object *owner, long slot, t_symbol *path)
{
    if (owner) {
        object_method(owner, S("pathslot_setpath"), slot_arg(slot), path);
        return;
    }
    // The preference is written whole, so flags and label are read first and handed back
    // unchanged. The old path must also be read before the write, as slot_path would give the new
    // one afterwards.
    const long flags = slot_flags(nullptr, slot);
    t_symbol *label = slot_name(nullptr, slot);
    t_symbol *old = slot_path(nullptr, slot);
    path_setprefstring(search_list, static_cast<short>(slot), path, flags, label, 1);
    if (path != old)
        swap_search_folder(old, flags, path, flags);
}

void slot_setname(t_object *owner, long slot, t_symbol *name)
{
    if (owner) {
        object_method(owner, S("pathslot_setname"), slot_arg(slot), name);
        return;
    }
    // A label has no part in the search, so the folder list stays as it is.
    path_setprefstring(search_list, static_cast<short>(slot), slot_path(nullptr, slot), slot_flags(nullptr, slot),
                       name, 1);
}

void slot_setflags(t_object *owner, long slot, long flags)
{
    if (owner) {
        object_method(owner, S("pathslot_setflags"), slot_arg(slot), reinterpret_cast<void *>(flags));
        return;
    }
    const long old = slot_flags(nullptr, slot);
    t_symbol *path = slot_path(nullptr, slot);
    path_setprefstring(search_list, static_cast<short>(slot), path, flags, slot_name(nullptr, slot), 1);
    // Going from flags 0 to 1 removes the folder and adds it again with 1 as its third argument;
    // equal flags leave the search path alone.
    if (flags != old)
        swap_search_folder(path, old, path, flags);
}

}
