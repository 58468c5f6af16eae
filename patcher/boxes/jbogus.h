// Placeholder boxes of missing objects.
#pragma once

#include "zov/jbox.h"

// The most inlets or outlets a placeholder grows for the cords of a document.
constexpr long kJbogusPortLimit = 1024;

extern "C" {

// The first word of the hosting box's text (out holds 256 bytes), or "jbogus".
ZOV_API void jbogus_getboxname(t_object *x, char *out);
// The box name, or the help name the object-name table gives for it.
ZOV_API void jbogus_helpname(t_object *x, char *out);
// Makes sure the hosted placeholder has inlet (outlet) n; answers it. Null,
// with a console error, for n past the placeholder limit.
ZOV_API void *jbogus_makeinlet(t_jbox *box, long n);
ZOV_API void *jbogus_makeoutlet(t_jbox *box, long n);

}
