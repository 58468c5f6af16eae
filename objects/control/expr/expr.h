// The expression evaluator inside the system: compiling, evaluating,
// the built-in functions and the owner road used by array objects.
#pragma once

#include "zov/class.h"
#include "zov/expr.h"

#include <cstdarg>

extern "C" {

// Operator codes: precedence * 65536 + number.
enum : t_atom_long {
    OP_COMMA = 0x20002,
    OP_LOR = 0x30003,
    OP_LAND = 0x40004,
    OP_BOR = 0x50005,
    OP_XOR = 0x60006,
    OP_BAND = 0x70007,
    OP_NE = 0x80008,
    OP_EQ = 0x80009,
    OP_GE = 0x9000a,
    OP_GT = 0x9000b,
    OP_LE = 0x9000c,
    OP_LT = 0x9000d,
    OP_SR = 0xa000e,
    OP_SL = 0xa000f,
    OP_SUB = 0xb0010,
    OP_ADD = 0xb0011,
    OP_MOD = 0xc0012,
    OP_DIV = 0xc0013,
    OP_MUL = 0xc0014,
    OP_NEG = 0xd0015,
    OP_NOT = 0xd0016, // "~"
    OP_LNOT = 0xd0017,
    OP_RB = 0xe0018,
    OP_LB = 0xe0019,
    OP_RP = 0xe001a,
    OP_LP = 0xe001b
};

// Slot kinds reported to owners.
enum { EXPR_SLOT_NONE = 0, EXPR_SLOT_INT = 1, EXPR_SLOT_FLOAT = 2, EXPR_SLOT_SYMBOL = 3, EXPR_SLOT_SIGNAL = 4 };

// The class "expr", made on first use; expr_initclass registers it in "box".
t_class *expr_class();

// Compiles text into x's token vector and sets the kinds of the slots it
// uses. 0, or 1 with an error posted (an empty text fails silently).
// Compilations keep their own position, so they may run on any thread.
int ex_new_owner(t_expr *x, t_object *owner, const char *text);
// Evaluates the subexpression at pos into result: the position after it,
// or null with an error posted.
t_ex_ex *ex_eval(t_expr *x, t_ex_ex *pos, t_ex_ex *result);
// Posts the tokens from pos to the next end token, one plain post each.
void ex_print(const t_ex_ex *pos);
// A run-time error of the expression (at most 255 characters).
void run_err(t_expr *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// The built-in functions, ended by a record without a name.
extern t_ex_func g_ex_funcs[];

// expr_new with an owner whose "expr_find_func" may supply functions.
void *expr_new_owner(long argc, t_atom *argv, t_atom *types, t_object *owner);
// The atoms as expression text, at most size - 1 characters. 0, or -1 for
// a bad size.
long argstostr(long argc, const t_atom *argv, char *text, long size);

// Float to integer as C truncation does, saturating for huge values and
// giving 0 for NaN.
t_atom_long ex_toint(double f);

}
