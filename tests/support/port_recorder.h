// Objects that record what reaches their methods, for the outlet and send
// tests: one class per set of methods, each object with a name and room
// for an outlet of its own.
#pragma once

#include "zov/atom.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zov_test {

// Every call, in order: "name selector args".
inline std::vector<std::string> g_port_log;

// The record starts with ob because t_object pointers and port_ob pointers are cast to each other.
// name is a borrowed pointer: its text has to outlive the object, since port_note reads it at each
// call.
struct port_ob {
    t_object ob;
    const char *name;
    void *out;
};

// One bit per method, combined with |, so a set is also a map key in port_class: PORT_BANG |
// PORT_FLOAT is 5. PORT_ALL is the sum of the six bits, so a new method has to raise it.
enum : unsigned {
    PORT_BANG = 1,
    PORT_INT = 2,
    PORT_FLOAT = 4,
    PORT_LIST = 8,
    PORT_ANYTHING = 16,
    PORT_SYMBOL = 32,
    PORT_ALL = 63
};

// Atoms as "1 2.5 foo".
inline std::string port_atoms(long ac, const t_atom *av)
{
    // Each atom goes through a 64-byte buffer, so a symbol's text is cut after 63 characters.
    // Floats print with %g, to six significant digits: 0.1234567 becomes 0.123457.
    std::string out;
    for (long i = 0; i < ac; ++i) {
        char buf[64];
        switch (av[i].a_type) {
        case ATOM_LONG:
            std::snprintf(buf, sizeof buf, "%lld", av[i].a_w.w_long);
            break;
        case ATOM_FLOAT:
            std::snprintf(buf, sizeof buf, "%g", av[i].a_w.w_float);
            break;
        case ATOM_SYMBOL:
            std::snprintf(buf, sizeof buf, "%s", av[i].a_w.w_sym->s_name);
            break;
        default:
            std::snprintf(buf, sizeof buf, "?%d", av[i].a_type);
        }
        // The blank goes before each atom but the first, so there is none at the end and no atoms
        // give "".
        out += (i ? " " : "") + std::string(buf);
    }
    return out;
}

inline void port_note(void *x, const std::string &text)
{
    g_port_log.push_back(std::string(static_cast<port_ob *>(x)->name) + " " + text);
}

inline void *port_bang(void *x)
{
    port_note(x, "bang");
    return nullptr;
}

inline void *port_int(void *x, t_atom_long v)
{
    port_note(x, "int " + std::to_string(v));
    return nullptr;
}

inline void *port_float(void *x, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "float %g", v);
    port_note(x, buf);
    return nullptr;
}

inline void *port_symbol(void *x, t_symbol *s)
{
    port_note(x, std::string("symbol ") + s->s_name);
    return nullptr;
}

// Serves both "list" and "anything"; the selector in the log tells which message came. Without
// atoms no blank follows the selector, so tests can compare whole entries.
inline void *port_message(void *x, t_symbol *s, long ac, t_atom *av)
{
    port_note(x, std::string(s ? s->s_name : "(null)") + (ac > 0 ? " " + port_atoms(ac, av) : ""));
    return nullptr;
}

// The step through void (*)() keeps GCC's function-type cast warning quiet. The cast drops the
// signature, so the type codes given to class_addmethod have to match the function's real
// parameters.
template <typename F>
inline method port_fn(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// The class with these methods, made once per set.
inline t_class *port_class(unsigned methods)
{
    // Being static in an inline function, the map is shared by all sources of the test program.
    // The reference c is null on a set's first use, and filling it stores the class for later
    // calls.
    static std::map<unsigned, t_class *> classes;
    t_class *&c = classes[methods];
    if (!c) {
        const std::string name = "port_test_" + std::to_string(methods);
        c = class_new(name.c_str(), nullptr, nullptr, sizeof(port_ob), nullptr, 0);
        if (methods & PORT_BANG)
            class_addmethod(c, port_fn(port_bang), "bang", 0);
        if (methods & PORT_INT)
            class_addmethod(c, port_fn(port_int), "int", ATOM_LONG, 0);
        if (methods & PORT_FLOAT)
            class_addmethod(c, port_fn(port_float), "float", ATOM_FLOAT, 0);
        if (methods & PORT_LIST)
            class_addmethod(c, port_fn(port_message), "list", ATOM_VARARGS, 0);
        if (methods & PORT_ANYTHING)
            class_addmethod(c, port_fn(port_message), "anything", ATOM_VARARGS, 0);
        if (methods & PORT_SYMBOL)
            class_addmethod(c, port_fn(port_symbol), "symbol", ATOM_SYMBOL, 0);
        class_register(gensym("nobox"), c);
    }
    return c;
}

// A registered class with one method of its own (type codes after fn).
template <typename... Types>
inline t_class *port_class_with(const char *classname, long size, const char *selector, method fn, Types... types)
{
    // Nothing is cached here, so a second call makes and registers another class. The type codes
    // are passed on as int arguments, and the 0 after them ends the list.
    t_class *c = class_new(classname, nullptr, nullptr, size, nullptr, 0);
    class_addmethod(c, fn, selector, static_cast<int>(types)..., 0);
    class_register(gensym("nobox"), c);
    return c;
}

// A class passed as c needs instances of at least sizeof(port_ob), since name is written into the
// new object. The out field is left for the caller to set.
inline port_ob *port_new(const char *name, unsigned methods, t_class *c = nullptr)
{
    auto *x = static_cast<port_ob *>(object_alloc(c ? c : port_class(methods)));
    x->name = name;
    return x;
}

}
