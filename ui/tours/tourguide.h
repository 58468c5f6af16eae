// A guided tour: stops read from a tour file, shown one at a time over the
// tour window's patcher view, with masks revealing what the user should
// use and buttons moving through the tour.
#pragma once

#include "zov/jgraphics.h"
#include "zov/object.h"

#include <set>
#include <unordered_map>
#include <vector>

struct tour_stop {
    t_symbol *id;
    t_symbol *patcher;
    long locked;
    long transparent;
    long lockedit;
    t_symbol *subpatcher;
};

typedef struct _tourguide {
    t_object ob;
    t_symbol *filename;
    std::vector<tour_stop> *stops;
    std::unordered_map<t_symbol *, long> *ids;
    std::set<t_symbol *> *maskCommands;   // null: the stop has no masks table
    std::set<t_symbol *> *buttonCommands; // "pv_" buttons' commands
    long current;
    long previous;
    long direction;
    long width, height;
    t_symbol *title;
    long locked;
    t_jrgba overlaycolor;
    t_jrgba bgcolor;
    t_object *tourPatcher;
    t_object *tourView;
    t_object *stopView;
    t_object *stopPatcher;
    t_object *loadedPatcher;
    t_object *holder;
    double offsetX, offsetY;
    std::vector<t_rect> *maskRects;
    std::vector<t_object *> *masks;
    std::vector<t_object *> *listeners;
    bool freeing;
    // Only a guide made for the application frees itself with its window;
    // a guide in a box outlives it.
    bool ownsItself;
    // Queued actions carry this: a freed or reset guide drops them.
    t_atom_long serial;
} t_tourguide;

// The live guide of the serial, or null.
t_tourguide *tourguide_find(t_atom_long serial);
// Names a stop's objects find their guide under.
t_symbol *tourguide_sym();

// The stop at index (by file order), or -1 when there is no such stop.
void tourguide_gotostopindex(t_tourguide *x, long index);
void tourguide_gotostop(t_tourguide *x, t_symbol *id);
// Loads a stop's patcher file over the tour view.
void tourguide_loadpatcher(t_tourguide *x, t_symbol *file, t_symbol *subpatcher, long transparent, long lockedit);
void tourguide_unloadstop(t_tourguide *x);
// Masks and buttons of the loaded stop.
void tourguide_setupmasks(t_tourguide *x);
void tourguide_updatemasks(t_tourguide *x);
// Runs a button's identifier now.
void tourguide_doselector(t_tourguide *x, t_symbol *identifier);
// The guide stored in or bound for a stop patcher, checked to be one.
t_tourguide *tourguide_of(t_object *patcher);

extern "C" {

ZOV_API void tourguide_initclass(void);
// Starts the tour of the file (the application's "showtour").
ZOV_API void zov_showtour(t_object *x, t_symbol *name);

}
