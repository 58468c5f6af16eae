// Colour theme files, syntax colour sets and the colour preferences.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

// flags 2: also the style's default colours and the theme's syntax set;
// 8: not the colours themselves.
ZOV_API t_zov_err jcolor_loadtheme(const char *name, short path, long flags);
t_zov_err jcolor_loadtheme_impl(const char *name, short path, long flags, long interface);
ZOV_API void jcolor_interface_fromfile(const char *name, short path);
ZOV_API long jcolor_savetheme(const char *name, short path, long flags);
// flags 2: with "styledefaults" and the chosen set; 4: without the
// "Zov Theme Colors" category. Null without theme colours.
ZOV_API t_dictionary *jcolor_create_current_theme_dictionary(long flags);
ZOV_API long jcolor_savesyntaxcolorset(const char *name, short path, long flag);
ZOV_API t_dictionary *jcolor_create_syntaxcolorset_dictionary(long flag);
// Lists the installed files of the folder's "themes" sub-folder, loads the
// default theme and defines the colour preferences.
ZOV_API void jcolor_initthemes(short interfaces);
// 1 while a refresh after choosing "Theme Default" is pending.
long jcolor_refresh_pending(void);

}
