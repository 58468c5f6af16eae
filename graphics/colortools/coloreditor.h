// The colour editor: every theme colour and every default style colour as
// an attribute of one hidden object, and the interface colour files
// (".zovcolors") that save and load the whole set.
#pragma once

#include "zov/jmenu.h"
#include "zov/object.h"

extern "C" {

ZOV_API void coloreditor_initclass(void);
// The one instance, made on the first call.
ZOV_API t_object *coloreditor_get(void);
// Fills the colour-file menu from "interfaces", then "customized-interfaces".
ZOV_API void coloreditor_listcolorfiles(t_jmenu *menu, t_jcommand *command);
// Non-zero refuses a file: only names holding ".zovcolors" pass.
ZOV_API long coloreditor_filefilter(uint32_t type, const char *name, short folder);

}

#include <functional>
#include <string>

namespace zov_colortools {

// The text dialog the name of a saved file is asked with (title, default
// text, answer); false when dismissed. The dialog layer registers it.
using text_dialog = std::function<bool(const char *, const char *, std::string &)>;
void coloreditor_set_text_dialog(text_dialog dialog);

// Writes "<name>.zovcolors" into "customized-interfaces"; 0, or -1 without
// a preferences folder. "savecolors" calls it with the name the user gave.
long coloreditor_savefile(const char *name);
// The folders colour files are saved in and loaded from (0 when missing).
short coloreditor_savefolder();
short coloreditor_interfacesfolder();
// Forgets the remembered folders (fresh preferences).
void coloreditor_forgetfolders();

}
