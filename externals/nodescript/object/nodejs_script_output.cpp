/*
 * Carries output from the read threads to a box's outlets. nodejs_script_output_value turns a
 * script value into a flat list, nodejs_script_schedule_output clones its dictionaries and queues
 * it, and outlet_step later sends it. The clones travel inside the queued list, and
 * nodejs_script_release_step releases them after the outlet call. A box with a callback object
 * skips the queue: the callback is called directly with the original atoms.
 */
#include "object/nodejs_script_output.h"

#include "protocol/zovnode_method.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/outlet_atoms.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <vector>

namespace {

// The deferral calls carry at most a short's count of atoms.
constexpr long k_max_atoms = 32767;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Gives null for an atom that is not an object or holds a null one, so callers can compare the
// result with a class name without testing the atom first.
t_symbol *class_of(const t_atom *a)
{
    if (atom_gettype(a) != ATOM_OBJECT || !atom_getobj(a))
        return nullptr;
    return object_classname(atom_getobj(a));
}

bool is_dictionary(const t_atom *a)
{
    return class_of(a) == sym("dictionary");
}

// The scheduled list: outlet, count of dictionaries to release, those
// dictionaries, then the atoms to output.
void outlet_step(t_nodejs_script *x, t_symbol *, long argc, t_atom *argv)
{
    // For "status success" and one dictionary D on outlet 1 the list is 1, 1, D, status, success,
    // D. Here held is 1 and the output starts at index 3.
    if (argc < 2)
        return;
    const int outlet = static_cast<int>(atom_getlong(argv));
    const long held = atom_getlong(argv + 1);
    // The count comes from the list itself, so it is checked against argc before it is used as an
    // offset.
    if (held < 0 || 2 + held > argc)
        return;
    std::vector<t_atom> out;
    out.reserve(static_cast<size_t>(argc));
    for (long i = 2 + held; i < argc; ++i) {
        if (is_dictionary(argv + i)) {
            t_symbol *name = nullptr;
            auto *d = static_cast<t_dictionary *>(atom_getobj(argv + i));
            // An outlet carries a dictionary by name, so the one object atom becomes two: the
            // symbol "dictionary" and the registered name. The output can thus be longer than the
            // input.
            dictobj_register(d, &name);
            t_atom pair[2];
            atom_setsym(pair, sym("dictionary"));
            atom_setsym(pair + 1, name ? name : sym(""));
            out.push_back(pair[0]);
            out.push_back(pair[1]);
        } else {
            out.push_back(argv[i]);
        }
    }
    outlet_atoms(x->outlets[outlet], static_cast<short>(out.size()), out.data());
    // Released only after the outlet call has returned, because receivers look the dictionaries up
    // by name while it runs.
    if (held > 0)
        defer(x, zovnode_method(nodejs_script_release_step), sym("_nodejsscript_deferred_dict_release"),
              static_cast<short>(held), argv + 2);
}

} // namespace

void nodejs_script_release_step(t_nodejs_script *, t_symbol *, long argc, t_atom *argv)
{
    for (long i = 0; i < argc; ++i)
        if (is_dictionary(argv + i))
            dictobj_release(static_cast<t_dictionary *>(atom_getobj(argv + i)));
}

void nodejs_script_schedule_output(t_nodejs_script *x, int outlet, long argc, t_atom *argv)
{
    // Callers pass an empty list on purpose when a script sent nothing usable, so the warning is
    // given in this one place.
    if (argc <= 0) {
        object_warn(&x->ob, "Node script tried to outlet an empty value");
        return;
    }
    t_object *callback = __atomic_load_n(&x->callback_object, __ATOMIC_ACQUIRE);
    t_symbol *method_name = x->callback_method;
    if (callback && method_name && *method_name->s_name) {
        // The callback receives the outlet number, the atom count and then the atoms: the value 5
        // for outlet 0 arrives as 0, 1, 5. Dictionaries are passed as they are, so they are valid
        // only during the call.
        std::vector<t_atom> call(static_cast<size_t>(argc) + 2);
        atom_setlong(&call[0], outlet);
        atom_setlong(&call[1], argc);
        for (long i = 0; i < argc; ++i)
            call[static_cast<size_t>(i) + 2] = argv[i];
        object_method_typed(callback, method_name, static_cast<long>(call.size()), call.data(), nullptr);
        return;
    }
    if (argc + 2 > k_max_atoms) {
        object_warn(&x->ob, "Node script output too long (%ld atoms)", argc);
        return;
    }
    // Copies the output owns: dictionary values and named dictionaries.
    std::vector<t_atom> held;
    std::vector<t_atom> atoms(argv, argv + argc);
    for (long i = 0; i < argc; ++i) {
        t_atom &a = atoms[static_cast<size_t>(i)];
        if (is_dictionary(&a)) {
            // The caller may free its dictionary as soon as this returns, while the output happens
            // later. The same clone stands in both lists but is counted in held once, so it is
            // released once.
            t_dictionary *copy = dictionary_clone(static_cast<t_dictionary *>(atom_getobj(&a)));
            atom_setobj(&a, copy);
            held.push_back(a);
        } else if (i > 0 && atom_gettype(&a) == ATOM_SYMBOL && atom_gettype(&atoms[static_cast<size_t>(i) - 1]) == ATOM_SYMBOL &&
                   atom_getsym(&atoms[static_cast<size_t>(i) - 1]) == sym("dictionary")) {
            // The pair "dictionary" and a name refers to a registered dictionary that could change
            // or vanish before the output. A clone is registered and its name replaces the old
            // one; an unknown name is left as it is.
            t_dictionary *copy = dictobj_findregistered_clone(atom_getsym(&a));
            if (!copy)
                continue;
            t_symbol *name = nullptr;
            copy = dictobj_register(copy, &name);
            if (!copy || !name)
                continue;
            atom_setsym(&a, name);
            t_atom h;
            atom_setobj(&h, copy);
            held.push_back(h);
        }
    }
    std::vector<t_atom> list;
    list.reserve(atoms.size() + held.size() + 2);
    t_atom head[2];
    atom_setlong(head, outlet);
    atom_setlong(head + 1, static_cast<t_atom_long>(held.size()));
    list.push_back(head[0]);
    list.push_back(head[1]);
    list.insert(list.end(), held.begin(), held.end());
    list.insert(list.end(), atoms.begin(), atoms.end());
    const short count = static_cast<short>(list.size());
    // Both ways end in outlet_step with the same list; the attribute only chooses between the
    // deferral queue and the scheduler with no delay.
    if (x->defer_output)
        defer(x, zovnode_method(outlet_step), sym("_nodejsscript_defer_outlet"), count, list.data());
    else
        schedule(x, zovnode_method(outlet_step), 0, sym("_nodejsscript_schedule_outlet"), count, list.data());
}

// Numbers, symbols and dictionaries go out as one atom, and an array becomes a list. The script
// value [1, [2, 3], "a"] gives three atoms: 1, a dictionary with [2, 3] under "array", and the
// symbol a.
void nodejs_script_output_value(t_nodejs_script *x, t_atom *value)
{
    const long type = atom_gettype(value);
    if (type == ATOM_LONG || type == ATOM_FLOAT || type == ATOM_SYMBOL || is_dictionary(value)) {
        nodejs_script_schedule_output(x, 0, 1, value);
        return;
    }
    if (class_of(value) != sym("atomarray")) {
        nodejs_script_schedule_output(x, 0, 0, nullptr);
        return;
    }
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(static_cast<t_atomarray *>(atom_getobj(value)), &ac, &av);
    std::vector<t_atom> out;
    std::vector<t_dictionary *> wrapped;
    out.reserve(static_cast<size_t>(ac));
    for (long i = 0; i < ac; ++i) {
        t_atom a = av[i];
        const long t = atom_gettype(&a);
        t_symbol *cls = class_of(&a);
        if (t == ATOM_LONG || t == ATOM_FLOAT || t == ATOM_SYMBOL || cls == sym("dictionary")) {
            out.push_back(a);
        } else if (cls == sym("string")) {
            atom_setsym(&a, gensym(string_getptr(static_cast<t_string *>(atom_getobj(&a)))));
            out.push_back(a);
        } else if (cls == sym("atomarray")) {
            // The dictionary goes out as a copy; this one is ours to free.
            t_dictionary *d = dictionary_new();
            // The array is duplicated, so freeing the wrapper does not touch the one inside the
            // script's payload.
            dictionary_appendatomarray(d, sym("array"),
                                       reinterpret_cast<t_object *>(atomarray_duplicate(
                                           static_cast<t_atomarray *>(atom_getobj(&a)))));
            wrapped.push_back(d);
            atom_setobj(&a, d);
            out.push_back(a);
        } else {
            // Only this element is left out; the rest of the list is still sent.
            object_warn(&x->ob, "nodejs.script: message contained something other than dictionaries, arrays and "
                                "strings");
        }
    }
    nodejs_script_schedule_output(x, 0, static_cast<long>(out.size()), out.data());
    // Possible right after the call, as the output has by then cloned the wrappers or finished its
    // callback.
    for (t_dictionary *d : wrapped)
        object_free(d);
}

// The names here match the symbols given to defer and schedule above, so both have to be changed
// together.
void nodejs_script_output_addmethods(t_class *c)
{
    class_addmethod(c, zovnode_method(outlet_step), "_nodejsscript_schedule_outlet", ATOM_PRIVATE, 0);
    class_addmethod(c, zovnode_method(outlet_step), "_nodejsscript_defer_outlet", ATOM_PRIVATE, 0);
    class_addmethod(c, zovnode_method(nodejs_script_release_step), "_nodejsscript_deferred_dict_release", ATOM_PRIVATE, 0);
}
