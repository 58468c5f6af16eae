// Documentation topics and their links, for menu commands, toolbar
// controls, the info bar and the "topicmenu" box. Main thread.
#pragma once

#include "zov/atomarray.h"
#include "zov/types.h"

struct linklist;

extern "C" {

// Reads "zovtopics.json" of "ORV:/docs/userguide" once and registers
// "topicmenu".
ZOV_API void topics_init(void);
// Forgets what was read (tests).
ZOV_API void topics_reset(void);
// The topic names of the menu command, else the toolbar control, of that
// name; null without topics.
ZOV_API t_atomarray *topics_forcommand(t_symbol *command);
// The links of the named topics as atoms in a new buffer (the caller frees
// it) and, when asked, the list of them; count and atoms are untouched
// when there are none. 0, or -1 without memory.
ZOV_API long topics_enumerate_foratomarray(t_atomarray *names, long *count, t_atom **atoms, struct linklist **list);
// The command's links, remembered for the choice that follows.
ZOV_API long topics_enumerate_forcommand(t_symbol *command, long *count, t_atom **atoms);
// Opens the link and forgets the links offered.
ZOV_API void topics_itemchosen_forcommand(t_symbol *command, long index);
ZOV_API void topics_itemchosen_forlist(struct linklist *list, long index);
// The extra assistance of inlet (outlet 0) or outlet number index of the
// class, or null; valid while the topics are.
ZOV_API const char *topics_getmoreassistance(t_object *x, t_symbol *classname, long outlet, long index);

}
