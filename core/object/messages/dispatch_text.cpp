// Typed calls with their arguments taken from text, a message buffer or a
// format with its values.
#include "core/object/messages/dispatch.h"

#include "zov/atom.h"
#include "zov/atom_format.h"
#include "zov/binbuf.h"
#include "zov/sysmem.h"

#include <cstdarg>

namespace {

using typed_result_fn = t_zov_err (*)(void *, t_symbol *, long, t_atom *, t_atom *);

// A temporary atom list, freed when it goes.
struct atom_list {
    long ac = 0;
    t_atom *av = nullptr;
    atom_list() = default;
    atom_list(const atom_list &) = delete;
    atom_list &operator=(const atom_list &) = delete;
    ~atom_list() { sysmem_freeptr(av); }
};

void parse_into(atom_list &l, const char *text)
{
    atom_setparse_flags(&l.ac, &l.av, text, 0);
}

void binbuf_into(atom_list &l, t_binbuf *buf)
{
    atom_setbinbuf(&l.ac, &l.av, buf);
}

void format_into(atom_list &l, const char *fmt, va_list args)
{
    atom_setformat_va(&l.ac, &l.av, fmt, args);
}

} // namespace

extern "C" {

// Text that parses to (foo, 1, 2) calls foo with (1, 2) when s is null; otherwise all its atoms
// are arguments.
t_zov_err object_method_parse(void *x, t_symbol *s, const char *parsestr, t_atom *rv)
{
    // l outlives the call below, so the method may read the atoms, but it must copy those it
    // keeps.
    atom_list l;
    parse_into(l, parsestr);
    return object_method_typed(x, s, l.ac, l.av, rv);
}

t_zov_err object_method_binbuf(void *x, t_symbol *s, t_binbuf *buf, t_atom *rv)
{
    atom_list l;
    binbuf_into(l, buf);
    return object_method_typed(x, s, l.ac, l.av, rv);
}

t_zov_err call_method_parse(method m, void *x, t_symbol *s, const char *parsestr, t_atom *rv)
{
    // Tested before the text is parsed, so a null function allocates no list.
    if (!m)
        return ERR_BAD_POINTER;
    atom_list l;
    parse_into(l, parsestr);
    // The function gets s and all the atoms as they are: no selector is taken from them and rv is
    // not cleared.
    return fn_cast<typed_result_fn>(m)(x, s, l.ac, l.av, rv);
}

t_zov_err call_method_binbuf(method m, void *x, t_symbol *s, t_binbuf *buf, t_atom *rv)
{
    if (!m)
        return ERR_BAD_POINTER;
    atom_list l;
    binbuf_into(l, buf);
    return fn_cast<typed_result_fn>(m)(x, s, l.ac, l.av, rv);
}

// The result atom comes before the format: the values follow it.
t_zov_err object_method_format(void *x, t_symbol *s, t_atom *rv, const char *fmt, ...)
{
    atom_list l;
    va_list args;
    va_start(args, fmt);
    format_into(l, fmt, args);
    // The values are already in atoms here, so args can end before the method runs.
    va_end(args);
    return object_method_typed(x, s, l.ac, l.av, rv);
}

t_zov_err call_method_format(method m, void *x, t_symbol *s, t_atom *rv, const char *fmt, ...)
{
    if (!m)
        return ERR_BAD_POINTER;
    atom_list l;
    va_list args;
    va_start(args, fmt);
    format_into(l, fmt, args);
    va_end(args);
    // m must have exactly the shape of typed_result_fn, since the cast checks nothing.
    return fn_cast<typed_result_fn>(m)(x, s, l.ac, l.av, rv);
}

}
