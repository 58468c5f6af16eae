// The small boxes the format palette builds itself from: the close button,
// the striped background and the deletable style-menu item.
#pragma once

#include "zov/jbox.h"
#include "zov/jgraphics.h"

struct _jpopupmenu;

extern "C" {

// "closebutton" (box): a 13 by 13 disc with a cross; a click notifies
// "mousedown" to whoever is attached.
ZOV_API void closebutton_initclass(void);

typedef struct _stripey {
    t_jbox box;
    t_jrgba bgcolor;
    t_jrgba color;
    t_jrgba hilitecolor;
    double thickness;
    double hilitethickness;
    t_rect hiliterect;
} t_stripey;

// "stripey" (box): diagonal stripes over a background.
ZOV_API void stripey_initclass(void);
ZOV_API void stripey_draw(t_stripey *x, t_jgraphics *g, double width, double height);

typedef struct _deleteableitem {
    t_object ob;
    t_object *owner;
    t_atom_long id;
    t_atom_long ticked;
    t_object *title; // a "string" object
    struct _jpopupmenu *menu;
    t_symbol *data;
} t_deleteableitem;

// "deleteableitem" (nobox): a popup-menu item with a cross that calls its
// owner's "itemdeleted" (id, title, data).
ZOV_API void deleteableitem_initclass(void);
ZOV_API t_deleteableitem *deleteableitem_new(t_object *owner, const char *title, long id, long ticked,
                                             t_symbol *data);

}
