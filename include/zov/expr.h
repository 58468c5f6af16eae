/* Expressions: infix text compiled once into a prefix token vector and
   evaluated against nine input slots ($i1 .. $i9, $f.., $s..), and the
   named integer tables they read and write. The records are read by owner
   objects that supply functions of their own. Valid C and C++. */
#ifndef ZOV_EXPR_H
#define ZOV_EXPR_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct ex_func;

/* A token, a slot or a value: 64 bits of value and a 64-bit kind. */
typedef struct ex_ex {
    union {
        t_atom_long v_int;
        double v_flt;
        t_symbol *v_sym;
        struct ex_func *v_func;
        void *v_ptr;
    } ex_cont;
    t_atom_long ex_type;
} t_ex_ex;

/* Token and value kinds. */
enum e_ex_type {
    ET_END = 0,   /* end of a token sequence */
    ET_INT = 1,   /* integer */
    ET_FLT = 2,   /* float */
    ET_OP = 3,    /* operator: precedence * 65536 + number */
    ET_STR = 4,   /* name, while compiling */
    ET_TBL = 5,   /* table read: the table's symbol */
    ET_FUNC = 6,  /* function call: its record */
    ET_SYM = 7,   /* symbol */
    ET_VSYM = 8,  /* symbol from slot: 0-based slot index */
    ET_LP = 9,    /* left parenthesis, while compiling */
    ET_LB = 16,   /* left bracket, while compiling */
    ET_II = 17,   /* integer slot */
    ET_FI = 18,   /* float slot */
    ET_SI = 19,   /* symbol slot naming a table */
    ET_VI = 20    /* signal slot (never evaluable here) */
};

/* A function: entry called with (argc, argv, result, expression), or with
   the owner first when f_owner is set. At most 10 arguments. */
typedef struct ex_func {
    const char *f_name;
    void (*f_func)(void);
    t_atom_long f_argc;
    t_object *f_owner;
} t_ex_func;

/* An instance of the class "expr". */
typedef struct expr {
    t_object exp_ob;
    void *exp_outlet;      /* the box object's only */
    t_ex_ex *exp_stack;    /* the prefix token vector, null until compiled */
    t_ex_ex exp_var[9];    /* slots 1 to 9 */
    t_ex_ex exp_res;       /* the last evaluation's result */
} t_expr;

/* A compiled expression from the atoms' text, or null ("bad expression
   %s" posted). The nine atoms at types receive the slot kinds in their type
   fields: 0 unused, 1 int, 2 float, 3 symbol, 4 signal. */
ZOV_API void *expr_new(long argc, t_atom *argv, t_atom *types);
/* Fills the slots from the atoms, evaluates and converts the result. 1
   when evaluated, else 0. */
ZOV_API short expr_eval(void *x, long argc, t_atom *argv, t_atom *result);

/* 0 with the entries and the entry count of the "tabledata" object bound
   to name; -1 when there is none (the outputs untouched). */
ZOV_API short table_get(t_symbol *name, t_atom_long ***handle, long *size);
/* 0 after notifying the table "modified", else -1. */
ZOV_API short table_dirty(t_symbol *name);

ZOV_EXTERN_C_END

#endif
