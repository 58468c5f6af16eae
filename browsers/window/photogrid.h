// The thumbnail grid ("photogrid"): one square tile per result of its
// controller, pictures loaded one result per main-thread pass, a title
// overlay and play button on hover, selection with the modifier keys and one
// drag of the selected results.
//
// Controller requests (pointer arguments): "results_count" (long *),
// "getnthresult" (index) -> result dictionary, "results_getitem" (index, 0,
// char **title, none, char **info, char *mustfree), "results_getdrag"
// (index, t_object **), "results_getcontextmenu" (index, long *, t_symbol ***:
// sysmem, freed by the grid), "results_contextmenu" (index, entry from 0),
// "results_itemselected", "results_itemdblclick", "results_displayinfo"
// (index), "enableclickscreen" (flag).
// Image supplier: "supplyimage" (index, char *path, long pathid,
// t_jsurface **, double *progress), "playpreview" (box, index, char *path,
// long pathid, start), "imagedimensions" (width, height).
#pragma once

#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/qelem.h"
#include "zov/types.h"

class PhotoGrid2Component;

extern "C" {

typedef struct _photogrid2 {
    t_jbox box;
    PhotoGrid2Component *component; // of the most recent view
    t_object *view;
    t_object *controller;
    t_symbol *controllername;
    t_object *imagesupplier;
    t_jrgba bgcolor;
    t_jrgba imagebgcolor;
    long resultcount;
    long nextresult;
    t_qelem *loadqelem;
    t_symbol *kind;
    t_atom_long itemsize;
    char centeringmode;
    char scalingmode;
    char canpreview;
    char readpending;
    char multiselect;
} t_photogrid2;

// Registers "photogrid" (once).
ZOV_API void photogrid2_initclass(void);

}
