// The text editor window object, class "jed" in "nobox" (its exported
// functions are in zov/jed.h).
#pragma once

#include "zov/jed.h"
#include "zov/class.h"
#include "zov/types.h"

struct t_jed;

extern "C" {

// Registers "jed", the code box classes' captions and both back ends; later calls do nothing.
void jed_initclass(void);
// The editor's font preferences, defined once, before or by its class.
void jed_preferences_init(void);
// The open dialog for text files, then the chosen file in a window.
void jed_open(void);
// Registers the web code editor ("ced_web_editor"), the back end "usewebeditor" chooses.
void ced_web_editor_initclass(void);

// The line the last "selectline" asked of a window-less back end, 0 before any.
long jed_selectedline(t_object *jed);

}

namespace zov_jed {

// ".mjs" → ".js" and the rest of the suffix table; the empty symbol for others.
t_symbol *jed_syntax_for_suffix(const char *filename);
void jed_addfiletypes(t_class *c);
void jed_definepreferences(t_symbol **fontname, double *fontsize);
// The font name the preference holds, made fixed-width the first time it is
// asked for after the preference was set.
t_symbol *jed_fixedwidth_fontname(t_symbol **fontname);
// Stores a name an editor already uses: it needs no check.
void jed_fontname_adopt(t_symbol **fontname, t_symbol *name);
// The font new text editors and code boxes start with.
t_symbol *jed_default_fontname();
double jed_default_fontsize();
// Registers "codebox" and "codebox~" in "box"; later calls do nothing.
void codebox_initclass();
// Inserts the text at the caret, converted to UTF-8 first.
void jed_inserttext(t_jed *x, const char *text, t_symbol *encoding);

}
