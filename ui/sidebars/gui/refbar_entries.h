// What a documentation entry shows and opens: its texts from the reference
// dictionaries, and the help, document, page or web address it leads to.
#pragma once

#include "browsers/objectinfo.h"
#include "zov/linklist.h"

extern "C" {

/** Opens what the entry documents, by its kind. */
ZOV_API void objectinfo_open(t_objectinfo *entry);
/** The entries of a "seealsos" dictionary, one kind per group, in a new list (null when empty). */
ZOV_API void objectinfo_getseealsos(t_dictionary *d, linklist **list);
/** The entry's display name, digest, link and name space from d[entry name]. */
ZOV_API void objectinfo_getdocinfo(t_objectinfo *entry, t_dictionary *d);

}
