// The XSLT processor class "zovxslt" of the "nobox" name space: "xsltproc"
// (document path, parameters) transforms a document with the stylesheet
// its xml-stylesheet instruction names and answers the text, newly
// allocated (sysmem), or none. Parameters are name and value pairs ended
// by none; values are XPath expressions (quoted texts stay quoted).
#pragma once

#include "zov/object.h"

#ifdef __cplusplus
extern "C" {
#endif

// Registers the class once.
ZOV_API void zovxslt_initclass(void);

#ifdef __cplusplus
}
#endif
