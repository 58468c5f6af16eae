// What a class gets to take part in the parameter system: the mode and
// mapping switches, the owner-side mirrors of the parameter settings, and
// the settings every new record of the class takes from its prototype.
#include "zov/parameter.h"

#include "parameters/attributes/attr_param.h"
#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstring>
#include <string>

namespace {

// Puts the parameter attributes on a class and keeps the default settings its new records start
// from. The mappable switch lives in the owner's obex, while param_connect keeps no state here:
// the patcher's connector object answers for it. class_parameter_setinfo and
// class_parameter_getinfo share one sub-dictionary of the class prototype, which
// param_settings_apply reads when a record is made, so class settings must be stored before that.
constexpr long kClassFlagNoParamConnect = 0x40000000L;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The string is spelled out again in class_prototype_settings in object_parameter_init.cpp. The
// two must change together, or stored class settings are no longer found.
t_symbol *prototype_key()
{
    static t_symbol *const s = gensym("##parameter_prototype##");
    return s;
}

void add_attr(t_class *c, const char *name, t_symbol *type, method get, method set)
{
    class_addattr(c, attribute_new(name, type, 0, get, set));
}

void attr_attr(t_class *c, const char *name, const char *key, t_symbol *type, const char *text)
{
    class_attr_addattr_parse(c, sym(name), key, type, 0, text);
}

// Call add_attr for the name first: each text is attached to an attribute the class must already
// have.
void describe(t_class *c, const char *name, const char *style, const char *label, const char *category,
              const char *order)
{
    param_class_attr_text(c, name, "style", style);
    param_class_attr_text(c, name, "label", label);
    param_class_attr_text(c, name, "category", category);
    attr_attr(c, name, "order", _sym_atom, order);
    attr_attr(c, name, "save", _sym_long, "1");
}

t_zov_err param_connect_get(t_object *owner, t_object *, long *ac, t_atom **av)
{
    // A nonzero result means there is no room for the atom, so *av must not be written.
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    atom_setsym(*av, object_parameter_connect_get(owner));
    return ERR_NONE;
}

t_zov_err param_connect_set(t_object *owner, t_object *, long ac, t_atom *av)
{
    object_parameter_connect_set(owner, ac, av);
    return ERR_NONE;
}

// Gives null when the owner has no patcher under #P or the patcher has no connector; the callers
// treat both as no connection.
t_object *connector_of(t_object *owner)
{
    t_object *patcher = nullptr;
    object_obex_lookup(owner, _sym_pound_P, &patcher);
    return patcher ? static_cast<t_object *>(object_attr_getobj(patcher, sym("paramconnector"))) : nullptr;
}

} // namespace

extern "C" {

long class_parameter_init(t_class *c)
{
    if (!c)
        return 0;
    add_attr(c, "parameter_enable", _sym_char, fn_cast<method>(object_parameter_enable_get),
             fn_cast<method>(object_parameter_enable_set));
    describe(c, "parameter_enable", "onoff", "Parameter Mode Enable", "Parameter", "5");
    add_attr(c, "parameter_mappable", _sym_char, fn_cast<method>(object_parameter_mappable_get),
             fn_cast<method>(object_parameter_mappable_set));
    describe(c, "parameter_mappable", "onoff", "Visible to Mapping", "Parameter", "10");
    attr_attr(c, "parameter_mappable", "default", _sym_atom, "1");
    class_parameter_dummy_attr_init(c);
    // Only UI classes get param_connect, and bit 0x40000000 in c_flags opts a class out, so both
    // flags must be set before this call.
    if ((c->c_flags & CLASS_FLAG_UIOBJECT) && !(c->c_flags & kClassFlagNoParamConnect)) {
        add_attr(c, "param_connect", _sym_symbol, fn_cast<method>(param_connect_get),
                 fn_cast<method>(param_connect_set));
        describe(c, "param_connect", "paramconnect", "Connect to Parameter", "Behavior", "2");
        param_class_attr_text(c, "param_connect", "default", "");
        param_class_attr_text(c, "param_connect", "string", "param_connect_string");
        attr_attr(c, "param_connect", "dontinherit", _sym_long, "1");
        class_addmethod(c, fn_cast<method>(object_parameter_connect_string), "param_connect_string",
                        ATOM_PRIVATE, 0);
    }
    return 0;
}

t_zov_err class_parameter_setinfo(t_class *c, long code, long ac, t_atom *av)
{
    t_symbol *name = object_parameter_type2symbol(code);
    t_dictionary *proto = c ? dictionary_prototypefromclass(c) : nullptr;
    // An empty atom list is refused before the prototype is touched, so this call can replace a
    // setting but not clear it.
    if (!proto || !name || name == sym("") || ac <= 0 || !av)
        return ERR_FAILED;
    t_object *sub = nullptr;
    // The first setting stored for a class makes the sub-dictionary and hands it to the prototype;
    // later calls find it and add to it.
    if (dictionary_getdictionary(proto, prototype_key(), &sub) != ERR_NONE || !sub) {
        sub = reinterpret_cast<t_object *>(dictionary_new());
        dictionary_appenddictionary(proto, prototype_key(), sub);
    }
    auto *d = reinterpret_cast<t_dictionary *>(sub);
    // The old entry goes first, so the new value replaces it. One atom is then stored as an atom,
    // not as a list, so that a name can still be read back with dictionary_getsym, as
    // param_settings_apply does for parameter_longname.
    dictionary_deleteentry(d, name);
    return ac == 1 ? dictionary_appendatom(d, name, av) : dictionary_appendatoms(d, name, ac, av);
}

t_zov_err class_parameter_getinfo(t_class *c, long code, long *ac, t_atom **av)
{
    t_symbol *name = object_parameter_type2symbol(code);
    t_dictionary *proto = c ? dictionary_prototypefromclass(c) : nullptr;
    t_object *sub = nullptr;
    if (!proto || !name || dictionary_getdictionary(proto, prototype_key(), &sub) != ERR_NONE || !sub)
        return ERR_FAILED;
    return dictionary_getatoms(reinterpret_cast<t_dictionary *>(sub), name, ac, av);
}

t_zov_err object_parameter_mappable_get(t_object *owner, t_object *, long *ac, t_atom **av)
{
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    t_atom_long v = 1;
    // An owner that never stored the switch counts as mappable. hide_mappable turns it off by
    // storing 0 under this same key.
    if (!owner || object_obex_lookuplong(owner, sym("parameter_mappable"), &v) != ERR_NONE)
        v = 1;
    atom_setlong(*av, v);
    return ERR_NONE;
}

t_zov_err object_parameter_mappable_set(t_object *owner, t_object *, long ac, t_atom *av)
{
    if (!owner)
        return ERR_FAILED;
    return object_obex_storelong(owner, sym("parameter_mappable"), ac > 0 && av ? atom_getlong(av) : 1);
}

t_symbol *object_parameter_connect_get(t_object *owner)
{
    t_object *connector = owner ? connector_of(owner) : nullptr;
    if (!connector)
        return sym("");
    t_atom a;
    // The atom starts as a symbol, so a connector that writes nothing still yields one; the type
    // test below covers an answer of another type.
    atom_setsym(&a, sym(""));
    object_method(connector, sym("connectionforbox"), owner, 1L, &a);
    return atom_gettype(&a) == ATOM_SYMBOL ? atom_getsym(&a) : sym("");
}

void object_parameter_connect_set(t_object *owner, long ac, t_atom *av)
{
    if (t_object *connector = owner ? connector_of(owner) : nullptr)
        object_method(connector, sym("setconnectionforbox"), owner, ac, av);
}

void object_parameter_connect_string(t_object *owner, t_symbol **text)
{
    // Set before the connector is asked, so the caller has a symbol even when there is no
    // connector.
    if (text)
        *text = sym("");
    if (t_object *connector = owner ? connector_of(owner) : nullptr)
        object_method(connector, sym("connectionstringforbox"), owner, text);
}

}
