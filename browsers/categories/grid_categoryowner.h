// The grid category owners: videos, images and snippets, one record and
// most methods shared, listed as a list with a details picture or as a
// thumbnail grid that asks the owner for each cell's picture.
#pragma once

#include "zov/class.h"
#include "zov/jgraphics.h"
#include "zov/linklist.h"
#include "zov/qelem.h"
#include "zov/types.h"

struct hashtab;
struct dictionary;

enum e_grid_kind { GRID_KIND_VIDEO = 0, GRID_KIND_IMAGE = 1, GRID_KIND_SNIPPET = 2 };

// The movie reader of the video owner's moving preview.
struct _clipview {
    char stopped;         // the preview was stopped by the user
    t_symbol *outname;    // the movie's output matrix name
    t_object *movie;      // a "vdr.movie" box object
    t_object *matrixobject;
    long previewsize;     // edge of a grid cell
    t_object *outmatrix;  // registered under outname in "vidra"
};

struct _grid_categoryowner {
    t_object ob;
    long rowheight;
    long detailsheight;
    t_symbol *cmd;
    t_symbol *classnamespace;
    t_symbol *label;
    t_symbol *description;
    t_symbol *omnistring;
    t_symbol *prefix;
    t_symbol *results_classname;
    char basedone;
    char closedsince;
    char categoriesstale;
    char *factorycontent; // the kind's shared setting
    char multiselect;
    char hasviewcontrol;
    char detailsimage;
    t_symbol *kind;
    short cachepath;
    linklist *categories;
    linklist *categorylabels;
    t_object *browser;
    t_object *builtincheck, *builtinlabel;
    t_object *sizeslider, *smallerlabel, *largerlabel;
    double *gridsize; // the kind's shared setting
    char snippetcondition[256];
    t_symbol *previewfile;
    t_object *previewgrid;
    _clipview *clipview;
    t_qelem *previewqelem;
    void *previewclock;
    char previewing;
    char readpending;
    char clearpending;
    long previewrow;
    struct hashtab *seen;
    struct dictionary *recentdrags;
    long gridkind; // e_grid_kind
};

extern "C" {

void video_categoryowner_initclass(void);
void image_categoryowner_initclass(void);
void snippet_categoryowner_initclass(void);
// The owner of one of the three commands; none for another command.
t_object *grid_categoryowner_new(t_symbol *command, t_symbol *classnamespace);

}

// The video parts (grid_categoryowner_video.cpp).
void grid_video_addmethods(t_class *c);
void grid_video_init(_grid_categoryowner *x);
void grid_video_close(_grid_categoryowner *x);
void grid_video_notify(_grid_categoryowner *x, t_symbol *msg, void *sender, void *data);
void grid_video_free(_grid_categoryowner *x);
t_jsurface *grid_video_supplyimage(_grid_categoryowner *x, long row, t_symbol *filename, long path,
                                   double *position);
