// The inspector tests' fixture: inspected objects with instance attributes
// and an inspector box made for them in a patcher.
#pragma once

#include "support/kernel_fixture.h"
#include "ui/inspector/gui/inspector_box.h"
#include "ui/inspector/gui/inspector_model.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zov_test {

inline t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Laid out as a box with no patcher, as the inspector's edits expect.
struct inspected {
    t_jbox box;
    // Storage for what is attached to a single object, such as its instance attributes. The class
    // has to be told its offset, or those would have nowhere to go.
    void *obex;
};

// Makes the class on first use and finds it by name afterwards, so two objects with the same name
// share a class. Classes last as long as the process, which is why tests that need an unseen class
// use a fresh name.
inline t_object *new_inspected(const char *classname)
{
    t_class *c = class_findbyname(_sym_nobox, sym(classname));
    if (!c) {
        c = class_new(classname, nullptr, nullptr, sizeof(inspected), nullptr, 0);
        class_obexoffset_set(c, offsetof(inspected, obex));
        class_register(_sym_nobox, c);
    }
    return static_cast<t_object *>(object_alloc(c));
}

// An attribute with its category, order, label and basic mark (0: none).
struct attr_spec {
    const char *name;
    const char *category;
    long order;
    const char *label;
    long basic;
};

// Each attribute is a long with the value 0, added to the object and not to its class. Category,
// label, order and basic mark are in turn attributes of that attribute.
inline void add_attrs(t_object *x, const std::vector<attr_spec> &specs)
{
    for (const auto &a : specs) {
        object_addattr_parse(x, a.name, sym("long"), 0, "0");
        t_atom v;
        if (a.category) {
            atom_setsym(&v, sym(a.category));
            object_attr_addattr_atoms(x, sym(a.name), "category", sym("symbol"), 0, 1, &v);
        }
        if (a.label) {
            atom_setsym(&v, sym(a.label));
            object_attr_addattr_atoms(x, sym(a.name), "label", sym("symbol"), 0, 1, &v);
        }
        // A zero is left out rather than stored: a spec with order 0 and basic 1 gets only the
        // basic mark.
        for (const auto &[key, n] : {std::pair<const char *, long>{"order", a.order}, {"basic", a.basic}})
            if (n) {
                atom_setlong(&v, n);
                object_attr_addattr_atoms(x, sym(a.name), key, sym("long"), 0, 1, &v);
            }
    }
}

// Each section's title and its rows' names, in the data view's order.
using layout = std::vector<std::pair<std::string, std::vector<std::string>>>;

inline layout shown(t_jinspector *x)
{
    layout out;
    for (long i = 0; i < jdataview_numsections(x->dv); ++i) {
        t_jsection *s = jdataview_getnthsection(x->dv, i);
        if (!jdataview_section_getassoc(x->dv, s))
            continue;  // the data view's own first section
        std::vector<std::string> names;
        // A row's id is the address of its attribute editor, so the name can be read straight from
        // it.
        for (long k = 0; k < jdataview_section_getnumrows(x->dv, s); ++k)
            names.push_back(static_cast<t_attreditor *>(jdataview_id2row(x->dv, s, k))->name->s_name);
        out.push_back({jdataview_section_getname(x->dv, s)->s_name, names});
    }
    return out;
}

class inspector_fixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init(ZOV_TARGET_EDITOR_NODB);
        zov_patcher_init();
        jinspector_initclass();
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("jpatcher"), 0, nullptr));
    }
    void TearDown() override
    {
        // The list is walked from the front, so inspectors go before the objects they watch, and
        // the patcher they sit in goes last.
        for (t_object *o : made)
            object_free(o);
        object_free(patcher);
    }
    t_jinspector *inspect(std::vector<t_object *> objects, bool with_inspectees = true)
    {
        t_dictionary *d = dictionary_new();
        std::vector<t_atom> refs(objects.size());
        // The objects travel as addresses in plain integers, not as object atoms.
        for (size_t i = 0; i < objects.size(); ++i)
            atom_setlong(&refs[i], reinterpret_cast<t_atom_long>(objects[i]));
        // Without inspectees the key is absent altogether, which differs from passing an empty
        // list.
        if (with_inspectees)
            dictionary_appendatoms(d, sym("inspectees"), static_cast<long>(refs.size()), refs.data());
        // Stored as a reference, so freeing the dictionary below does not free the fixture's
        // patcher with it.
        dictionary_appendobject_flags(d, sym("#P"), patcher, CONTAINER_FLAG_REF);
        t_atom a;
        atom_setobj(&a, d);
        auto *x = static_cast<t_jinspector *>(object_new_typed(_sym_box, sym("inspector"), 1, &a));
        object_free(d);
        // Put at the front to be freed before the objects, the newest inspector first. A failed
        // creation is not recorded, and the caller gets null to check.
        if (x)
            made.insert(made.begin(), &x->box.b_ob);
        return x;
    }
    t_object *object(const char *classname, const std::vector<attr_spec> &specs)
    {
        t_object *o = new_inspected(classname);
        add_attrs(o, specs);
        // The fixture owns the object, so a test must not free it.
        made.push_back(o);
        return o;
    }
    t_object *patcher = nullptr;
    std::vector<t_object *> made;  // inspectors first: they detach from their objects
};

}
