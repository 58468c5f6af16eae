// "palettepopup": object icons grouped by category in a small patcher
// window or a toolbar command's popup; clicking an icon inserts its class
// in the owner view.
#pragma once

#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/qelem.h"

#include <vector>

namespace zov_browsers {

struct t_palettepopup {
    t_object ob;
    t_object *patcher; // the hidden palette patcher; null while closed
    t_object *window;  // the view showing it
    t_object *title;
    t_object *description;
    t_object *separator;
    t_object *underline;
    std::vector<t_object *> *catlabels;
    std::vector<t_object *> *cattabs; // with two or more categories only
    double catx[10];
    double catw[10];
    long rows, cols;
    long width, height;
    std::vector<t_object *> *icons[10]; // per category, in creation order; the patcher owns the boxes
    t_object *ownerview;                // receives "insertincenter" and "commandupdate"; set by the opener
    t_dictionary *data;                 // the palette data; set by the opener, not owned
    long catcount;
    long current;
    long maxicons;
    t_symbol *toolbarcmd;
    t_qelem *closetask;
};

// Lays the icons, text row and (with the intro) the category labels out.
void palettepopup_layout(t_palettepopup *x, bool intro);
// The category chosen last in any palette (0: none remembered).
long palettepopup_lastcategory();
void palettepopup_setlastcategory(long index);
// When the command's popup was last hidden (milliseconds), -1 never.
double popchecker_lasthide(t_symbol *command);

}

extern "C" {

ZOV_API void palettepopup_initclass(void);
ZOV_API void palettepopup_createwindow(zov_browsers::t_palettepopup *x, t_symbol *toolbarcmd);
ZOV_API void popchecker_hide(t_symbol *command);

}
