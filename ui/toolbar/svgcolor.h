// The SVG picture box ("svgcolor"): a picture whose colours are replaced by
// substitution tables (one global, one each for mouse-over, mouse-down, on
// and off); a button that toggles, notifies "mouseenter", "mouseleave",
// "mousedown" and "mouseup", and names a dictionary for drags.
#pragma once

#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"

constexpr long k_svgcolor_maxpairs = 8;

// The tables in their fixed order ("getremap" indexes).
enum e_svgcolor_table { SVGCOLOR_GLOBAL, SVGCOLOR_MOUSEOVER, SVGCOLOR_MOUSEDOWN, SVGCOLOR_ON, SVGCOLOR_OFF };

typedef struct _svgcolor_table {
    t_jrgba from[k_svgcolor_maxpairs];
    t_jrgba to[k_svgcolor_maxpairs];
    long count;
} t_svgcolor_table;

typedef struct _svgcolor {
    t_jbox box;
    t_symbol *filename;
    t_symbol *dataname;
    t_atom_long dataindex;
    char togglemode;
    t_symbol *dragrole;
    char draggable;
    char freesize;
    char visible;
    t_atom_long bordersize;
    char drawcontentarea;
    double colours[4][4]; // what the four colour shortcuts last received
    t_symbol *annotation_name;
    t_hashtab *buttons; // patcher view -> its button (the views own them)
    t_atom_long value;
    char pulsating;
    t_dictionary *dictionary; // retained
    char over, down, moved;   // the pointer over the box, a button held, a drag since the press
    t_svgcolor_table tables[5];
} t_svgcolor;

extern "C" {

ZOV_API void svgcolor_initclass(void);

}

// The table whose pairs override the global ones now: mouse-down while a
// button is held (when not empty), mouse-over, on while the value is set,
// off; an empty table falls through to the next.
e_svgcolor_table svgcolor_statetable(const t_svgcolor *x);
// The same for a button held down or not, under the pointer or not, with a value.
e_svgcolor_table svgcolor_statetable_of(const t_svgcolor *x, bool down, bool over, long value);

// The square (or, with "freesize", the rectangle) the picture is fitted into.
t_rect svgcolor_picturerect(const t_svgcolor *x, double width, double height);
