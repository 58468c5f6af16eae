// The "projectview" box class: its attributes, the component it gives each
// patcher view, and the messages the project sends it.
#include "projects/window/projectview.h"
#include "projects/window/projectview_component.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cmath>
#include <cstddef>

namespace {

// Keeps the state of a project view box (model, filter text, name, drag role) and links it to the
// component that draws the tree. Messages and attribute setters store a value or pass the call on,
// and changes of model or filter make the component rebuild its tree. The component pointer is
// null until newpatcherview arrives, so the code tests it before each use. Box and component may
// go in either order: projectview_free tells the component, and the component's destructor clears
// the pointer in the box. projectview_initclass must run before a box can be made.
t_class *s_class = nullptr;
// One height shared by the boxes of this class; item rows read it through projectview_itemheight
// and round it to whole pixels.
double s_itemheight = 24;

// Given to both jbox_initclass and jbox_new, so the class and its boxes are set up with the same
// flags.
constexpr long k_box_flags = 67;

t_symbol *S(const char *s)
{
    return gensym(s);
}

void redraw(t_projectview *x)
{
    jbox_redraw(&x->box);
}

void projectview_patcherview_vis(t_projectview *x, t_object *view)
{
    if (!view)
        return;
    // The view needs a registration before the box can attach to it, so an unregistered one gets a
    // unique name first.
    if (!object_findregistered(_sym_nobox, object_attr_getsym(view, _sym_name)))
        object_register(_sym_nobox, symbol_unique(), view);
    object_attach_byptr(x, view);
    x->watchedview = view;
}

// Only the view being watched is detached; a message about another view leaves the link as it is.
void projectview_patcherview_invis(t_projectview *x, t_object *view)
{
    if (view && x->watchedview == view) {
        object_detach_byptr(x, view);
        x->watchedview = nullptr;
    }
}

// The view watched goes away before the box when its window closes first.
void *projectview_notify(t_projectview *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    // Clearing the pointer here keeps projectview_free from detaching from a view that no longer
    // exists. The message still goes on to jbox_notify.
    if (msg == _sym_free && sender == x->watchedview)
        x->watchedview = nullptr;
    return jbox_notify(&x->box, s, msg, sender, data);
}

void projectview_newpatcherview(t_projectview *x, t_object *view)
{
    // The component's constructor builds the tree at once, so a model set earlier shows without a
    // refresh.
    auto *c = new ProjectViewComponent(x, view);
    c->setVisible(true);
    x->component = c;
    if (view)
        object_method(view, _sym_setcontainedcomponent, x, c);
}

void projectview_nothing(t_projectview *, t_object *) {}

void projectview_size(t_projectview *x, double height)
{
    s_itemheight = height;
    // Row heights are asked for again after this call; a height of 30.4 gives rows of 30 pixels.
    if (x->component)
        x->component->getRoot()->treeHasChanged();
    redraw(x);
}

void projectview_refresh(t_projectview *x)
{
    if (x->component)
        x->component->regenerateTree();
    redraw(x);
}

void projectview_getname(t_projectview *x, t_symbol **name)
{
    if (name)
        *name = x->name;
}

void projectview_setname(t_projectview *x, t_symbol *name)
{
    x->name = name ? name : S("");
}

// Both results stay untouched when there is no component or no item row is selected, so the caller
// must set them beforehand.
void projectview_getselection(t_projectview *x, t_symbol **category, t_symbol **name)
{
    if (x->component)
        x->component->getSelection(category, name);
}

void projectview_restoreselection(t_projectview *x, t_symbol *category, t_symbol *name)
{
    if (x->component && category && name && name->s_name[0])
        x->component->restoreSelection(category, name);
}

void projectview_deselect(t_projectview *x)
{
    if (x->component)
        x->component->deselect();
}

t_zov_err set_filtertext(t_projectview *x, t_object *, long ac, t_atom *av)
{
    t_symbol *text = ac > 0 && av ? atom_getsym(av) : S("");
    // Symbols are unique per text, so comparing pointers compares the texts, and setting the same
    // filter again costs no rebuild.
    if (text == x->filtertext)
        return ERR_NONE;
    x->filtertext = text;
    if (x->component)
        x->component->regenerateTree();
    return ERR_NONE;
}

// An object atom, or a long holding the object's address.
t_zov_err set_model(t_projectview *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    // Only the bare pointer is kept and nothing is attached to the model, so the model must stay
    // alive while it is set here. An address of 0 clears it and leaves the tree empty.
    if (atom_gettype(av) == ATOM_OBJECT)
        x->model = static_cast<t_object *>(atom_getobj(av));
    else if (atom_gettype(av) == ATOM_LONG)
        x->model = reinterpret_cast<t_object *>(static_cast<t_ptr_int>(atom_getlong(av)));
    else
        return ERR_FAILED;
    if (x->component)
        x->component->regenerateTree();
    return ERR_NONE;
}

void *projectview_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = static_cast<t_projectview *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Cleared before jbox_new because object_free on the failure path runs projectview_free, which
    // tests these fields.
    x->component = nullptr;
    x->model = x->watchedview = nullptr;
    if (jbox_new(&x->box, k_box_flags, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    attr_dictionary_process(x, d);
    x->name = x->dragrole = x->filtertext = S("");
    jbox_ready(&x->box);
    return x;
}

// The links to the view and the component are cut while the box is still whole; jbox_free comes
// last.
void projectview_free(t_projectview *x)
{
    if (x->watchedview)
        object_detach_byptr(x, x->watchedview);
    if (x->component)
        x->component->forgetBox();
    x->component = nullptr;
    jbox_free(&x->box);
}

} // namespace

double projectview_itemheight()
{
    return s_itemheight;
}

extern "C" {

void projectview_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("projectview", fn_cast<method>(projectview_new), fn_cast<method>(projectview_free),
                           sizeof(t_projectview), nullptr, ATOM_VARARGS, 0);
    // Makes the constructor receive its arguments as a dictionary; projectview_new returns null
    // without one.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, k_box_flags);
    class_addmethod(c, fn_cast<method>(projectview_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(projectview_patcherview_vis), "patcherview_vis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(projectview_patcherview_invis), "patcherview_invis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(projectview_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(projectview_nothing), "freepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(projectview_size), "size", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(projectview_refresh), "refresh", 0);
    class_addmethod(c, fn_cast<method>(projectview_getname), "getname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(projectview_setname), "setname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(projectview_getselection), "getselection", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(projectview_restoreselection), "restoreselection", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(projectview_deselect), "deselect", 0);
    class_addattr(c, attr_offset_new("filtertext", _sym_symbol, 0, nullptr, fn_cast<method>(set_filtertext),
                                     static_cast<long>(offsetof(t_projectview, filtertext))));
    // With no setter given, a new value is stored straight into the field and no rebuild follows,
    // unlike filtertext and model.
    class_addattr(c, attr_offset_new("dragrole", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_projectview, dragrole))));
    class_addattr(c, attr_offset_new("model", _sym_object, 0, nullptr, fn_cast<method>(set_model),
                                     static_cast<long>(offsetof(t_projectview, model))));
    class_attr_addattr_parse(c, S("model"), "invisible", _sym_long, 0, "1");
    class_attr_addattr_parse(c, _sym_patching_rect, "default", _sym_float64, 0, "0. 0. 200. 200.");
    class_register(_sym_box, c);
    s_class = c;
}

}
