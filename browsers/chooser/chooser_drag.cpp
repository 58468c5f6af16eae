// Rows dragged out of the chooser as files: a drag object per row whose
// role is the item's file kind and whose name is the item's path.
#include "browsers/chooser/chooser.h"

#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/fileformat.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <string>

namespace zov_chooser {

namespace {

// Represents a dragged row as a small object that holds the chooser and a row index.
// chooser_getrowobject checks the row, finds its file kind and builds the object, registering the
// class on first use. The path is not stored: getname looks the item up in the owner's list when
// asked, so the answer follows the list as it is then, and the owner must outlive the object.
struct t_chooserdrag {
    // Kept first, because the object system reaches the struct through a t_object pointer.
    t_object ob;
    long index;
    t_chooser *owner;
    t_symbol *dragrole;
};

t_class *s_drag_class = nullptr;

void chooserdrag_getname(t_chooserdrag *x, t_symbol **name)
{
    if (!name)
        return;
    *name = _sym_nothing;
    t_chooser *o = x->owner;
    item it;
    {
        std::lock_guard<std::mutex> hold(*o->mutex);
        // The list may have shrunk since the drag began; the name then stays _sym_nothing.
        if (x->index < 0 || x->index >= static_cast<long>(o->itemlist->size()))
            return;
        // Copied so that the path calls below run with the mutex released.
        it = (*o->itemlist)[static_cast<size_t>(x->index)];
    }
    const short folder = it.path ? it.path : o->pathid;
    char full[MAX_PATH_CHARS] = "";
    if (folder && path_topathname(folder, it.text.c_str(), full) == 0)
        *name = gensym(full);
    else
        *name = gensym(it.text.c_str());
}

void chooserdrag_dropaction(t_chooserdrag *) {}

void chooserdrag_initclass()
{
    if (s_drag_class)
        return;
    // There is no constructor: chooser_getrowobject allocates the object and fills its fields
    // itself.
    t_class *c = class_new("chooserdrag", nullptr, nullptr, sizeof(t_chooserdrag), nullptr, 0, 0);
    class_addattr(c, attr_offset_new("dragrole", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_chooserdrag, dragrole))));
    class_addmethod(c, fn_cast<method>(chooserdrag_getname), "getname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(chooserdrag_dropaction), "dropaction", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_drag_class = c;
}

}

t_object *chooser_getrowobject(t_chooser *x, t_rowref rr)
{
    // Row references start at 1: reference 1 is index 0, and a null reference gives -1, which the
    // range test rejects.
    const long index = static_cast<long>(reinterpret_cast<t_atom_long>(rr)) - 1;
    t_symbol *kind = nullptr;
    {
        std::lock_guard<std::mutex> hold(*x->mutex);
        if (index < 0 || index >= static_cast<long>(x->itemlist->size()))
            return nullptr;
        const item &it = (*x->itemlist)[static_cast<size_t>(index)];
        // A name whose kind cannot be found yields no drag object.
        if (filekind_getname_fromfilename(it.text.c_str(), 0, &kind) != 0)
            return nullptr;
    }
    chooserdrag_initclass();
    auto *d = static_cast<t_chooserdrag *>(object_alloc(s_drag_class));
    if (!d)
        return nullptr;
    d->index = index;
    d->owner = x;
    d->dragrole = kind;
    return &d->ob;
}

}
