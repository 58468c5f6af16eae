// "obc": object classes in a sectioned list, one collapsible section per
// category from a filter over the object category data; rows are the
// classes, dragged into patchers as object-info records.
#pragma once

#include "browsers/objectinfo.h"

#include "zov/jbox.h"

#include <vector>

class ObjectsByCategoryComponent;

namespace zov_browsers {

struct obc_section {
    t_symbol *name;
    std::vector<t_objectinfo *> items; // owned by the box
    char open;
    char showsall;
    long filled;
    long itemcount;
};

}

struct t_obc {
    t_jbox box;
    ObjectsByCategoryComponent *component; // the view's; null while not shown
    t_symbol *selectedname;
    t_symbol *fontname;
    t_symbol *dragrole;
    double scrollpos;
    std::vector<zov_browsers::obc_section> *categories; // owned; empty when none
    long count;
};

extern "C" {

ZOV_API void obc_initclass(void);

}

namespace zov_browsers {

// The box's listeners are told "countchanged", "action" ("makeone") or
// "iconaltclicked" (the class name).
void obc_notify_listeners(t_obc *x, const char *message, t_symbol *data);
// Section states: every shown section's open flag into the table shared by
// all boxes; restoring opens or closes the sections the table names.
void obc_savestates(t_obc *x);
void obc_restorestates(t_obc *x);
// The openness the table holds for a name: -1 none, else 0 or 1.
int obc_savedopen(t_symbol *name);

}
