/*
 * Turns the class registry into text and compares readings of that text. sorted_names picks the
 * names, answers_of looks up each class, and class_of joins what the smaller helpers print about
 * it. Reading can itself set up waiting classes, so the moment at which names are gathered matters
 * as much as the text. No state is kept here between calls: a reading to be repeated travels with
 * the caller, names included.
 */
#include "support/class_answers.h"

#include "core/object/classes/class.h"
#include "core/object/classes/class_stubs.h"
#include "core/object/instances/table_read.h"

#include "support/message_receiver.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/obex.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace zov_test {

namespace {

// Keys in the table's own order; a null table or a failed query gives an empty list, which callers
// rely on for absent tables.
std::vector<t_symbol *> keys_of(hashtab *table)
{
    std::vector<t_symbol *> out;
    long n = 0;
    t_symbol **keys = nullptr;
    if (table && hashtab_getkeys(table, &n, &keys) == ERR_NONE) {
        // The pointers are copied before the array is freed; the symbols they point to are not
        // freed.
        out.assign(keys, keys + n);
        sysmem_freeptr(keys);
    }
    return out;
}

std::string names_of(const std::vector<t_symbol *> &keys)
{
    std::string out;
    // The space goes in front of each name, so an empty list leaves its heading without a trailing
    // blank.
    for (t_symbol *k : keys)
        out += std::string(" ") + k->s_name;
    return out;
}

std::string value_of(t_object *x, t_symbol *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    t_zov_err err = object_attr_getvalueof(x, name, &ac, &av);
    // The error code stands before the colon, so a refused read differs from a value that is
    // merely empty.
    std::string out = std::to_string(err) + ":" + atoms_text_of(ac, av);
    sysmem_freeptr(av);
    return out;
}

std::string attribute_of(t_symbol *key, t_object *attr)
{
    auto *a = reinterpret_cast<t_attr *>(attr);
    // Prints both the key and the attribute's own name, so a mismatch shows; "-" keeps the columns
    // in place when a name or type is missing.
    std::string out = std::string("  attr ") + key->s_name + " " + (a->name ? a->name->s_name : "-") + " " +
                      (a->type ? a->type->s_name : "-") + " " + std::to_string(a->flags) + " " +
                      object_classname(attr)->s_name + "\n";
    t_object *own = nullptr;
    object_obex_lookup(attr, gensym("attributes"), &own);
    // own stays null when the lookup finds nothing, and the loop then runs zero times.
    for (t_symbol *k : keys_of(reinterpret_cast<hashtab *>(own)))
        out += std::string("    ") + k->s_name + " " + value_of(attr, k) + "\n";
    return out;
}

// Each method's types, as lookup answers them, and its object's attributes.
std::string method_details_of(t_class *c, const std::vector<t_symbol *> &methods)
{
    std::string out;
    for (t_symbol *k : methods) {
        out += std::string("  method ") + k->s_name;
        if (messlist *m = class_methodtable_lookup(c, k))
            for (int i = 0; i < 8 && m->m_type[i]; ++i)
                out += " " + std::to_string(static_cast<unsigned char>(m->m_type[i]));
        out += "\n";
        t_object *mo = class_getmethod_object(c, k);
        t_object *own = nullptr;
        if (mo)
            object_obex_lookup(mo, gensym("attributes"), &own);
        for (t_symbol *a : keys_of(reinterpret_cast<hashtab *>(own)))
            out += std::string("    ") + a->s_name + " " + value_of(mo, a) + "\n";
    }
    return out;
}

std::string prototype_of(t_class *c)
{
    auto *proto = static_cast<t_dictionary *>(class_extra_lookup(c, gensym("prototype")));
    if (!proto)
        return "  prototype none\n";
    std::string out = "  prototype\n";
    long n = 0;
    t_symbol **keys = nullptr;
    // A failed query leaves the bare heading, distinct from the "none" of a class without a
    // prototype.
    if (dictionary_getkeys_ordered(proto, &n, &keys) != ERR_NONE)
        return out;
    for (long i = 0; i < n; ++i) {
        long ac = 0;
        t_atom *av = nullptr;
        dictionary_getatoms(proto, keys[i], &ac, &av);
        out += std::string("    ") + keys[i]->s_name + " " + atoms_text_of(ac, av) + "\n";
    }
    dictionary_freekeys(proto, n, keys);
    return out;
}

std::string class_of(t_symbol *space, t_class *c)
{
    std::string out = std::string(space->s_name) + " " + c->c_sym->s_name + " size " + std::to_string(c->c_size) +
                      " flags " + std::to_string(c->c_flags) + "\n";
    std::vector<t_symbol *> attrs = keys_of(c->c_attributes);
    out += "  attributes" + names_of(attrs) + "\n";
    // A key with no attribute behind it appears in the list of names above but gets no detail
    // line.
    for (t_symbol *k : attrs)
        if (t_object *attr = class_attr_get(c, k))
            out += attribute_of(k, attr);
    out += prototype_of(c);
    std::vector<t_symbol *> methods = keys_of(static_cast<hashtab *>(class_extra_lookup(c, gensym("methods"))));
    // Compares spellings, not pointers: symbol addresses can change from run to run and would
    // reorder the text.
    std::sort(methods.begin(), methods.end(),
              [](t_symbol *a, t_symbol *b) { return std::string(a->s_name) < b->s_name; });
    out += "  methods" + names_of(methods) + "\n";
    // Method details only when asked: the file keeps its shape otherwise.
    if (std::getenv("ZOV_CLASS_DUMP_METHODS"))
        out += method_details_of(c, methods);
    out += "  extras" + names_of(keys_of(c->c_extra)) + "\n";
    return out;
}

// The names of the name space, sorted; with set_up_only, the names whose
// class is set up (no stub).
std::vector<std::pair<t_symbol *, t_symbol *>> sorted_names(t_symbol *space, bool set_up_only)
{
    std::vector<std::pair<t_symbol *, t_symbol *>> out;
    long n = 0;
    t_symbol **names = nullptr;
    if (class_namespace_getclassnames(space, &n, &names) != ERR_NONE)
        return out;
    std::vector<t_symbol *> sorted(names, names + n);
    sysmem_freeptr(names);
    std::sort(sorted.begin(), sorted.end(),
              [](t_symbol *a, t_symbol *b) { return std::string(a->s_name) < b->s_name; });
    hashtab *table = class_namespace_table(space);
    for (t_symbol *s : sorted) {
        void *value = nullptr;
        // With set_up_only false the table is not read at all. Otherwise the raw entry is tested,
        // and a missing entry or a stub is skipped.
        if (!set_up_only || (table_read(table, s, &value) && !class_stub_is(value)))
            out.emplace_back(space, s);
    }
    return out;
}

std::string answers_of(const std::vector<std::pair<t_symbol *, t_symbol *>> &names)
{
    std::string out;
    for (const auto &[space, name] : names)
        if (t_class *c = class_findbyname(space, name))
            out += class_of(space, c);
    return out;
}

}

// Each name space's names are listed once the classes of the one before
// were read, as their set-ups may add names to it.
std::string class_answers_every_class()
{
    std::string out;
    for (const char *space : {"box", "nobox"})
        out += answers_of(sorted_names(gensym(space), false));
    return out;
}

class_answers_reading class_answers_set_up_now()
{
    class_answers_reading reading;
    // Names from both spaces are gathered before any class is read, so set-ups run by the reading
    // cannot add to the list.
    for (const char *space : {"box", "nobox"})
        for (const auto &entry : sorted_names(gensym(space), true))
            reading.names.push_back(entry);
    reading.text = answers_of(reading.names);
    return reading;
}

std::string class_answers_again(const class_answers_reading &reading)
{
    return answers_of(reading.names);
}

testing::AssertionResult class_answers_agree_read_twice()
{
    std::string first = class_answers_every_class();
    // Written before the checks, so the dump is there to inspect when they fail.
    if (const char *file = std::getenv("ZOV_CLASS_DUMP"))
        std::ofstream(file) << first;
    // Two nearly empty readings would agree with each other; the floor turns that into a failure.
    if (first.size() < 100000u)
        return testing::AssertionFailure() << "only " << first.size() << " bytes of answers";
    std::string second = class_answers_every_class();
    if (first != second)
        return testing::AssertionFailure() << "the second reading differs (" << first.size() << " against "
                                           << second.size() << " bytes)";
    return testing::AssertionSuccess();
}

std::vector<std::string> class_answers_names_in(const char *name_space)
{
    long n = 0;
    t_symbol **names = nullptr;
    std::vector<std::string> out;
    if (class_namespace_getclassnames(gensym(name_space), &n, &names) == ERR_NONE)
        for (long i = 0; i < n; ++i)
            out.push_back(names[i]->s_name);
    sysmem_freeptr(names);
    return out;
}

}
