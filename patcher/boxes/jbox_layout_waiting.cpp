// A box with a fixed width or a line count keeps them in "boxtextinfo" in
// its extension store. Most boxes have none: for them a mark on the
// extension record stands for the entry, which would cost an entry, a slot
// list and an order element in the store.
#include "patcher/boxes/jbox_layout_waiting.h"

#include "core/object/instances/obex.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/symbol.h"

#include "patcher/boxes/jbox_internal.h"

namespace {

t_symbol *info_key()
{
    return JBOX_SYM("boxtextinfo");
}

t_object *stored_info(t_object *box)
{
    t_object *info = nullptr;
    object_obex_lookup(box, info_key(), &info);
    return info;
}

bool zeros_marked(t_object *box)
{
    const t_obex_record *rec = object_obex_record(box);
    return rec && (rec->flags & kObexFlagLayoutZeros);
}

}

void jbox_layout_wait(t_jbox *b, const jbox_waiting_layout &layout)
{
    if (!layout.fixwidth && !layout.linecount && !layout.presentation_linecount) {
        if (t_obex_record *rec = object_obex_record_enforce(b))
            rec->flags |= kObexFlagLayoutZeros;
        return;
    }
    t_atom info[3];
    atom_setlong(info, layout.fixwidth);
    atom_setlong(info + 1, layout.linecount);
    atom_setlong(info + 2, layout.presentation_linecount);
    object_obex_store(b, info_key(), reinterpret_cast<t_object *>(atomarray_new(3, info)));
}

bool jbox_layout_waiting(t_object *box, jbox_waiting_layout *out)
{
    *out = {};
    if (t_object *info = stored_info(box)) {
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(info), &ac, &av);
        out->fixwidth = ac > 0 ? atom_getlong(av) : 0;
        out->linecount = ac > 1 ? atom_getlong(av + 1) : 0;
        out->presentation_linecount = ac > 2 ? atom_getlong(av + 2) : 0;
        return true;
    }
    return zeros_marked(box);
}

bool jbox_layout_take(t_object *box, jbox_waiting_layout *out)
{
    if (!jbox_layout_waiting(box, out))
        return false;
    if (t_obex_record *rec = object_obex_record(box))
        rec->flags &= ~kObexFlagLayoutZeros;
    if (stored_info(box))
        object_obex_store(box, info_key(), nullptr);
    return true;
}
