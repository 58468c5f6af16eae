// The font panel window: one shared "jucefontpanel" owning the panel
// component and its floating window, driven by the font-panel service.
#pragma once

#include "zov/object.h"

class FontPanelComponent;

extern "C" {

ZOV_API void jucefontpanel_show(long show);
ZOV_API bool jucefontpanel_isvisible(void);
// mixed: 1 several font names, 2 several faces, 4 several sizes.
ZOV_API void jucefontpanel_setselection(t_symbol *fontname, t_symbol *unused, long fixedwidthonly, long mixed,
                                        double size);
// Hands the window to the desktop glue's font panel; once at start-up.
ZOV_API void jucefontpanel_register(void);

}

namespace zov_fontpanel {

// The shared instance (null before the first call of the functions above).
t_object *shared();
FontPanelComponent *component();
// The panel's window object, made when the panel is first prepared.
t_object *window();

}
