// The format palette: a bar of controls over a patcher view that edits the
// colours, fonts, justification and style of the view's selection (or of
// the patcher itself), one undo step per change. It is a patcher of
// ordinary boxes that it builds itself and rebuilds when the targets change.
#pragma once

#include "zov/objectlist.h"
#include "zov/types.h"

struct _jpopupmenu;
struct linklist;

extern "C" {

enum { FORMATPALETTE_MAXCOLORS = 100 };

struct t_formatpalette_well {
    t_object *box;
    char isfill;
};

typedef struct _formatpalette {
    t_object ob;
    t_object *patcher;
    t_object *view;
    t_objectlist *targets;
    t_object *targetview;
    t_object *targetpatcher;
    t_symbol **colornames;
    t_object *stylelabel;
    t_object *stylescreen;
    t_object *fontnamelabel;
    t_object *fontnamescreen;
    t_object *fontsizelabel;
    t_object *fontsizescreen;
    t_object *boldlabel;
    t_object *italiclabel;
    t_object *fontfacescreen;
    t_object *justifyicons[3];
    t_object *closebutton;
    t_object *background;
    t_object *renamer;
    t_object *inheritbar;
    t_object *patcherstylebutton;
    t_object *caption;
    t_atom_long wellsleft;
    t_atom_long wellsright;
    t_atom_long wellspacing;
    t_atom_long mappedcount;
    t_atom_long colorcount;
    t_atom_long visiblecount;
    t_symbol *deletedstyle;
    t_formatpalette_well *wells;
    t_object *separator;
    struct linklist *menuitems;
    char wellchange;
    char intransaction;
    char dragging;
    char patcherlevel;
    char stylemode;
    char targetfreed;
    double dummycolor[4];
    char active;
} t_formatpalette;

// Registers the palette's classes (once) and builds a palette over the
// view; the window frame embeds the returned view (null when the view
// class is missing: the palette then lives without one).
ZOV_API t_object *formatpalette_createview(t_object *patcherview);
// The palette that made the view, or null.
ZOV_API t_formatpalette *formatpalette_fromview(t_object *view);
ZOV_API void formatpalette_initclasses(void);

ZOV_API void formatpalette_updatetarget(t_formatpalette *x);
ZOV_API void formatpalette_getcolors(t_formatpalette *x);
ZOV_API void formatpalette_layout(t_formatpalette *x);
ZOV_API void formatpalette_calculatecolorspacing(t_formatpalette *x);
ZOV_API void formatpalette_assignvalues(t_formatpalette *x);
ZOV_API void formatpalette_attr_setvalueof(t_formatpalette *x, t_symbol *name, long mapped, long ac, t_atom *av);
// The palette's width: its view's, else its patcher's.
ZOV_API double formatpalette_width(t_formatpalette *x);

// The style menu for the targets (null without a target with a "style");
// option: the option key is held (the greenroom styles are listed).
ZOV_API struct _jpopupmenu *formatpalette_makestylemenu(t_formatpalette *x, long option);
// Acts on the id the style menu returned (after the menu is gone).
ZOV_API void formatpalette_handlestylemenu(t_formatpalette *x, long id);
ZOV_API long formatpalette_definestyle_enable(t_formatpalette *x);
ZOV_API void formatpalette_renamestyle(t_formatpalette *x, long rename);
// The style label's text for the targets.
ZOV_API void formatpalette_stylelabeltext(t_formatpalette *x, char *text, long size);

// The renamer ("renamer", nobox) and the palette's applying of a choice.
ZOV_API void renamer_initclass(void);

}
