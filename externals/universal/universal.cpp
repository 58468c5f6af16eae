// The patcher is walked with its own "iterate"; while one object takes the
// message the box is busy, so a message that comes back into it during the
// walk reaches nobody and cannot loop.
#include "universal.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_iterate.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstdio>

namespace {

// `busy` is raised while one object takes a message. `patcher` may be null, and then nothing is
// delivered.
struct t_universal {
    t_object ob;
    t_object *patcher;
    char descend;
    char busy;
};

t_class *s_class = nullptr;

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// One walk's message: the class it goes to and what it says.
struct delivery {
    // Lives on the stack of universal_deliver, whose walk hands its address to deliver_to for each
    // object.
    t_universal *x;
    t_symbol *classname;
    t_symbol *selector;
    long ac;
    t_atom *av;
};

long deliver_to(void *arg, t_object *o)
{
    auto *d = static_cast<delivery *>(arg);
    t_universal *x = d->x;
    if (x->busy)
        return 0;
    // The class name "anything" matches every object. Symbols are unique per text, so comparing
    // pointers is enough.
    if (d->classname != gensym("anything") && object_classname(o) != d->classname)
        return 0;
    x->busy = 1;
    object_method_typed(o, d->selector, d->ac, d->av, nullptr);
    x->busy = 0;
    // Zero lets the walk go on to the next object.
    return 0;
}

// A leading symbol is the selector; a leading number is "int" or "float"
// alone and "list" with more.
void universal_deliver(t_universal *x, t_symbol *classname, long ac, t_atom *av)
{
    if (ac < 1 || !x->patcher)
        return;
    delivery d{x, classname, nullptr, ac, av};
    switch (atom_gettype(av)) {
    case ATOM_SYMBOL:
        // The selector is taken off the arguments: "set 5" sends "set" with the one atom 5.
        d.selector = atom_getsym(av);
        d.ac = ac - 1;
        d.av = av + 1;
        break;
    case ATOM_FLOAT:
        d.selector = gensym(ac == 1 ? "float" : "list");
        break;
    case ATOM_LONG:
        // The number stays among the arguments: 5 alone goes out as "int" 5, and 5 6 as "list" 5
        // 6.
        d.selector = gensym(ac == 1 ? "int" : "list");
        break;
    default:
        return;
    }
    // Subpatchers are entered only when `descend` is on at the moment of the message.
    const long flags = JPATCHER_ITERATE_SKIPEMPTY | (x->descend ? JPATCHER_ITERATE_SUBPATCHERS : 0);
    t_object *stoppedat = nullptr;
    object_method(x->patcher, gensym("iterate"), reinterpret_cast<void *>(&deliver_to), &d,
                  reinterpret_cast<void *>(flags), &stoppedat);
}

// The message name is the class name: "toggle set 1" sends "set 1" to the toggle objects.
void universal_anything(t_universal *x, t_symbol *s, long ac, t_atom *av)
{
    universal_deliver(x, s, ac, av);
}

// Takes the class from the first argument, which also reaches classes whose names are messages of
// this box: "send int 5" goes to the "int" objects, while "int 5" ends in a method that does
// nothing.
void universal_send(t_universal *x, t_symbol *, long ac, t_atom *av)
{
    // Needs a class name and at least one atom of message after it.
    if (ac < 2 || atom_gettype(av) != ATOM_SYMBOL)
        return;
    universal_deliver(x, atom_getsym(av), ac - 1, av + 1);
}

// A class name alone says nothing to anybody.
void universal_nothing(t_universal *) {}
void universal_nothing_long(t_universal *, t_atom_long) {}
void universal_nothing_float(t_universal *, double) {}
void universal_nothing_list(t_universal *, t_symbol *, long, t_atom *) {}

void universal_assist(t_universal *, void *, long io, long, char *text)
{
    if (io == 1)
        std::snprintf(text, 512, "%s", "Class Name and Message");
}

void *universal_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_universal *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // "#P" is bound to the patcher while its boxes are being made, so it has to be read here and
    // kept.
    x->patcher = static_cast<t_object *>(gensym("#P")->s_thing);
    x->descend = 0;
    x->busy = 0;
    // An offset above 0 means that a plain argument stands before the attributes.
    if (attr_args_offset(ac, av) > 0)
        x->descend = atom_getlong(av) != 0;
    // Runs after the plain argument, so "universal 1 @descend 0" ends with descend off.
    attr_args_process(x, ac, av);
    return x;
}

} // namespace

void universal_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("universal", as_method(universal_new), nullptr, sizeof(t_universal), nullptr,
                           ATOM_VARARGS, 0);
    class_addmethod(c, as_method(universal_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(universal_send), "send", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(universal_nothing), "bang", 0);
    class_addmethod(c, as_method(universal_nothing_long), "int", ATOM_LONG, 0);
    class_addmethod(c, as_method(universal_nothing_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, as_method(universal_nothing_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(universal_assist), "assist", ATOM_PRIVATE, 0);
    // The attribute works on the field through its offset and as a "char", so the field's type and
    // this name must change together.
    class_addattr(c, attr_offset_new("descend", gensym("char"), 0, nullptr, nullptr, offsetof(t_universal, descend)));
    class_attr_addattr_parse(c, gensym("descend"), "style", gensym("symbol"), 0, "onoff");
    class_attr_addattr_format(c, gensym("descend"), "label", gensym("symbol"), 0, "s", gensym("Descend into Subpatchers"));
    class_attr_addattr_parse(c, gensym("descend"), "basic", gensym("long"), 0, "1");
    class_register(gensym("box"), c);
    s_class = c;
}
