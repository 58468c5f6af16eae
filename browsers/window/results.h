// The results list ("results"): rows drawn in a patcher whose content,
// colours, clicks, drags, menus and previews its controller answers. Every
// request goes to the controller as "<prefix>_<name>", so one controller can
// serve several lists (the browser's results and its filter tabs).
//
// Requests, with their arguments after the controller (pointer arguments):
//   count (long *), getrowheight (long *, preset 22),
//   getitem (row, selected, char **text, char **filename, char **info,
//            char *mustfree: 1 when the list frees the text with sysmem),
//   itemcolors (row, selected, t_jrgba *background, *selection, *text),
//   itemsubmenucount (row, long *), itemsubmenupopup (row, t_rect *screen),
//   itemselected (row), itemdblclick (row), getdrag (row, t_object **),
//   getcontextmenu (row, long *count, t_symbol ***labels: sysmem, the list
//                   frees the array), contextmenu (row, item from 1),
//   displayinfo (row), canpreview (box, char *), isautopreviewing (box, char *),
//   setpreviewstate (box, row, playing).
// A request the controller does not answer leaves the presets (0 or none).
#pragma once

#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/types.h"

#include <string>

class ResultsComponent;

extern "C" {

typedef struct _results {
    t_jbox box;
    ResultsComponent *component; // of the last view made; none until then
    t_object *controller;        // bound to controllername when the box was made
    hashtab *selectors;          // request name -> prefixed selector, made on first use
    t_symbol *prefix;
    t_symbol *kind;
    t_symbol *controllername;
    char multiselect;
    t_jrgba bgcolor;
    t_atom_long indent;
} t_results;

// Registers "results" (once).
ZOV_API void results_initclass(void);

}

namespace zov_browsers {

// "<prefix>_<name>", made once per box and name.
t_symbol *results_selector(t_results *x, const char *name);
// True when the controller answers the request.
bool results_answers(t_results *x, const char *name);
// The request's long answer (count, getrowheight, itemsubmenucount), else the preset.
long results_asklong(t_results *x, const char *name, long preset, long row = -1);
// The controller's char answer to canpreview or isautopreviewing (box as argument).
bool results_askflag(t_results *x, const char *name);

// The row's text (getitem with the selected flag); empty when not answered.
std::string results_itemtext(t_results *x, long row, bool selected);

// Type-to-select: the score of a row name against the typed text (both
// upper-cased by the caller); smaller is closer.
double results_typescore(const std::string &typed, const std::string &name);
// The row whose name scores best against the typed text, -1 without rows.
long results_typesearch(t_results *x, const std::string &typed);

}
