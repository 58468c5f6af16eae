// The colour popup ("colorpopup" in "nobox"): a patcher of swatch boxes,
// labels, a slider, gradient and theme-colour boxes shown in a popup holder
// under a colour well, feeding every chosen colour back to the well.
#pragma once

#include "graphics/colortools/colorpalettes.h"
#include "zov/jgraphics.h"
#include "zov/object.h"

#include <vector>

typedef struct _colorpopup {
    t_object ob;
    t_object *patcher; // owned; null once the holder's view has gone
    t_object *view;
    t_object *owner;
    t_object *ownerview;
    t_object *rainbowicon;
    t_object *swatchstrip;
    t_object *swatchfield;
    t_object *variationlabel, *variationscreen;
    t_object *variations;
    t_object *opacitylabel, *opacityslider, *opacityvalue;
    t_object *palettegrid;
    t_object *nextlabel, *prevlabel, *nextscreen, *prevscreen;
    t_object *palettelabel, *palettescreen;
    t_object *hexlabel, *hexscreen;
    t_object *modelabel, *modescreen;
    t_object *color1icon, *color2icon, *settingsicon;
    t_object *filleditor, *anglelabel, *blendlabel;
    t_object *dynamictab, *dynamicline, *dynamicpalette;
    t_object *namelabel, *namescreen, *categorylabel, *categoryscreen;
    t_object *captionline, *attributeline;
    t_jrgba color;
    t_jrgba color1, color2;
    char filltype;    // 0 plain colour, 1 gradient
    char dynamicmode; // the Dynamic tab is active
    char editedpart;  // 0 colour 1, 1 colour 2, 2 gradient settings
    char hasgradient;
    char hascaption;
    char updating; // the popup itself pushes values: colour notifications are ignored
    char userpalettesdirty;
    t_atom_long gap;
    char filldictbusy;
    char hasdynamic;
    t_symbol *dynamiclabel;
    t_symbol *dynamicname;
    char gradientonleave;
    char namehover;
    char tabguard;
} t_colorpopup;

extern "C" {

// Registers the class and builds the palette list (once).
ZOV_API void colorpopup_initclass(void);
}

namespace zov_colortools {

// The popup shown now, or null.
t_colorpopup *colorpopup_shown();

// The colour of the part being edited: the plain colour, colour 1 or colour 2.
t_jrgba colorpopup_editedcolor(const t_colorpopup *x);

// The popup's own menus as items, and what a choice does (0 does nothing).
std::vector<palette_menu_item> colorpopup_variationmenu(t_colorpopup *x);
void colorpopup_variationchoice(t_colorpopup *x, long id);
std::vector<palette_menu_item> colorpopup_modemenu(t_colorpopup *x);
void colorpopup_modechoice(t_colorpopup *x, long id);
// Copy hex (1), copy float values (2), a separator and paste (3); paste is
// offered only for plain text on the clipboard.
std::vector<palette_menu_item> colorpopup_hexmenu(t_colorpopup *x, bool *canpaste);
// Items 1 and 2 give the text put on the clipboard; paste reads text.
void colorpopup_hexchoice(t_colorpopup *x, long id, const char *pasted, std::string *copied);

} // namespace zov_colortools
