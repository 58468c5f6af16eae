/* Key events: the entries through which the program hands each key press
   and release to the event notifier's clients and to the key and keyup
   objects. Valid C and C++. */
#ifndef ZOV_KEY_H
#define ZOV_KEY_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* The record the event notifier's clients receive with "key" and "keyup". */
typedef struct _zov_keyevent {
    t_atom_long ke_character;
    t_atom_long ke_keycode;
    t_atom_long ke_modifiers;
    t_atom_long ke_independent; /* the platform-independent key code */
} t_zov_keyevent;

/* Modifier bits in. The toolkit layer marks some presses with 512: the key
   objects never see those. */
enum {
    ZOV_KEY_MOD_COMMAND = 1,
    ZOV_KEY_MOD_SHIFT = 2,
    ZOV_KEY_MOD_CONTROL = 4,
    ZOV_KEY_MOD_OPTION = 8,
    ZOV_KEY_MOD_EXTRA = 256,
    ZOV_KEY_MOD_TOOLKIT = 512
};

/* Flag bit 0: notify the clients only. 1 when the event was handled here,
   0 when no key object was ever made. Main thread. */
ZOV_API long zov_unicodekeydown_flags(t_atom_long character, t_atom_long keycode, t_atom_long modifiers,
                                      t_atom_long independent, long flags);
ZOV_API long zov_unicodekeydown(t_atom_long character, t_atom_long keycode, t_atom_long modifiers,
                                t_atom_long independent);
ZOV_API long zov_unicodekeyup_flags(t_atom_long character, t_atom_long keycode, t_atom_long modifiers,
                                    t_atom_long independent);
ZOV_API long zov_unicodekeyup(t_atom_long character, t_atom_long keycode, t_atom_long modifiers,
                              t_atom_long independent);

/* Appends the key and the text of the message's atoms to the shortcut
   list, which start-up files fill through the application object. */
ZOV_API void shortcut_addentry(t_atom *key, long ac, t_atom *av);

/* Register the box classes "key" and "keyup"; later calls do nothing. */
ZOV_API void key_initclass(void);
ZOV_API void keyup_initclass(void);

ZOV_EXTERN_C_END

#endif
