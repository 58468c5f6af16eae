// Asking for documentation about a class: its help patcher, its reference
// page, the reference side bar, or a documentation search. No help ships:
// help requests name what the user would recognise and report that no help
// file was found; pages open nothing. Main thread.
#pragma once

#include "zov/types.h"

extern "C" {

// -1: nothing opens.
ZOV_API long openrefpage(const char *page);
ZOV_API void openrefbar(t_symbol *name);
// Asks for a documentation browser showing a search for the text.
ZOV_API void classname_openquery(const char *text);
// "no help file found for %s" with the class's help name, or "no help file
// for %s" for an object without a class name.
ZOV_API void object_openhelp(t_object *x, const char *helpname);
ZOV_API long classname_openhelp(const char *classname);
ZOV_API long classname_openhelp_ex(t_symbol *classnamespace, const char *classname);
// 0 for an export-compiler operator ("pexo" or no name space, "pexo_…"),
// else -1.
ZOV_API long classname_openrefpage(const char *classname);
ZOV_API long classname_openrefpage_ex(t_symbol *classnamespace, const char *classname);

}
