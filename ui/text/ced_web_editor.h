// The web code editor: a text editor window's editing surface shown as an
// editor page in a web-view box of a private patcher window. The text
// travels through a named dictionary; the page's reports come back through
// a relay box ("cedproxy").
#pragma once

#include "zov/types.h"

extern "C" {

/** Registers "ced_web_editor" in "nobox" once. */
ZOV_API void ced_web_editor_initclass(void);
/** Registers the relay "cedproxy" in "box" once. */
ZOV_API void cedproxy_initclass(void);
/** A web code editor for the text editor window object and the object whose text it edits. */
ZOV_API t_object *ced_web_editor_new(t_object *owner, t_object *client);

}
