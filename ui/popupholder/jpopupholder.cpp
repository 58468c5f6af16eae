/*
 * Wraps a JUCE popup component as a kernel object. Creation builds the component around the given
 * patcher view, sizes it, applies a dictionary of attributes and then places it by its toolbar
 * button. Most attributes go through one table of accessors, which a shared getter and setter
 * search by attribute name. The vis and invis messages lead to the component's show and hide, and
 * a dismissal by the component comes back as invis, so both ways of closing run the same code. The
 * object owns the component and deletes it when freed.
 */
#include "ui/popupholder/jpopupholder.h"
#include "ui/popupholder/popup_holder_component.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <algorithm>

namespace {

// Null until the class is registered; jpopupholder_initclass uses it to run its setup once.
t_class *s_class = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Needs a component, so it is valid from the point in jpopupholder_new where the component is made
// until holder_free deletes it.
JPopupHolderComponent &holder(t_jpopupholder *x)
{
    return *x->component;
}

// Readies *av for one atom and sets the count to 1. A getter writes its value only after this has
// returned 0.
t_zov_err one_atom(long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc))
        return -1;
    *ac = 1;
    return 0;
}

// The attributes held by the component: one getter and setter each.
struct field {
    const char *name;
    // A function rather than a symbol, so the type symbol is read when the class is set up and not
    // while this static table is being built.
    t_symbol *(*type)();
    void (*get)(JPopupHolderComponent &, t_atom *);
    // field_set has checked that there is at least one atom, so a setter may read av without a
    // test of its own.
    void (*set)(JPopupHolderComponent &, long ac, t_atom *av);
};

t_symbol *char_type()
{
    return _sym_char;
}
t_symbol *float_type()
{
    return _sym_float32;
}
t_symbol *object_type()
{
    return _sym_object;
}
t_symbol *symbol_type()
{
    return _sym_symbol;
}

// A new row is enough to add a one-value attribute, since jpopupholder_initclass registers
// whatever the table holds. Setters that change the look repaint, and those that affect layout go
// through a component method.
const field fields[] = {
    {"ownerview", object_type, [](JPopupHolderComponent &h, t_atom *a) { atom_setobj(a, h.ownerview); },
     [](JPopupHolderComponent &h, long, t_atom *av) { h.ownerview = static_cast<t_object *>(atom_getobj(av)); }},
    {"toolbarcmd", symbol_type, [](JPopupHolderComponent &h, t_atom *a) { atom_setsym(a, h.toolbarcmd ? h.toolbarcmd : gensym("")); },
     [](JPopupHolderComponent &h, long, t_atom *av) { h.toolbarcmd = atom_getsym(av); }},
    {"followownerview", char_type, [](JPopupHolderComponent &h, t_atom *a) { atom_setlong(a, h.followownerview); },
     [](JPopupHolderComponent &h, long, t_atom *av) { h.followownerview = atom_getlong(av) != 0; }},
    {"ignorekeypresses", char_type, [](JPopupHolderComponent &h, t_atom *a) { atom_setlong(a, h.ignorekeypresses); },
     [](JPopupHolderComponent &h, long, t_atom *av) { h.ignorekeypresses = atom_getlong(av) != 0; }},
    {"positioninsidetoolbar", char_type,
     [](JPopupHolderComponent &h, t_atom *a) { atom_setlong(a, h.positioninsidetoolbar); },
     [](JPopupHolderComponent &h, long, t_atom *av) { h.positioninsidetoolbar = atom_getlong(av) != 0; }},
    {"drawarrow", char_type, [](JPopupHolderComponent &h, t_atom *a) { atom_setlong(a, h.drawarrow); },
     [](JPopupHolderComponent &h, long, t_atom *av) {
         h.drawarrow = atom_getlong(av) != 0;
         h.repaint();
     }},
    {"candragbackground", char_type, [](JPopupHolderComponent &h, t_atom *a) { atom_setlong(a, h.candragbackground); },
     [](JPopupHolderComponent &h, long, t_atom *av) { h.candragbackground = atom_getlong(av) != 0; }},
    {"clickscreenshouldblockmouse", char_type,
     [](JPopupHolderComponent &h, t_atom *a) { atom_setlong(a, h.clickscreenshouldblockmouse); },
     [](JPopupHolderComponent &h, long, t_atom *av) {
         h.clickscreenshouldblockmouse = atom_getlong(av) != 0;
         // Makes or updates the covering component at once, so the change also works on a popup
         // that is already open.
         h.setupClickScreenComponent();
     }},
    {"borderthickness", float_type, [](JPopupHolderComponent &h, t_atom *a) { atom_setfloat(a, h.borderthickness); },
     [](JPopupHolderComponent &h, long, t_atom *av) { h.setBorderThickness(static_cast<float>(atom_getfloat(av))); }},
    {"bordercornersize", float_type, [](JPopupHolderComponent &h, t_atom *a) { atom_setfloat(a, h.bordercornersize); },
     [](JPopupHolderComponent &h, long, t_atom *av) {
         h.bordercornersize = static_cast<float>(atom_getfloat(av));
         h.repaint();
     }},
    {"toolbaroffset", float_type, [](JPopupHolderComponent &h, t_atom *a) { atom_setfloat(a, h.toolbaroffset); },
     [](JPopupHolderComponent &h, long, t_atom *av) {
         // The attribute is a float but the offset is kept in whole pixels, cut toward zero: 7.9
         // is stored as 7.
         h.toolbaroffset = static_cast<int>(atom_getfloat(av));
         h.repaint();
     }},
    {"animationtime", float_type, [](JPopupHolderComponent &h, t_atom *a) { atom_setfloat(a, h.animationtime); },
     [](JPopupHolderComponent &h, long, t_atom *av) { h.animationtime = static_cast<int>(atom_getfloat(av)); }},
    {"animationgrowpos", char_type, [](JPopupHolderComponent &h, t_atom *a) { atom_setlong(a, h.animationgrowpos); },
     [](JPopupHolderComponent &h, long, t_atom *av) { h.animationgrowpos = static_cast<int>(atom_getlong(av)); }},
    {"followedges", char_type, [](JPopupHolderComponent &h, t_atom *a) { atom_setlong(a, h.followedges); },
     [](JPopupHolderComponent &h, long, t_atom *av) { h.setFollowEdges(static_cast<int>(atom_getlong(av))); }},
    {"animationlistener", object_type,
     [](JPopupHolderComponent &h, t_atom *a) { atom_setobj(a, h.animationlistener); },
     [](JPopupHolderComponent &h, long, t_atom *av) { h.animationlistener = static_cast<t_object *>(atom_getobj(av)); }},
};

// Finds the row by comparing symbol pointers, which works because gensym gives the same symbol for
// the same text. An attribute outside the table gives null, which both callers turn into an error.
const field *field_of(t_object *attr)
{
    auto *name = static_cast<t_symbol *>(object_method(attr, _sym_getname));
    for (const field &f : fields)
        if (name == S(f.name))
            return &f;
    return nullptr;
}

t_zov_err field_get(t_jpopupholder *x, t_object *attr, long *ac, t_atom **av)
{
    const field *f = field_of(attr);
    if (!f || one_atom(ac, av))
        return -1;
    f->get(holder(x), *av);
    return 0;
}

t_zov_err field_set(t_jpopupholder *x, t_object *attr, long ac, t_atom *av)
{
    const field *f = field_of(attr);
    if (!f || ac < 1 || !av)
        return -1;
    f->set(holder(x), ac, av);
    return 0;
}

t_zov_err colour_get(t_jpopupholder *x, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc_array(4, ac, av, &alloc))
        return -1;
    const juce::Colour c = holder(x).bordercolor;
    // Channels of 0 to 255 become 0 to 1, so 51 is reported as 0.2.
    atom_setfloat(*av, c.getRed() / 255.0);
    atom_setfloat(*av + 1, c.getGreen() / 255.0);
    atom_setfloat(*av + 2, c.getBlue() / 255.0);
    atom_setfloat(*av + 3, c.getAlpha() / 255.0);
    *ac = 4;
    return 0;
}

t_zov_err colour_set(t_jpopupholder *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return -1;
    // Components that are not given keep these defaults, so a single 0.5 means (0.5, 0, 0, 1) and
    // is stored as bytes 128, 0, 0, 255. Clamping comes before the conversion because a value out
    // of range would not fit a byte.
    double v[4] = {0, 0, 0, 1};
    for (long i = 0; i < 4 && i < ac; ++i)
        v[i] = std::clamp(atom_getfloat(av + i), 0.0, 1.0);
    auto byte = [](double d) { return static_cast<juce::uint8>(std::lround(d * 255)); };
    holder(x).setBorderColour(juce::Colour(byte(v[0]), byte(v[1]), byte(v[2]), byte(v[3])));
    return 0;
}

void holder_free(t_jpopupholder *x)
{
    // The component's destructor detaches the view's patcher component without deleting it, so the
    // view keeps its own parts.
    delete x->component;
    x->component = nullptr;
}

void *holder_notify(t_jpopupholder *)
{
    return nullptr;
}

void holder_vis(t_jpopupholder *x)
{
    // An auto-dismissing holder is shown modal, which is how it learns of a click outside. The
    // flag is read here, so changing it on an open popup takes effect at the next vis.
    holder(x).show(x->autodismiss != 0);
}

void holder_invis(t_jpopupholder *x)
{
    JPopupHolderComponent &h = holder(x);
    t_object *patcher = nullptr;
    if (x->patcherview)
        patcher = static_cast<t_object *>(object_method(x->patcherview, S("getpatcher")));
    // The place is stored in the patcher before hiding. It is the whole holder with its border and
    // arrow margins, not just the content. Without a patcher the popup is simply hidden.
    if (patcher) {
        const auto b = h.getBounds();
        t_atom r[4];
        atom_setfloat(r, b.getX());
        atom_setfloat(r + 1, b.getY());
        atom_setfloat(r + 2, b.getWidth());
        atom_setfloat(r + 3, b.getHeight());
        object_attr_setvalueof(patcher, S("defrect"), 4, r);
    }
    h.hide();
}

void holder_getrect(t_jpopupholder *x, t_rect *r)
{
    const auto b = holder(x).getRect();
    *r = {static_cast<double>(b.getX()), static_cast<double>(b.getY()), static_cast<double>(b.getWidth()),
          static_cast<double>(b.getHeight())};
}

void holder_setrect(t_jpopupholder *x, t_rect *r)
{
    holder(x).setRect(r->x, r->y, r->width, r->height);
}

// Detaches the follower while a window rectangle is being set. The matching didsetwindowrect makes
// a new one, which measures its offset from the positions at that time, so the two messages belong
// together.
void holder_willsetwindowrect(t_jpopupholder *x)
{
    holder(x).removeWindowFollower();
}

void holder_didsetwindowrect(t_jpopupholder *x)
{
    holder(x).addWindowFollower();
}

// The component's constructor turns keyboard focus off, so this gives null unless focus has been
// turned on since.
void holder_getdefaultfocuscomponent(t_jpopupholder *x, juce::Component **out)
{
    *out = holder(x).getWantsKeyboardFocus() ? x->component : nullptr;
}

void holder_getcomponentpeer(t_jpopupholder *x, juce::ComponentPeer **out)
{
    *out = holder(x).getPeer();
}

// The nonzero pointer stands for yes; the component's paint fills the background.
void *holder_paintsbackground(t_jpopupholder *)
{
    return reinterpret_cast<void *>(1);
}

void holder_helpok(t_jpopupholder *, long *flag)
{
    if (flag)
        *flag = 0;
}

}

extern "C" {

void *jpopupholder_new(t_symbol *, long argc, t_atom *argv)
{
    // The view is required, so a missing, null or non-object first argument ends here before
    // anything is allocated.
    if (argc < 1 || !argv || atom_gettype(argv) != ATOM_OBJECT || !atom_getobj(argv))
        return nullptr;
    // The first popup registers the class if that has not been done; later calls return at once.
    jpopupholder_initclass();
    auto *x = static_cast<t_jpopupholder *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->patcherview = static_cast<t_object *>(atom_getobj(argv));
    x->component = new JPopupHolderComponent(x->patcherview);
    // Going through the invis message stores the popup's place before hiding it. The bare x stays
    // valid because the component, and this function with it, is deleted in holder_free.
    x->component->onDismiss = [x] { object_method(x, S("invis")); };
    t_rect r{};
    // The size is set before the attributes, since a border thickness in the dictionary grows the
    // bounds around it. An empty or unreadable rectangle leaves the bounds taken from the patcher
    // component.
    if (object_attr_get_rect(x->patcherview, S("rect"), &r) == 0 && r.width > 0 && r.height > 0)
        holder_setrect(x, &r);
    if (argc > 1 && atom_gettype(argv + 1) == ATOM_OBJECT)
        if (auto *d = static_cast<t_dictionary *>(atom_getobj(argv + 1)); d && object_classname(d) == S("dictionary"))
            attr_dictionary_process(x, d);
    // This comes last because it reads the owner view, command, arrow and offset that the
    // dictionary may have just set. Without a toolbar command it leaves the bounds alone.
    x->component->positionNearToolbarButton();
    return x;
}

void jpopupholder_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("jpopupholder", fn_cast<method>(jpopupholder_new), fn_cast<method>(holder_free),
                           sizeof(t_jpopupholder), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(holder_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_vis), "vis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_invis), "invis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_getrect), "getrect", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_setrect), "setrect", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_willsetwindowrect), "willsetwindowrect", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_didsetwindowrect), "didsetwindowrect", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_getdefaultfocuscomponent), "getdefaultfocuscomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_getcomponentpeer), "getcomponentpeer", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_paintsbackground), "paintsbackground", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(holder_helpok), "helpok", ATOM_PRIVATE, 0);
    for (const field &f : fields)
        class_addattr(c, attribute_new(f.name, f.type(), 0, fn_cast<method>(field_get), fn_cast<method>(field_set)));
    // This value lives in the object itself rather than in the component, so the kernel reads and
    // writes it by offset and needs no accessor.
    class_addattr(c, attr_offset_new("autodismiss", _sym_char, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_jpopupholder, autodismiss))));
    // Four floats do not fit the one-atom table, so the colour has its own getter and setter.
    class_addattr(c, attr_offset_array_new("bordercolor", _sym_float32, 4, 0, fn_cast<method>(colour_get),
                                           fn_cast<method>(colour_set), 0, 0));
    class_register(S("nobox"), c);
    s_class = c;
}

}
