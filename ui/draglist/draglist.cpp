// The "draglist" object: made by an owner box, it gives each patcher view of
// the box a list component and passes the owner's requests on to it.
#include "ui/draglist/draglist.h"
#include "ui/draglist/playlist_component.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"


namespace {

// Keeps the object that stands between an owner box and its on-screen list. A new patcher view
// makes a PlaylistComponent and hands it to the view, after which x->list and x->root are borrowed
// pointers. They are set together and cleared together by the component's destructor, so either
// side may go first: draglist_free tells a living list that its draglist is gone. Requests that
// arrive while there is no list leave the components alone.
t_class *s_class = nullptr;

void *draglist_new(t_object *owner)
{
    auto *x = static_cast<t_draglist *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->patcherview = nullptr;
    x->root = nullptr;
    x->list = nullptr;
    // Kept here as well as in the list, so a height set before a view exists reaches the list made
    // later.
    x->itemheight = 30.0;
    return x;
}

// The list belongs to the view's box component once handed over.
void draglist_free(t_draglist *x)
{
    if (x->list)
        x->list->setDraglistGone();
}

void draglist_newpatcherview(t_draglist *x, t_object *pv)
{
    x->patcherview = pv;
    // The constructor already fills the rows, so the owner must be able to answer getnumitems by
    // now.
    auto *list = new PlaylistComponent(pv, x, x->owner);
    list->setItemHeight(x->itemheight);
    list->setVisible(true);
    object_method(pv, _sym_setcontainedcomponent, x->owner, list);
    x->root = list->getRoot();
    x->list = list;
}

void draglist_freepatcherview(t_draglist *, t_object *) {}

void redraw_owner(t_draglist *x)
{
    if (x->owner)
        jbox_redraw(reinterpret_cast<t_jbox *>(x->owner));
}

void draglist_size(t_draglist *x, double height)
{
    if (height == x->itemheight)
        return;
    x->itemheight = height;
    if (x->list) {
        x->list->setItemHeight(height);
        // The component only stores the height; the tree lays its rows out again when told that it
        // changed.
        x->root->treeHasChanged();
    }
    redraw_owner(x);
}

void draglist_refresh(t_draglist *x)
{
    if (x->list)
        x->list->regenerateTree();
    redraw_owner(x);
}

void draglist_bgcolor(t_draglist *x, t_symbol *, long argc, t_atom *argv)
{
    // Needs at least red, green and blue; alpha defaults to 1.
    if (!x->list || argc < 3)
        return;
    t_jrgba c{atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2),
              argc > 3 ? atom_getfloat(argv + 3) : 1.0};
    x->list->setBackgroundColour(c);
}

void draglist_showview(t_draglist *x)
{
    if (x->list)
        x->list->setVisible(true);
}

void draglist_repaintitem(t_draglist *x, long index)
{
    // With five rows, indexes 0 to 4 pass and others are ignored.
    if (!x->root || index < 0 || index >= x->root->getNumSubItems())
        return;
    x->root->getSubItem(static_cast<int>(index))->repaintItem();
}

}

extern "C" {

void draglist_initclass(void)
{
    // Later calls return here, so the class is registered once.
    if (s_class)
        return;
    t_class *c = class_new("draglist", fn_cast<method>(draglist_new), fn_cast<method>(draglist_free),
                           sizeof(t_draglist), nullptr, ATOM_OBJECT, 0);
    class_addmethod(c, fn_cast<method>(draglist_newpatcherview), "newpatcherview", ATOM_OBJECT, 0);
    class_addmethod(c, fn_cast<method>(draglist_freepatcherview), "freepatcherview", ATOM_OBJECT, 0);
    class_addmethod(c, fn_cast<method>(draglist_size), "size", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(draglist_refresh), "refresh", 0);
    class_addmethod(c, fn_cast<method>(draglist_bgcolor), "bgcolor", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(draglist_showview), "showview", 0);
    class_addmethod(c, fn_cast<method>(draglist_repaintitem), "repaintitem", ATOM_LONG, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}

}
