// "draglist": a list of rows inside an owner's box. The owner keeps the data
// and paints each row; the list asks it for the row count, passes it the
// mouse on each row, offers its context menu and lets rows be reordered by
// dragging, files and other drags be dropped onto or between rows.
//
// What the list sends the owner (a missing method answers 0):
//   long getnumitems()
//   void paintitem(t_object *view, long index, long index, double width, double height)
//       (painting with patcherview_get_jgraphics(view))
//   long display_reorder()
//   void getcontextualmenu(long index, long *count, t_symbol ***items)
//       (items a sysmem_newptr block, freed by the list)
//   void contextualmenuresult(long index, long chosen)
//   void itemmousedown(long index, double x, double y, double width, long modifiers)
//       and itemmousemove, itemmouseenter, itemmouseexit, itemdragged,
//       itemmouseup, itemdoubleclicked alike
//   void getitemhint(long index, const char **text)
//   void itemselected(long index) (0 when a row was deselected)
//   long getdragdescription(long index, t_symbol **name, t_symbol **role)
//   void setname(t_symbol *name)
//   long candropfiles(long index, long count, t_atom *paths)
//   long dropfiles(long position, long onrow, long count, t_atom *paths)
//   long acceptsdrag(t_object *drag, t_object *view)
//   long item_acceptsdrag(long, long, t_object *drag)
//   long item_dragdrop(long onrow, long position, t_object *drag)
//   void dragdrop(t_object *drag, t_object *view, juce::Component *source, double x, double y)
#pragma once

#include "zov/types.h"

class PlaylistComponent;
class PlaylistItem;

struct t_draglist {
    t_object ob;
    t_object *owner;
    t_object *patcherview; // the last one given
    PlaylistItem *root;
    PlaylistComponent *list;
    double itemheight;
};

extern "C" {

ZOV_API void draglist_initclass(void);

}
