// The reference-page index's least form: the reference information of a
// class is what was registered for it, and nothing is read from files.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

// The class's reference information in the name space ("box" when null),
// kept by the index, or null.
ZOV_API t_dictionary *object_refpage_get_class_info_fromclassname_ex(t_symbol *name_space, t_symbol *classname);

}

// Takes the dictionary over as the class's reference information, freeing
// what was there; null forgets it.
void object_refpage_register_class_info(t_symbol *name_space, t_symbol *classname, t_dictionary *info);

extern "C" {

// The object's help-file name; the least form leaves the buffer as it is.
ZOV_API void object_gethelpfilename(t_object *x, char *name, long size);
// The object's reference-page file name in the name space: -1 (none) until
// the documentation database lands.
ZOV_API long object_getrefpagefilename_ext(t_object *x, t_symbol *name_space, char *name, long size);

// Opens the named reference page: nothing ships, so nothing opens (-1).
ZOV_API long openrefpage(const char *page);

}
