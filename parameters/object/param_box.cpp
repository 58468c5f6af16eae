// The "param" box: a box that is nothing but a parameter. It sends its value
// and normalised value whenever the parameter system writes it, and inside
// an abstraction publishes its value as an attribute of the holding object.
#include "parameters/object/param_box.h"

#include "zov/parameter.h"

#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/patcher_hierarchy.h"
#include "zov/atom.h"
#include "zov/atombuf.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>

namespace {

struct t_param_box {
    t_object ob;
    void *obex;
    t_atom value;
    void *value_outlet;
    void *normalized_outlet;
    t_object *assoc;
    t_symbol *published_name;
};

t_class *s_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_symbol *horizon_key()
{
    static t_symbol *const s = gensym("param_eventhorizon");
    return s;
}

bool has_value(const t_param_box *x)
{
    return atom_gettype(&x->value) != ATOM_NONE;
}

void clear_value(t_param_box *x)
{
    if (atom_gettype(&x->value) == ATOM_OBJECT && atom_getobj(&x->value))
        object_free(atom_getobj(&x->value));
    atom_setlong(&x->value, 0);
    x->value.a_type = ATOM_NONE;
}

// The record, when the box is in parameter mode.
t_param_object *active_record(t_param_box *x)
{
    t_param_object *r = param_record_of(x);
    return r && object_attr_getlong(x, sym("parameter_enable")) ? r : nullptr;
}

bool has_own_file(t_object *patcher)
{
    t_symbol *file = object_attr_get(patcher, sym("filepath")) ? object_attr_getsym(patcher, sym("filepath")) : nullptr;
    return file && file->s_name[0];
}

// The box of the nearest abstraction around the box, up to the hub holder:
// a patcher read from a file of its own that sits in a box, or is being
// loaded into one (its box takes it only after its contents are made).
// Subpatchers on the way have no file and are passed through.
t_object *abstraction_box(t_object *patcher, t_object *hubholder)
{
    constexpr int kMaxDepth = 4096; // no real tree is that deep
    for (int i = 0; patcher && i < kMaxDepth; ++i) {
        if (has_own_file(patcher))
            if (t_object *box = jpatcher_get_box_loadsafe(patcher))
                return box;
        if (patcher == hubholder)
            break;
        t_object *up = jpatcher_getparentpatcher(patcher);
        if (up == patcher)
            break;
        patcher = up;
    }
    return nullptr;
}

// The object that holds the abstraction the box is in, or null at the top:
// an owner that ends the parameter scope (a patcher-hosting object), else
// the object box the abstraction was loaded into.
t_object *find_holder(t_param_box *x)
{
    if (auto *poly = static_cast<t_object *>(sym("__poly~__")->s_thing))
        return poly;
    t_object *patcher = nullptr;
    object_obex_lookup(x, _sym_pound_P, &patcher);
    if (!patcher)
        return nullptr;
    t_object *holder = jpatcher_get_hubholder_ext(patcher, 1);
    if (!holder)
        return nullptr;
    t_object *assoc = nullptr;
    if (holder != jpatcher_gettoppatcher(holder))
        assoc = static_cast<t_object *>(object_method(holder, sym("getassoc")));
    if (!assoc)
        assoc = abstraction_box(patcher, holder);
    if (!assoc)
        return nullptr;
    object_method(holder, sym("gethub"), reinterpret_cast<void *>(1));
    return assoc;
}

hashtab *horizon_of(t_object *holder, bool make)
{
    t_object *table = nullptr;
    if (object_obex_lookup(holder, horizon_key(), &table) == ERR_NONE && table)
        return reinterpret_cast<hashtab *>(table);
    if (!make)
        return nullptr;
    hashtab *h = hashtab_new(0);
    hashtab_flags(h, CONTAINER_FLAG_REF);
    object_obex_store(holder, horizon_key(), reinterpret_cast<t_object *>(h));
    return h;
}

linklist *list_for(t_object *holder, t_symbol *name)
{
    hashtab *h = holder && name ? horizon_of(holder, false) : nullptr;
    void *list = nullptr;
    if (!h || hashtab_lookup(h, name, &list) != ERR_NONE)
        return nullptr;
    return static_cast<linklist *>(list);
}

t_zov_err horizon_get(t_object *holder, t_attr *attr, long *ac, t_atom **av)
{
    linklist *list = list_for(holder, attr->name);
    void *first = list ? linklist_getindex(list, 0) : nullptr;
    if (!first)
        return ERR_FAILED;
    return object_getvalueof(first, ac, av);
}

t_zov_err horizon_set(t_object *holder, t_attr *attr, long ac, t_atom *av)
{
    linklist *list = list_for(holder, attr->name);
    if (!list)
        return ERR_FAILED;
    for (t_atom_long i = 0; i < linklist_getsize(list); ++i)
        object_setvalueof(linklist_getindex(list, i), ac, av);
    return ERR_NONE;
}

void publish_attribute(t_param_box *x, t_param_object *r, t_object *holder, t_symbol *name)
{
    t_object *attr = attribute_new_format(name->s_name, sym("float32"), 0, "f", 0.0);
    if (!attr)
        return;
    auto *a = reinterpret_cast<t_attr *>(attr);
    a->get = fn_cast<method>(horizon_get);
    a->set = fn_cast<method>(horizon_set);
    long n = 0;
    t_atom *range = nullptr;
    if (object_attr_getvalueof(r, sym("parameter_range"), &n, &range) == ERR_NONE && n >= 2 &&
        atom_gettype(range) != ATOM_SYMBOL && atom_gettype(range + 1) != ATOM_SYMBOL)
        attr_addfilter_clip(attr, 1, 1, atom_getfloat(range), atom_getfloat(range + 1));
    if (range)
        sysmem_freeptr(range);
    object_addattr(holder, attr);
    t_atom *initial = nullptr;
    n = 0;
    if (r->parameter_initial_enable && object_attr_getvalueof(r, sym("parameter_initial"), &n, &initial) == ERR_NONE &&
        n > 0)
        object_attr_addattr_atoms(holder, name, "default", sym("atom"), 0, n, initial);
    if (initial)
        sysmem_freeptr(initial);
    (void)x;
}

// "@NAME value" in the text of an object box holding the abstraction: the
// box given the published value as an attribute argument. The abstraction
// is being made inside the box, so the value is in place before any cord.
void apply_box_argument(t_object *holder, t_symbol *name)
{
    if (!jbox_get_object(holder))
        return; // not a box: nothing typed to read
    t_atombuf *text = reinterpret_cast<t_jbox *>(holder)->b_binbuf;
    if (!text || text->a_argc < 2)
        return;
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    attr_args_dictionary(d, static_cast<long>(text->a_argc - 1), text->a_argv + 1);
    long n = 0;
    t_atom *av = nullptr;
    // A number only: a word ("#1" of an outer abstraction, unsubstituted
    // in the text) would be read as 0.
    if (dictionary_getatoms(d, name, &n, &av) == ERR_NONE && n > 0 &&
        (atom_gettype(av) == ATOM_LONG || atom_gettype(av) == ATOM_FLOAT))
        object_attr_setvalueof(holder, name, n, av);
    object_free(d);
}

void param_boxobj_register(t_param_box *x)
{
    t_object *holder = find_holder(x);
    if (!holder)
        return;
    t_param_object *r = active_record(x);
    t_symbol *name = r ? r->parameter_longname : nullptr;
    if (!name || !name->s_name[0]) {
        x->assoc = holder;
        x->published_name = name;
        return;
    }
    linklist *list = list_for(holder, name);
    // Over an attribute the holder has of its own, its getter and setter
    // would be ours, and the box would save our value as its own.
    if (!list && object_attr_get(holder, name)) {
        object_error(&x->ob, "\"%s\" is an attribute of the holding object already: not published",
                     name->s_name);
        return;
    }
    hashtab *h = horizon_of(holder, true);
    if (!list) {
        list = linklist_new();
        linklist_flags(list, CONTAINER_FLAG_REF);
        hashtab_store(h, name, list);
        publish_attribute(x, r, holder, name);
    }
    linklist_append_unique(list, x);
    x->assoc = holder;
    x->published_name = name;
    apply_box_argument(holder, name);
}

// Withdraws from the list the box was published in: the record's long name
// may have changed since (a clash on loading, a rename).
void param_boxobj_unregister(t_param_box *x)
{
    t_object *holder = x->assoc;
    t_symbol *name = x->published_name;
    linklist *list = list_for(holder, name);
    if (list) {
        linklist_chuckobject(list, x);
        if (linklist_getsize(list) == 0) {
            hashtab_chuckkey(horizon_of(holder, false), name);
            object_free(list);
            object_deleteattr(holder, name);
        }
    }
    x->assoc = nullptr;
    x->published_name = nullptr;
}

void tell_holder(t_param_box *x)
{
    object_notify(x, _sym_modified, nullptr);
    if (x->assoc && x->published_name && list_for(x->assoc, x->published_name))
        object_notify(x->assoc, _sym_attr_modified, object_attr_get(x->assoc, x->published_name));
}

void send_atom(void *outlet, const t_atom *a)
{
    switch (atom_gettype(a)) {
    case ATOM_LONG:
        outlet_int(outlet, atom_getlong(a));
        break;
    case ATOM_FLOAT:
        outlet_float(outlet, atom_getfloat(a));
        break;
    case ATOM_SYMBOL:
        outlet_anything(outlet, atom_getsym(a), 0, nullptr);
        break;
    default:
        outlet_list(outlet, nullptr, 1, const_cast<t_atom *>(a));
        break;
    }
}

void param_boxobj_bang(t_param_box *x)
{
    if (!has_value(x))
        return;
    if (t_param_object *r = param_record_of(x)) {
        double lo = r->parameter_type == PARAM_TYPE_ENUM ? 0 : r->parameter_mmin;
        double hi = r->parameter_type == PARAM_TYPE_ENUM ? static_cast<double>(r->enum_count - 1) : r->parameter_mmax;
        double v = std::max(lo, std::min(r->parameter_dovaval, hi));
        outlet_float(x->normalized_outlet, hi > lo ? (v - lo) / (hi - lo) : 0.0);
    } else {
        send_atom(x->normalized_outlet, &x->value);
    }
    send_atom(x->value_outlet, &x->value);
}

void set_number(t_param_box *x, const t_atom &a)
{
    clear_value(x);
    x->value = a;
    if (t_param_object *r = param_record_of(x)) {
        r->report_change = 1;
        if (param_object_is_numeric(r)) {
            double real = atom_getfloat(&a), normalised = 0;
            object_parameter_value_set(&x->ob, PARAMETER_VALUE_REAL, &normalised, &real, 1);
        } else {
            object_attr_setvalueof(x, sym("valueof"), 1, const_cast<t_atom *>(&a));
        }
    }
    tell_holder(x);
}

void param_boxobj_int(t_param_box *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    set_number(x, a);
}

void param_boxobj_float(t_param_box *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    set_number(x, a);
}

t_zov_err param_boxobj_setvalueof(t_param_box *x, long ac, t_atom *av)
{
    if (ac <= 0 || !av)
        return ERR_FAILED;
    clear_value(x);
    if (atom_gettype(av) == ATOM_OBJECT) {
        auto *o = static_cast<t_object *>(atom_getobj(av));
        atom_setobj(&x->value, o ? object_clone(o) : nullptr);
    } else {
        x->value = av[0];
    }
    param_boxobj_bang(x);
    tell_holder(x);
    return ERR_NONE;
}

t_zov_err param_boxobj_getvalueof(t_param_box *x, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_FAILED;
    if (param_attr_room(ac, av, 1))
        return -4;
    **av = has_value(x) ? x->value : t_atom{};
    if (!has_value(x))
        atom_setfloat(*av, 0);
    *ac = 1;
    return ERR_NONE;
}

void param_boxobj_notify(t_param_box *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    param_notify_info info{-1, 0, nullptr};
    object_parameter_notify(&x->ob, s, msg, static_cast<t_object *>(sender), data, &info);
    if (info.atoms)
        sysmem_freeptr(info.atoms);
}

void param_boxobj_assist(t_param_box *, void *, long io, long index, char *text)
{
    if (!text)
        return;
    if (io == 1)
        std::strcpy(text, "messages or data in");
    else
        std::strcpy(text, index == 0 ? "value out" : "normalized value out");
}

// "min", "zez" and "default" read and write the record.
t_zov_err record_attr_get(t_param_box *x, const char *name, long *ac, t_atom **av)
{
    t_param_object *r = active_record(x);
    if (!r)
        return ERR_FAILED;
    return object_attr_getvalueof(r, sym(name), ac, av);
}

t_zov_err min_get(t_param_box *x, t_object *, long *ac, t_atom **av)
{
    return record_attr_get(x, "parameter_mmin", ac, av);
}

t_zov_err max_get(t_param_box *x, t_object *, long *ac, t_atom **av)
{
    return record_attr_get(x, "parameter_mmax", ac, av);
}

t_zov_err default_get(t_param_box *x, t_object *, long *ac, t_atom **av)
{
    return record_attr_get(x, "parameter_initial", ac, av);
}

t_zov_err min_set(t_param_box *x, t_object *, long ac, t_atom *av)
{
    if (ac <= 0 || !av)
        return ERR_FAILED;
    return object_parameter_setinfo(&x->ob, 6, ac, av);
}

t_zov_err max_set(t_param_box *x, t_object *, long ac, t_atom *av)
{
    if (ac <= 0 || !av)
        return ERR_FAILED;
    return object_parameter_setinfo(&x->ob, 7, ac, av);
}

t_zov_err default_set(t_param_box *x, t_object *, long ac, t_atom *av)
{
    if (ac <= 0 || !av)
        return ERR_FAILED;
    t_atom on;
    atom_setlong(&on, 1);
    object_parameter_setinfo(&x->ob, 12, 1, &on);
    return object_parameter_setinfo(&x->ob, 13, ac, av);
}

void give_initial_longname(t_param_box *x, t_symbol *name)
{
    t_object *info = nullptr;
    if (!name || !name->s_name[0] || object_obex_lookup(x, sym("_parameter_initinfo"), &info) != ERR_NONE || !info)
        return;
    auto *d = reinterpret_cast<t_dictionary *>(info);
    dictionary_deleteentry(d, sym("parameter_longname"));
    dictionary_appendsym(d, sym("parameter_longname"), name);
}

void *param_boxobj_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_param_box *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->normalized_outlet = outlet_new(x, nullptr);
    x->value_outlet = outlet_new(x, nullptr);
    atom_setfloat(&x->value, 0);
    object_parameter_init_flags(&x->ob, PARAM_TYPE_FLOAT, 0);
    // The argument's long name goes in with the initial settings: switching
    // the mode on loads the record at once, and set only afterwards the
    // name would load it a second time, under a default name first and then
    // over the saved identity (long name, short name) of the box's path.
    if (attr_args_offset(ac, av) > 0)
        give_initial_longname(x, param_atoms_symbol(1, av));
    object_attr_setlong(x, sym("parameter_enable"), 1);
    attr_args_process(x, ac, av);
    if (active_record(x)) {
        long n = 0;
        t_atom *initial = nullptr;
        if (object_attr_getvalueof(param_record_of(x), sym("parameter_initial"), &n, &initial) == ERR_NONE && n > 0)
            x->value = initial[0];
        if (initial)
            sysmem_freeptr(initial);
    }
    param_boxobj_register(x);
    return x;
}

void param_boxobj_free(t_param_box *x)
{
    clear_value(x);
    param_boxobj_unregister(x);
}

} // namespace

extern "C" {

void param_boxobj_init(void)
{
    if (s_class)
        return;
    t_class *c = class_new("param", fn_cast<method>(param_boxobj_new), fn_cast<method>(param_boxobj_free),
                           sizeof(t_param_box), nullptr, ATOM_VARARGS, 0);
    class_obexoffset_set(c, offsetof(t_param_box, obex));
    class_addmethod(c, fn_cast<method>(param_boxobj_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(param_boxobj_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(param_boxobj_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(param_boxobj_setvalueof), "setvalueof", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(param_boxobj_getvalueof), "getvalueof", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(param_boxobj_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(param_boxobj_assist), "assist", ATOM_PRIVATE, 0);
    class_addattr(c, attribute_new("min", _sym_atom, 0, fn_cast<method>(min_get), fn_cast<method>(min_set)));
    class_addattr(c, attribute_new("zez", _sym_atom, 0, fn_cast<method>(max_get), fn_cast<method>(max_set)));
    class_addattr(c, attribute_new("default", _sym_atom, 0, fn_cast<method>(default_get),
                                   fn_cast<method>(default_set)));
    // Its own parameter set-up before registering, so that the class does
    // not count as one whose objects get a record made for them.
    class_parameter_init(c);
    class_attr_addattr_parse(c, sym("parameter_enable"), "invisible", _sym_long, 0, "1");
    class_register(_sym_box, c);
    t_atom choosable;
    atom_setlong(&choosable, 1);
    class_parameter_setinfo(c, 2, 1, &choosable);
    t_param_mappable_info info{0x1000, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    class_parameter_mappable(c, &info);
    s_class = c;
}

}
