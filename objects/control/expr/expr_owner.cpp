// Expressions for owner objects: compiled from atoms, evaluated with atoms
// in and an atom out.
#include "objects/control/expr/expr.h"

#include "zov/atom.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>

namespace {

// Lets other objects embed an expression without a box of its own. Creation turns atoms into text,
// compiles it and reports each slot's kind to the caller; evaluation copies the caller's atoms
// into those slots, runs the compiled stack and converts the result back to an atom. Both sides
// share the nine entries of exp_var, whose types decide which atoms are accepted. The constant is
// the text buffer's size with its terminator, so 255 characters fit.
constexpr long kMaxText = 256;

// Returns -1 for a type outside the list, which expr_new_owner reports and then writes out as 0.
long slot_kind_code(t_atom_long type)
{
    switch (type) {
    case 0: return EXPR_SLOT_NONE;
    case ET_II: return EXPR_SLOT_INT;
    case ET_FI: return EXPR_SLOT_FLOAT;
    case ET_SI: return EXPR_SLOT_SYMBOL;
    case ET_VI: return EXPR_SLOT_SIGNAL;
    default: return -1;
    }
}

// Nothing is converted: an atom of another type leaves the slot's previous value in place, so
// callers have to match the types beforehand, as store() in ifthen.cpp does. The ET_INT case
// matters because expr_eval gives that type to slots without an argument.
void fill_slot(t_ex_ex *slot, const t_atom &a)
{
    switch (slot->ex_type) {
    case ET_II:
    case ET_INT:
        if (a.a_type == ATOM_LONG)
            slot->ex_cont.v_int = a.a_w.w_long;
        break;
    case ET_FI:
    case ET_FLT:
        if (a.a_type == ATOM_FLOAT)
            slot->ex_cont.v_flt = a.a_w.w_float;
        break;
    case ET_SI:
    case ET_SYM:
        if (a.a_type == ATOM_SYMBOL)
            slot->ex_cont.v_sym = a.a_w.w_sym;
        break;
    default:
        break;
    }
}

}

extern "C" {

// Returns -1 only for a null buffer or a size below 1; cut-off text still returns 0. The buffer
// stays terminated after each atom. The atoms $i1, + and 2 become "$i1 + 2 ", trailing space
// included.
long argstostr(long argc, const t_atom *argv, char *text, long size)
{
    if (size <= 0 || !text) {
        error("argstostr: bad size");
        return -1;
    }
    long used = 0;
    text[0] = '\0';
    for (long i = 0; i < argc; ++i) {
        char piece[64];
        const char *add = piece;
        const t_atom &a = argv[i];
        switch (a.a_type) {
        case ATOM_LONG:
        case ATOM_DEFAULT_LONG:
            std::snprintf(piece, sizeof piece, "%lld ", a.a_w.w_long);
            break;
        case ATOM_FLOAT:
        case ATOM_DEFAULT_FLOAT:
            std::snprintf(piece, sizeof piece, "%f ", a.a_w.w_float);
            break;
        case ATOM_SYMBOL:
            add = a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
            break;
        case ATOM_SEMICOLON:
            add = "; ";
            break;
        case ATOM_COMMA:
            add = ", ";
            break;
        case ATOM_DOLLAR:
            add = "$ ";
            break;
        case ATOM_NONE:
        case ATOM_DEFAULT_SYMBOL:
            continue;
        default:
            post("argstostr: wrong type %d", static_cast<int>(a.a_type));
            continue;
        }
        // Only symbols need a separator added, since the other pieces already end in a space.
        const long extra = a.a_type == ATOM_SYMBOL ? 1 : 0;
        const long n = static_cast<long>(std::strlen(add));
        if (used + n + extra > size - 1) {
            // Fills what is left and keeps one byte for the terminator. With size 8 and "abcd "
            // already written, fit is 7 - 5 = 2, so "efg" is cut to "ef".
            const long fit = size - 1 - used;
            if (fit > 0) {
                std::memcpy(text + used, add, static_cast<size_t>(fit < n ? fit : n));
                used += fit < n ? fit : n;
            }
            text[used] = '\0';
            error("expr: args truncated");
            return 0;
        }
        std::memcpy(text + used, add, static_cast<size_t>(n));
        used += n;
        if (extra)
            text[used++] = ' ';
        text[used] = '\0';
    }
    return 0;
}

// The caller owns the returned object. If types is given it needs room for nine atoms, and only
// their a_type is written.
void *expr_new_owner(long argc, t_atom *argv, t_atom *types, t_object *owner)
{
    char text[kMaxText];
    argstostr(argc, argv, text, kMaxText);
    auto *x = static_cast<t_expr *>(object_alloc(expr_class()));
    if (!x)
        return nullptr;
    if (ex_new_owner(x, owner, text)) {
        post("bad expression %s", text);
        object_free(x);
        return nullptr;
    }
    for (int i = 0; i < 9; ++i) {
        const long code = slot_kind_code(x->exp_var[i].ex_type);
        if (code < 0)
            post("expr: bad type (%llx) inlet = %d", static_cast<unsigned long long>(x->exp_var[i].ex_type), i);
        if (types)
            types[i].a_type = static_cast<short>(code < 0 ? 0 : code);
        x->exp_var[i].ex_cont.v_int = 0;
    }
    return x;
}

void *expr_new(long argc, t_atom *argv, t_atom *types)
{
    return expr_new_owner(argc, argv, types, nullptr);
}

short expr_eval(void *p, long argc, t_atom *argv, t_atom *result)
{
    // The class comparison must precede the cast, because p is an untyped pointer that could be
    // some other valid object.
    if (!p || !object_valid(p) || object_class(p) != expr_class()) {
        post("invalid object for expr_eval");
        return 0;
    }
    auto *x = static_cast<t_expr *>(p);
    for (long k = 0; k < 9; ++k) {
        t_ex_ex *slot = &x->exp_var[k];
        if (k < argc && argv) {
            fill_slot(slot, argv[k]);
        } else {
            // A slot without an argument evaluates as integer 0, whatever type it had.
            slot->ex_type = ET_INT;
            slot->ex_cont.v_int = 0;
        }
    }
    if (!x->exp_stack || !ex_eval(x, x->exp_stack, &x->exp_res))
        return 0;
    // A caller may pass null to run the expression without taking its value; 1 still reports that
    // evaluation succeeded.
    if (!result)
        return 1;
    switch (x->exp_res.ex_type) {
    case ET_INT:
        atom_setlong(result, x->exp_res.ex_cont.v_int);
        break;
    case ET_FLT:
        atom_setfloat(result, x->exp_res.ex_cont.v_flt);
        break;
    case ET_SYM:
        atom_setsym(result, x->exp_res.ex_cont.v_sym);
        break;
    case 0:
        result->a_type = ATOM_NONE;
        result->a_w.w_long = 0;
        break;
    default:
        // An unknown result type still counts as success, with integer 0 as the value.
        post("extoa: unknown expr type %lld", x->exp_res.ex_type);
        atom_setlong(result, 0);
        break;
    }
    return 1;
}

}
