// The box class "dict.compare". Each inlet keeps its own copy of the last
// dictionary named there, registered under a generated name; a dictionary
// arriving at the left inlet is compared with the right one at once.
#include "core/containers/dict_compare.h"

#include "core/object/messages/dispatch.h"
#include "zov/dataobj.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <cstddef>

namespace {

// Tells whether two dictionaries are equivalent by sending 1 or 0 from its outlet. A name arriving
// at an inlet makes dict_compare_dictionary copy the dictionary registered under it into right or
// left; the left inlet also triggers send_comparison, as a bang does with the copies already held.
// Both copies are made in dict_compare_new and released in dict_compare_free, so a result reflects
// the content at arrival, not later changes to the source. dict_compare_initclass must run before
// an instance can be made.
struct dict_compare {
    t_object ob;
    char unordered;
    void *proxy;                 // inlet 1
    t_dictionary *right;         // the dictionary for inlet 1
    t_symbol *right_name;
    t_dictionary *left;          // the dictionary for inlet 0
    t_symbol *left_name;
    void *outlet;
};

t_class *s_dict_compare_class;

constexpr long k_assist_inlet = 1;
constexpr long k_assist_outlet = 2;
constexpr long k_assist_size = 512;

t_dictionary *make_registered(t_symbol **name)
{
    // The name is cleared before registering, so that dictobj_register makes one up instead of
    // reading an uninitialised pointer.
    t_dictionary *d = dictionary_new();
    *name = nullptr;
    return d ? dictobj_register(d, name) : nullptr;
}

void send_comparison(dict_compare *x)
{
    long different = dictionary_compare(x->left, x->right, x->unordered);
    outlet_int(x->outlet, different ? 0 : 1);
}

void *dict_compare_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<dict_compare *>(object_alloc(s_dict_compare_class));
    if (!x)
        return nullptr;
    x->unordered = 0;
    x->outlet = intout(x);
    x->proxy = proxy_new(x, 1, nullptr);
    x->right = make_registered(&x->right_name);
    x->left = make_registered(&x->left_name);
    // Comes after the defaults, so that an attribute typed in the box, such as @unordered 1,
    // replaces the 0 set above.
    attr_args_process(x, argc, argv);
    return x;
}

void dict_compare_free(dict_compare *x)
{
    dictobj_release(x->right);
    dictobj_release(x->left);
    if (x->proxy)
        object_free(x->proxy);
}

void dict_compare_dictionary(dict_compare *x, t_symbol *name)
{
    // The reference is held until the release at the end, so that the source cannot go away while
    // it is copied. An unregistered name changes nothing and sends nothing.
    t_dictionary *d = dictobj_findregistered_retain(name);
    if (!d)
        return;
    if (proxy_getinlet(x) == 1) {
        dictionary_clone_to_existing(d, x->right);
    } else {
        dictionary_clone_to_existing(d, x->left);
        send_comparison(x);
    }
    dictobj_release(d);
}

void dict_compare_bang(dict_compare *x)
{
    send_comparison(x);
}

void dict_compare_assist(dict_compare *, void *, long kind, long index, char *text)
{
    if (!text)
        return;
    if (kind == k_assist_outlet)
        strncpy_zero(text, "1 if equivalent, 0 if different", k_assist_size);
    else if (kind == k_assist_inlet && index == 0)
        strncpy_zero(text, "dictionary to compare with dictionary at right inlet", k_assist_size);
    else if (kind == k_assist_inlet)
        strncpy_zero(text, "dictionary to compare with dictionary at left inlet", k_assist_size);
}

}

extern "C" {

void dict_compare_initclass(void)
{
    if (s_dict_compare_class)
        return;
    t_class *c = class_new("dict.compare", fn_cast<method>(dict_compare_new), fn_cast<method>(dict_compare_free),
                           sizeof(dict_compare), nullptr, ATOM_VARARGS, 0);
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(dict_compare_dictionary), "dictionary", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(dict_compare_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(dict_compare_assist), "assist", ATOM_PRIVATE, 0);

    t_symbol *unordered = gensym("unordered");
    // The "char" type must match the field's width, since the attribute reads and writes the field
    // through this offset.
    class_addattr(c, attr_offset_new("unordered", gensym("char"), 0, nullptr, nullptr,
                                     offsetof(dict_compare, unordered)));
    t_atom a;
    atom_setsym(&a, gensym_tr("Ignore Order Of Arrays"));
    class_attr_addattr_atoms(c, unordered, "label", gensym("symbol"), 0, 1, &a);
    class_attr_addattr_parse(c, unordered, "style", gensym("symbol"), 0, "onoff");
    class_attr_addattr_parse(c, unordered, "default", gensym("char"), 0, "0");
    class_register(gensym("box"), c);
    // Set last: it is both the guard above and the class that dict_compare_new allocates from, so
    // after a failed class_new a later call can try again.
    s_dict_compare_class = c;
}

}
