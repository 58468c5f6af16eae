// The file preferences window: numbered path slots (label, folder, flags)
// of the global search path, or of a slot owner (a project) that answers
// the "pathslot_..." messages. A locked patcher holds one "fpviewer" box,
// a grid whose rows are the slot numbers 1 to N.
#pragma once

#include "zov/jbox.h"
#include "zov/jdataview.h"
#include "zov/types.h"

extern "C" {

// Registers "fpviewer" and "filepreferences" and makes their symbols;
// early start-up, before the application object exists.
ZOV_API void filepreferences_initclass(void);
ZOV_API t_object *filepreferences_new(t_object *owner);
// Makes the window when there is none, shows it and brings its rows up to date.
ZOV_API void filepreferences_doshow(t_object *x);
// Brings the global window's rows up to date (the path preferences changed).
ZOV_API void filepreferences_update(void);

}

// Slot flags.
enum { FP_RECURSIVE = 1, FP_INCLUDEINCOLLECTIVE = 256 };

struct t_filepreferences {
    t_object ob;
    t_object *patcher;
    t_object *viewer;
    t_object *owner; // the slot owner, or none for the global search path
    t_symbol *title;
    char showincludeincollective;
};

struct t_fpviewer {
    t_jbox box;
    t_jdataview *dv;
    t_jrgba rowcolor;
    t_jrgba altcolor;
    t_jrgba selectcolor;
    t_jrgba textcolor;
    double rowheight;
    t_object *owner; // the file-preferences object
};

namespace fp_gui {

// The slots, read from the slot owner or the path preferences (list 1).
long slot_count(t_object *owner);
t_symbol *slot_name(t_object *owner, long slot);
t_symbol *slot_path(t_object *owner, long slot);
long slot_flags(t_object *owner, long slot);
bool slot_readonly(t_object *owner, long slot);
// False only where the owner says the folder is not valid.
bool slot_valid(t_object *owner, long slot);
// Stores one field; without an owner the slot is written whole, save on.
void slot_setpath(t_object *owner, long slot, t_symbol *path);
void slot_setname(t_object *owner, long slot, t_symbol *name);
void slot_setflags(t_object *owner, long slot, long flags);
t_symbol *none();

void fpviewer_initclass();
// Makes the grid once the viewer's owner is known.
void fpviewer_makedataview(t_fpviewer *x);
void fpviewer_addrow(t_fpviewer *x, long slot);
// The global object the command made (null before).
void set_global(t_object *x);
t_object *global();
// Rows 1 to the slot count, added, removed or redrawn.
void updatepaths(t_filepreferences *x);
t_rect window_rect();

}
