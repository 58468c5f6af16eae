// Key commands: single keys typed into an unlocked patcher run a message
// of the patcher view, defined at run time per context.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

// "definecommand", "lookupcommand", "definecommandinstructions" and
// "lookupcommandinstructions", in that order.
void interface_addkeycommandmessages(t_class *c);

extern "C" {
// The key defined to insert the class, or null.
ZOV_API t_symbol *interface_lookupinsertobj(t_symbol *classname);
// The key's record in the context, as "lookupcommand" answers it: the
// argument count, a free atom, the message and its arguments (the atoms
// stay the record's). Null without one or without a message.
ZOV_API t_object *interface_lookupkeycommand(t_symbol *context, t_symbol *key, long *ac, t_atom **av);
// 1 when the record's command can run in the class name space.
ZOV_API long interface_keycommand_enabled(t_object *record, t_symbol *name_space);
// The context's enabled keys sorted without case, with their instruction
// texts; both arrays are the caller's (sysmem_freeptr), null when empty.
ZOV_API void interface_getkeycommands(t_symbol *name_space, t_symbol *context, long *count, t_symbol ***keys,
                                      t_symbol ***instructions);
}
