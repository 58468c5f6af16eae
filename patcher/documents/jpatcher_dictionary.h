// The patcher dictionary {"patcher": settings} with its "boxes" and
// "lines": the writer, the reader and the sort that makes saved files
// stable.
#pragma once

#include "zov/dictionary.h"
#include "zov/class.h"
#include "zov/types.h"

// The patcher messages of the writer and the reader, added at class set-up.
void jpatcher_dictionarymethods_init(t_class *c);
void jpatcher_readermethods_init(t_class *c);

// The dictionary under key, or null (also for a null d).
t_dictionary *jpatcher_subdictionary(t_dictionary *d, t_symbol *key);

// Keys the patcher keeps from the dictionary it was read from and writes
// back unchanged, in order: "dependencies", "styles",
// "toolbaradditions", "toolbarexclusions".
t_dictionary *jpatcher_keptkeys(t_object *patcher, bool make);

extern "C" {

// Writing.
ZOV_API t_zov_err jpatcher_appendtodictionary(t_object *patcher, t_dictionary *d);
ZOV_API t_zov_err jpatcher_doappendboxestodictionary(t_object *patcher, t_dictionary *d, long markedonly);
ZOV_API t_zov_err jpatcher_appendboxestodictionary(t_object *patcher, t_dictionary *d, long count, t_atom *boxes);
ZOV_API t_zov_err jpatcher_appendlinestodictionary(t_object *patcher, t_dictionary *d, long count, t_atom *cords);
ZOV_API t_zov_err jpatcher_appendclassnamespacetodictionary(t_object *patcher, t_dictionary *d);
ZOV_API t_zov_err jpatcher_appendappversiontodictionary(t_dictionary *d);
ZOV_API t_dictionary *jpatcher_fallback_version(void);
ZOV_API long jpatcher_dictionary_version(void);
ZOV_API void jpatcher_boxstyles_appendtodictionary(t_object *patcher, t_dictionary *d);
ZOV_API void jpatcher_relevant_boxstyles_appendtodictionary(t_object *patcher, long count, t_atom *boxes,
                                                            t_dictionary *d);

// Reading.
ZOV_API t_zov_err jpatcher_fromdictionary(t_object *patcher, t_dictionary *settings);
ZOV_API t_zov_err jpatcher_pastefromdictionary(t_object *patcher, t_dictionary *d);
ZOV_API t_zov_err jpatcher_pastefrompatcher(t_object *patcher, t_object *source);
ZOV_API t_zov_err jpatcher_definestylesfromdictionary(t_object *patcher, t_dictionary *d, long *conflict);
ZOV_API void jpatcher_checkstylename(t_object *patcher, t_object *box);
ZOV_API void jpatcher_unfreeze(t_object *patcher);
/* The "imprint_setdefaults" preference, whose switch is this byte: boxes of
   a file saved with "imprint" are put back to their defaults as it is read. */
ZOV_API extern char g_jpatcher_imprint_setdefaults;

// Sorting.
ZOV_API t_zov_err jpatcher_sortdictionary(t_dictionary *d);
ZOV_API t_zov_err jpatcher_sortnameddictionary(t_dictionary *d, t_symbol *key);
ZOV_API t_zov_err jpatcher_sortlines(t_object *patcher, long count, t_atom *cords);

}
