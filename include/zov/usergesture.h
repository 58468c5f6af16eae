/* User gesture scopes: per thread, the open gestures and the functions to
   call once when the last of them ends. Valid C. */
#ifndef ZOV_USERGESTURE_H
#define ZOV_USERGESTURE_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

enum e_usergesture_bits {
    USERGESTURE_MOUSE = 0x2, /* a mouse press on a box until its release */
    USERGESTURE_KEY = 0x4,   /* a key press in a box until the keys are released */
    USERGESTURE_ALL = 0x7
};

typedef struct _usergesture_scope t_usergesture_scope;
typedef void (*usergesture_subscriber)(void *arg);

/* Opens the bits (none of them may be open already) and answers the scope. */
ZOV_API t_usergesture_scope *usergesture_begin(t_atom_ulong bits);
/* Closes the bits; the scope while some remain open, else null once every
   subscriber has been called. */
ZOV_API t_usergesture_scope *usergesture_end(t_atom_ulong bits);
ZOV_API long usergesture_isopen(t_atom_ulong bits);
/* 1 when added: only inside an open gesture, and once per function and argument. */
ZOV_API long usergesture_add_dova_undo_subscriber(usergesture_subscriber fn, void *arg);

ZOV_EXTERN_C_END

#endif
