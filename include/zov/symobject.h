/* A symbol that travels where an object is expected, for example as an
   item of a linked list. */
#ifndef ZOV_SYMOBJECT_H
#define ZOV_SYMOBJECT_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef struct symobject {
    t_object obj;
    t_symbol *sym;
    t_atom_long flags; /* 0 at creation */
    void *thing;       /* null at creation */
} t_symobject;

/* Registers the class "symobject" in "nobox"; a second call does nothing. */
ZOV_API void symobject_initclass(void);
/* A new symobject holding the symbol; null stands for the empty name. */
ZOV_API t_symobject *symobject_new(t_symbol *sym);
/* 1 when the object holds the symbol, else 0: a linked-list match function. */
ZOV_API long symobject_linklist_match(void *a, void *b);

ZOV_EXTERN_C_END

#endif
