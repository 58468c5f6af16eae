// The attribute names of a class in sorted order, with the save flags of
// its class attributes and what decides whether a value is the default,
// read once per class: saving a box or a cord asks every attribute for
// them. They are read again after any class attribute changes
// (class_attr_generation). An object's own (local) attribute of a name
// overrides the entry.
#pragma once

#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/atom.h"
#include "zov/hashtab.h"
#include "zov/types.h"

#include <memory>
#include <unordered_map>
#include <vector>

struct class_attr_entry {
    t_symbol *name;
    bool save;           // "save"
    bool frozen;         // "frozen"
    bool autofrozen;     // "autofrozen"
    bool attr_attr_save; // "attr_attr_save"
    t_object *attr;      // the class's attribute
    t_symbol *stylealias;        // "stylealias", null when none
    bool defaultname;            // has "defaultname"
    std::vector<t_atom> defaults; // "default", empty when none
    bool legacy;                  // has a "legacydefault" and no "legacyexception"
    bool dynamiccolor;            // has "dynamiccolor_default"
    t_symbol *dynamiccolor_default; // its symbol, else "nothing"
};

// The entries in name order and by name.
struct class_attrs {
    std::vector<class_attr_entry> entries;
    std::unordered_map<t_symbol *, const class_attr_entry *> named;
    // In name order, the entries with "save" or "frozen" and those with
    // "attr_attr_save": all that an object without attributes of its own
    // has to look at when it is saved.
    std::vector<const class_attr_entry *> saved, attr_saved;
};

// A class's entries with their index by name; null for a class without
// attributes.
std::shared_ptr<const class_attrs> class_attr_table(t_class *c);

// The entry of the name, or null.
const class_attr_entry *class_attr_find(const class_attrs &attrs, t_symbol *name);

// zgetfn, remembered per class on this thread while the method count
// (class_methods_generation) stays: asked of every box and cord a save
// writes.
method zgetfn_remembered(t_object *x, t_symbol *s);

// Calls method M of X found by zgetfn as object_method(x, s, arg) would:
// ARG, then the seven arguments a message leaves null.
void *call_as_message(method m, void *x, void *arg);

// The object's attribute names come from its own "attr_getnames" method.
bool attr_names_hooked(t_object *x);

// The object has an attribute of its own under the name.
bool attr_is_local(t_object *x, t_symbol *name);
// The same against the object's own table (attr_instance_table), taken once
// by callers that ask about every attribute of a class.
bool attr_is_local(hashtab *own, t_symbol *name);

// object_append_saved_attr_attributes with the class entries its caller
// already holds: null when the object names its attributes itself
// (attr_names_hooked) or its class has none.
void append_saved_attr_attributes(t_object *x, t_dictionary *d, const std::shared_ptr<const class_attrs> &attrs);

// object_isdefaultattribute of a class attribute the object does not
// override, from its entry.
long class_attr_isdefault(t_object *x, const class_attr_entry &e);
