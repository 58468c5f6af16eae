// What a class gets to take part in the parameter system: the mode and
// mapping switches, the owner-side mirrors of the parameter settings, and
// the settings every new record of the class takes from its prototype.
#include "zov/parameter.h"

#include "parameters/object/attr_param.h"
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

constexpr long kClassFlagNoParamConnect = 0x40000000L;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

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

// A text kept whole as one symbol (labels hold spaces).
void attr_text(t_class *c, const char *name, const char *key, const char *text)
{
    t_atom a;
    atom_setsym(&a, sym(text));
    class_attr_addattr_atoms(c, sym(name), key, _sym_symbol, 0, 1, &a);
}

void describe(t_class *c, const char *name, const char *style, const char *label, const char *category,
              const char *order)
{
    attr_text(c, name, "style", style);
    attr_text(c, name, "label", label);
    attr_text(c, name, "category", category);
    attr_attr(c, name, "order", _sym_atom, order);
    attr_attr(c, name, "save", _sym_long, "1");
}

// A mirror reads and writes the setting of the same name (without the
// leading "_") on the owner's value attribute; without one it reads empty.
t_zov_err mirror_get(t_object *owner, t_attr *attr, long *ac, t_atom **av)
{
    t_object *valueof = object_attr_get(owner, sym("valueof"));
    if (!valueof || !attr->name || attr->name->s_name[0] != '_') {
        if (ac)
            *ac = 0;
        return ERR_NONE;
    }
    return object_attr_getvalueof(valueof, sym(attr->name->s_name + 1), ac, av);
}

t_zov_err mirror_set(t_object *owner, t_attr *attr, long ac, t_atom *av)
{
    t_object *valueof = object_attr_get(owner, sym("valueof"));
    if (!valueof || !attr->name || attr->name->s_name[0] != '_')
        return ERR_NONE;
    return object_attr_setvalueof(valueof, sym(attr->name->s_name + 1), ac, av);
}

bool mirrored(const char *name)
{
    return std::strncmp(name, "parameter_", 10) == 0 && std::strcmp(name, "parameter_mapping_index") != 0;
}

// Shown while the mode is on: every mirror but the type, the initial value
// and the mapping switch, for numeric records; for Blob only while the type
// cannot be chosen.
bool shown_for(const t_param_object *x, const char *name)
{
    if (!std::strcmp(name, "parameter_type") || !std::strcmp(name, "parameter_initial") ||
        !std::strcmp(name, "parameter_mappable"))
        return false;
    if (param_object_is_numeric(x))
        return true;
    return x->parameter_type == PARAM_TYPE_BLOB && x->parameter_type_enable == 0;
}

struct visibility {
    t_object *owner;
    const t_param_object *record;
    bool on;
};

void set_mirror_visibility(const char *name, const char *, void *context)
{
    auto *v = static_cast<visibility *>(context);
    if (!mirrored(name))
        return;
    std::string mirror = std::string("_") + name;
    if (!object_attr_get(v->owner, sym(mirror.c_str())))
        return;
    bool show = v->on && v->record && shown_for(v->record, name);
    object_attr_addattr_parse(v->owner, sym(mirror.c_str()), "invisible", _sym_long, 0, show ? "0" : "1");
}

t_zov_err param_connect_get(t_object *owner, t_object *, long *ac, t_atom **av)
{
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

// Kept in the owner's extension: classes that lack it have no field for it.
t_zov_err annotation_get(t_object *owner, t_object *, long *ac, t_atom **av)
{
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    t_symbol *s = nullptr;
    object_obex_lookupsym(owner, sym("annotation_name"), &s);
    atom_setsym(*av, s ? s : sym(""));
    return ERR_NONE;
}

t_zov_err annotation_set(t_object *owner, t_object *, long ac, t_atom *av)
{
    return object_obex_storesym(owner, sym("annotation_name"), ac > 0 && av ? atom_getsym(av) : sym(""));
}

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
    if ((c->c_flags & CLASS_FLAG_UIOBJECT) && !(c->c_flags & kClassFlagNoParamConnect)) {
        add_attr(c, "param_connect", _sym_symbol, fn_cast<method>(param_connect_get),
                 fn_cast<method>(param_connect_set));
        describe(c, "param_connect", "paramconnect", "Connect to Parameter", "Behavior", "2");
        attr_text(c, "param_connect", "default", "");
        attr_text(c, "param_connect", "string", "param_connect_string");
        attr_attr(c, "param_connect", "dontinherit", _sym_long, "1");
        class_addmethod(c, fn_cast<method>(object_parameter_connect_string), "param_connect_string",
                        ATOM_PRIVATE, 0);
    }
    return 0;
}

void class_parameter_dummy_attr_init(t_class *c)
{
    if (!c)
        return;
    attr_param_init();
    attr_param_setting_names(
        [](const char *name, const char *type, void *context) {
            auto *cls = static_cast<t_class *>(context);
            if (!mirrored(name))
                return;
            std::string mirror = std::string("_") + name;
            add_attr(cls, mirror.c_str(), sym(type), fn_cast<method>(mirror_get), fn_cast<method>(mirror_set));
            attr_text(cls, mirror.c_str(), "category", "Parameter");
            attr_attr(cls, mirror.c_str(), "invisible", _sym_long, "1");
        },
        c);
    if (!class_attr_get(c, sym("annotation_name"))) {
        add_attr(c, "annotation_name", _sym_symbol, fn_cast<method>(annotation_get), fn_cast<method>(annotation_set));
        attr_text(c, "annotation_name", "label", "Info View Title");
        attr_text(c, "annotation_name", "category", "Parameter");
    }
}

void object_parameter_enable_dummy_attrs(t_object *owner)
{
    visibility v{owner, param_record_of(owner), true};
    attr_param_setting_names(set_mirror_visibility, &v);
}

void object_parameter_disable_dummy_attrs(t_object *owner)
{
    visibility v{owner, nullptr, false};
    attr_param_setting_names(set_mirror_visibility, &v);
}

t_zov_err class_parameter_setinfo(t_class *c, long code, long ac, t_atom *av)
{
    t_symbol *name = object_parameter_type2symbol(code);
    t_dictionary *proto = c ? dictionary_prototypefromclass(c) : nullptr;
    if (!proto || !name || name == sym("") || ac <= 0 || !av)
        return ERR_FAILED;
    t_object *sub = nullptr;
    if (dictionary_getdictionary(proto, prototype_key(), &sub) != ERR_NONE || !sub) {
        sub = reinterpret_cast<t_object *>(dictionary_new());
        dictionary_appenddictionary(proto, prototype_key(), sub);
    }
    auto *d = reinterpret_cast<t_dictionary *>(sub);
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
    if (text)
        *text = sym("");
    if (t_object *connector = owner ? connector_of(owner) : nullptr)
        object_method(connector, sym("connectionstringforbox"), owner, text);
}

}
