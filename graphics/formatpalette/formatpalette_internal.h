// What the palette's files share beyond its exported functions.
#pragma once

#include "graphics/formatpalette/formatpalette.h"

// A locked patcher without scroll bars from attribute text, observed by
// the owner, its locked background linked to the theme colour.
t_object *formatpalette_ownpatcher(t_object *owner, const char *attrtext, const char *background);
// "%.1f" with a fraction, else a whole number.
void formatpalette_fontsizetext(double size, char *text, long length);
// Bold toggles "fontface" keeping italic, italic keeps bold.
long formatpalette_toggledface(long face, bool bold);
// A click at x on the font-face screen: left of 20 bold, else italic.
void formatpalette_fontfaceclick(t_formatpalette *x, double at);
void formatpalette_refillstyle(t_formatpalette *x);
t_object *formatpalette_firsttarget(t_formatpalette *x, t_symbol *attr);
void formatpalette_showfonts(t_formatpalette *x);
void formatpalette_resize(t_formatpalette *x);

// The popup menus, shown and acted on.
void formatpalette_showstylemenu(t_formatpalette *x, long modifiers);
void formatpalette_showfontmenu(t_formatpalette *x);
void formatpalette_showsizemenu(t_formatpalette *x);
// The font name menu without showing it, and its choice.
struct _jpopupmenu *formatpalette_makefontmenu(t_formatpalette *x);
struct _jpopupmenu *formatpalette_makesizemenu(t_formatpalette *x);
void formatpalette_handlesizemenu(t_formatpalette *x, long id);
// Show Fonts (1), a recent (2 on) or favourite (1000 on) font, or adding the
// current font to the favourites (2000).
void formatpalette_handlefontmenu(t_formatpalette *x, long id);

void formatpalette_stylerenamed(t_formatpalette *x, t_symbol *newname);
// Forgets (and frees) the open renamer.
void formatpalette_forgetrenamer(t_formatpalette *x);
