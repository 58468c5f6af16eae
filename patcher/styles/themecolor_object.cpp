// "themecolor": reports and sets one theme colour, named by id or label, and
// bangs when it changes.
#include "core/object/messages/dispatch.h"
#include "objects/control/common/assist_text.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cstddef>
#include <cstring>

namespace {

struct t_themecolor {
    t_object ob;
    t_symbol *color; // the colour name, id or label
    void *out_color;
    void *out_changed;
};

t_class *s_class = nullptr;

// An id first, then a label; posts the error when neither names a colour.
t_object *entry_named(t_themecolor *x, t_symbol *name)
{
    t_object *e = jcolor_lookup(name);
    if (!e)
        e = jcolor_lookup_label(name);
    if (!e)
        object_error(&x->ob, "unknown color name '%s'", name->s_name);
    return e;
}

void report(t_themecolor *x, t_symbol *name)
{
    t_object *e = entry_named(x, name);
    t_jrgba c{};
    // An unknown name has already been posted as an error by entry_named, so nothing is sent. The
    // entry's id is used because x's name may be a label, while jcolor_getcolor takes ids.
    if (!e || jcolor_getcolor(jcolor_getid(e), &c, nullptr) != 0)
        return;
    t_atom av[4];
    jrgba_to_atoms(&c, av);
    outlet_list(x->out_color, nullptr, 4, av);
}

void set_named(t_themecolor *x, t_symbol *name, long ac, t_atom *av)
{
    // Exactly four values are required, although atoms_to_jrgba would accept three and fill in the
    // alpha.
    if (ac != 4 || !name || name == _sym_nothing)
        return;
    t_object *e = entry_named(x, name);
    t_jrgba c{};
    // The null leaves the off colour alone. Setting announces the change through the table, so
    // when the colour is this object's own, themecolor_notify runs and the outlets fire.
    if (e && atoms_to_jrgba(ac, av, &c) == 0)
        jcolor_setcolor(jcolor_getid(e), &c, nullptr);
}

void themecolor_bang(t_themecolor *x)
{
    if (x->color && x->color != _sym_nothing)
        report(x, x->color);
}

void themecolor_list(t_themecolor *x, t_symbol *, long ac, t_atom *av)
{
    set_named(x, x->color, ac, av);
}

void themecolor_anything(t_themecolor *x, t_symbol *s, long ac, t_atom *av)
{
    // The message name is the colour: alone it reports that colour, and followed by four numbers
    // it sets it. The object's own colour name does not change.
    if (ac == 0)
        report(x, s);
    else
        set_named(x, s, ac, av);
}

bool names(t_themecolor *x, t_symbol *id)
{
    // The change is announced by id, while the object may hold an id or a label, so both are
    // compared.
    if (id == x->color)
        return true;
    // With no colour named, changes of this one colour still count. They cause just the bang,
    // because themecolor_bang reports nothing for an empty name.
    if (x->color == _sym_nothing && id == gensym("toolbar_background_active"))
        return true;
    const char *label = jcolor_getlabel(jcolor_lookup(id));
    // A colour without a label, or an id that is not in the table, is compared by its id text.
    return !std::strcmp(label ? label : id->s_name, x->color->s_name);
}

void *themecolor_notify(t_themecolor *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg != gensym("color_modified") || !data || !names(x, static_cast<t_symbol *>(data)))
        return nullptr;
    // The right outlet goes first: the bang is sent before the colour list leaves the left one.
    outlet_bang(x->out_changed);
    themecolor_bang(x);
    return nullptr;
}

void themecolor_assist(t_themecolor *, void *, long kind, long index, char *dst)
{
    if (kind != control_assist::kOutlet)
        control_assist::write(dst, "list Sets Color, bang Reports Color");
    else
        control_assist::write(dst, index == 0 ? "(list) Color Value" : "bang When Color Changes");
}

void themecolor_free(t_themecolor *x)
{
    // The table outlives the object and would otherwise go on notifying it.
    object_detach_byptr(x, jcolor_table());
}

void *themecolor_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_themecolor *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // The first argument counts as a colour name when it comes before the attribute arguments. In
    // "foo @color bar" it is "foo" at first, and attr_args_process then changes it to "bar"; with
    // "@color bar" alone the start is empty.
    x->color = ac > 0 && atom_gettype(av) == ATOM_SYMBOL && attr_args_offset(ac, av) > 0 ? atom_getsym(av)
                                                                                         : _sym_nothing;
    // Made right to left.
    x->out_changed = outlet_new(x, "bang");
    x->out_color = outlet_new(x, nullptr);
    attr_args_process(x, ac, av);
    // Attached last, when the colour and both outlets that themecolor_notify uses are in place.
    object_attach_byptr_register(x, jcolor_table(), gensym("nobox"));
    return x;
}

}

extern "C" void themecolor_initclass(void)
{
    if (s_class)
        return;
    jcolor_initclass();
    s_class = class_new("themecolor", fn_cast<method>(themecolor_new), fn_cast<method>(themecolor_free),
                        sizeof(t_themecolor), nullptr, ATOM_VARARGS, 0);
    class_addmethod(s_class, fn_cast<method>(themecolor_bang), "bang", 0);
    class_addmethod(s_class, fn_cast<method>(themecolor_list), "list", ATOM_VARARGS, 0);
    class_addmethod(s_class, fn_cast<method>(themecolor_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(s_class, fn_cast<method>(themecolor_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(s_class, fn_cast<method>(themecolor_assist), "assist", ATOM_PRIVATE, 0);
    class_addattr(s_class,
                  attr_offset_new("color", _sym_symbol, 0, nullptr, nullptr, offsetof(t_themecolor, color)));
    class_attr_addattr_parse(s_class, _sym_color, "label", _sym_symbol, 0, "\"Color Name\"");
    class_attr_addattr_parse(s_class, _sym_color, "basic", _sym_long, 0, "1");
    class_register(gensym("box"), s_class);
}
