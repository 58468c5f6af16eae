/* Basic records of the exported object interface: result codes, symbols,
   atoms, the object header and method entries. Valid C and C++. */
#ifndef ZOV_TYPES_H
#define ZOV_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define ZOV_EXTERN_C_BEGIN extern "C" {
#define ZOV_EXTERN_C_END }
#else
#define ZOV_EXTERN_C_BEGIN
#define ZOV_EXTERN_C_END
#endif

#define ZOV_API __attribute__((visibility("default")))

ZOV_EXTERN_C_BEGIN

typedef long long t_atom_long;
typedef unsigned long long t_atom_ulong;
typedef double t_atom_float;
typedef long long t_ptr_int;
typedef unsigned long long t_ptr_uint;
typedef long long t_ptr_size;

/* Result code of kernel functions: 0 success, negative failure. */
typedef long long t_zov_err;
enum e_zov_errorcodes {
    ERR_NONE = 0,
    ERR_FAILED = -1,
    ERR_BAD_POINTER = -2,
    ERR_DUPLICATE = -3,
    ERR_NO_MEMORY = -4
};
typedef t_zov_err errcode;

/* An interned name. Static symbols are {name, thing}; run-time symbols add
   the hash-chain link, which only the symbol table touches. */
typedef struct symbol {
    const char *s_name;
    void *s_thing;
} symbol;
typedef symbol t_symbol;

/* Atom type tags; method argument-type codes use the same numbers. */
typedef enum e_atom_type {
    ATOM_NONE = 0,
    ATOM_LONG = 1,
    ATOM_FLOAT = 2,
    ATOM_SYMBOL = 3,
    ATOM_OBJECT = 4,
    ATOM_DEFAULT_LONG = 5,
    ATOM_DEFAULT_FLOAT = 6,
    ATOM_DEFAULT_SYMBOL = 7,
    ATOM_VARARGS = 8,
    ATOM_PRIVATE = 9,
    ATOM_SEMICOLON = 10,
    ATOM_COMMA = 11,
    ATOM_DOLLAR = 12,
    ATOM_DOLLAR_SYMBOL = 13,
    ATOM_VARARGS_RESULT = 14
} e_atom_type;

union word {
    t_atom_long w_long;
    t_atom_float w_float;
    symbol *w_sym;
    void *w_obj;
};

/* A 16-byte typed value: a 16-bit tag and an 8-byte value. */
typedef struct atom {
    short a_type;
    union word a_w;
} atom;
typedef atom t_atom;

struct messlist;

/* The header of every object. Compact classes stop after o_magic. */
typedef struct object {
    struct messlist *o_messlist;
    t_ptr_uint o_magic;
    void *o_inlet;
    void *o_outlet;
} object;
typedef object t_object;

#define OB_MAGIC 0x68cebd9bULL

typedef void *(*method)(void *, ...);
typedef t_atom_long (*longmethod)(void *, ...);

/* One method entry: selector, function and up to 7 argument-type codes
   followed by ATOM_NONE. A null selector ends a list. */
typedef struct messlist {
    symbol *m_sym;
    method m_fun;
    char m_type[8];
} messlist;

ZOV_EXTERN_C_END

#ifdef __cplusplus
static_assert(sizeof(atom) == 16, "an atom is 16 bytes");
static_assert(sizeof(symbol) == 16, "a static symbol is two words");
static_assert(sizeof(messlist) == 24, "a method entry is three words");
#endif

#endif
