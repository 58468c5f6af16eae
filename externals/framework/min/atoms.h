// Atom lists, the one form in which messages and attributes take and give
// values, and the small conversions between them and C++ values.
#pragma once

#include "zov/atom.h"
#include "zov/symbol.h"

#include <string>
#include <vector>

namespace orv::min {

using atom = t_atom;
using atoms = std::vector<atom>;
using symbol = t_symbol *;

inline atom make_atom(t_atom_long v)
{
    atom a;
    atom_setlong(&a, v);
    return a;
}
inline atom make_atom(int v)
{
    return make_atom(static_cast<t_atom_long>(v));
}
inline atom make_atom(long v)
{
    return make_atom(static_cast<t_atom_long>(v));
}
inline atom make_atom(bool v)
{
    return make_atom(static_cast<t_atom_long>(v ? 1 : 0));
}
inline atom make_atom(double v)
{
    atom a;
    atom_setfloat(&a, v);
    return a;
}
inline atom make_atom(t_symbol *v)
{
    atom a;
    atom_setsym(&a, v);
    return a;
}
inline atom make_atom(const char *v)
{
    return make_atom(gensym(v));
}
inline atom make_atom(void *v)
{
    atom a;
    atom_setobj(&a, v);
    return a;
}

// Builds a list from values: make_atoms(1, 2.5, "go").
template <typename... Values> atoms make_atoms(Values... values)
{
    return atoms{make_atom(values)...};
}

// The first atom read by the engine's readers; a missing atom reads as 0.
inline t_atom_long first_long(const atoms &as)
{
    return as.empty() ? 0 : atom_getlong(&as[0]);
}
inline double first_float(const atoms &as)
{
    return as.empty() ? 0.0 : atom_getfloat(&as[0]);
}

// Texts: description, title and the like are plain strings.
struct description {
    std::string text;
    description() = default;
    description(const char *t) : text(t ? t : "") {}
    description(std::string t) : text(std::move(t)) {}
};
struct title {
    std::string text;
    title(const char *t) : text(t ? t : "") {}
    title(std::string t) : text(std::move(t)) {}
};

// A function as the engine's method type, through the type that matches
// every function type.
template <typename F> method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Thread safety of a class, a message or an attribute.
enum class threadsafe : int { undefined = 0, no = 1, yes = 2 };

} // namespace orv::min
