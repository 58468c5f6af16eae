// The "param.api" box: describes a parameter of its patcher tree by long
// name as a named dictionary.
#include "parameters/object/param_box.h"

#include "zov/parameter.h"

#include "core/object/messages/dispatch.h"
#include "zov/dataobj.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <atomic>

namespace {

// Looks up a parameter on "getinfo" and sends its description out as the name of a temporary
// dictionary. The patcher and an optional default name are taken when the box is made; each
// request may name another parameter. The dictionary exists only while the outlet call runs, so
// receivers must read it at once.
struct t_param_api_box {
    t_object ob;
    void *outlet;
    t_symbol *name; // the default long name, or null
    t_object *patcher;
};

t_class *s_class = nullptr;
// Shared by all boxes, and exchange makes the test and the set one step, so the warning is posted
// once only.
std::atomic<bool> s_warned{false};

t_symbol *sym(const char *s)
{
    return gensym(s);
}

void *api_box_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_param_api_box *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->outlet = outlet_new(x, nullptr);
    x->name = ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : nullptr;
    // #P is bound to the patcher while its contents are being made, so it has to be read here and
    // kept.
    x->patcher = static_cast<t_object *>(sym("#P")->s_thing);
    if (!s_warned.exchange(true))
        object_warn(&x->ob, "the param.api object is unsupported and subject to change.");
    return x;
}

void api_box_getinfo(t_param_api_box *x, t_symbol *, long ac, t_atom *av)
{
    t_symbol *name = ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : nullptr;
    // A missing, non-symbol or empty argument falls back to the default name; with neither, or
    // with an unknown name, nothing is sent.
    if (!name || name == sym(""))
        name = x->name;
    t_parameter_info info{};
    if (!name || parameter_api_getinfo(x->patcher, name, &info) != ERR_NONE)
        return;
    t_dictionary *d = dictionary_new();
    dictionary_appendstring(d, sym("longname"), info.longname ? info.longname->s_name : "");
    dictionary_appendstring(d, sym("shortname"), info.shortname ? info.shortname->s_name : "");
    dictionary_appendlong(d, sym("type"), info.type);
    dictionary_appendfloat(d, sym("min"), info.minimum);
    dictionary_appendfloat(d, sym("zez"), info.maximum);
    t_symbol *registered = nullptr;
    // Registration fills in the name that is sent out, so it must come before the outlet call.
    d = dictobj_register(d, &registered);
    if (!d)
        return;
    t_atom a;
    atom_setsym(&a, registered);
    outlet_anything(x->outlet, sym("dictionary"), 1, &a);
    // The name is withdrawn before the dictionary is freed, so it never leads to a freed object.
    dictobj_unregister(d);
    object_free(d);
}

} // namespace

extern "C" {

void param_api_box_init(void)
{
    if (s_class)
        return;
    t_class *c = class_new("param.api", fn_cast<method>(api_box_new), nullptr, sizeof(t_param_api_box), nullptr,
                           ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(api_box_getinfo), "getinfo", ATOM_VARARGS, 0);
    class_register(_sym_box, c);
    s_class = c;
}

}
