// The patch-cord record and the cord functions other patcher modules call.
#pragma once

#include "zov/dictionary.h"
#include "zov/jgraphics.h"
#include "zov/types.h"

#include <vector>

// Midpoints of a cord, owned by it: count x y pairs in patching
// coordinates, room for capacity (never below 10).
struct t_jpatchline_trail {
    long count;
    long capacity;
    t_pt *points;
};

// Boxes being moved together: the box moved now and all of them.
struct t_jpatcher_linemove {
    double dx;
    double dy;
    t_object *box;
    long count;
    t_atom *boxes;
};

struct _jpatchline {
    t_object l_ob;
    t_object *l_patcher;
    t_object *l_box1; // source; null while a cord drawn from an inlet is pending
    t_atom_long l_outletnum;
    t_object *l_box2; // destination; null while pending
    t_atom_long l_inletnum;
    void *l_outlet; // the records the cord is plugged into, null when unplugged
    void *l_inlet;
    t_atom_long l_wiretapflags;
    t_atom_long l_wiretapid;
    t_object *l_wiretap;
    t_jpatchline_trail *l_trail;
    void *l_pathcontext;
    void *l_path;
    void *l_strokedpath;
    double l_pathzoom;
    t_atom_long l_pathcurved;
    t_rect l_bounds;
    void *l_paintmethod;
    void *l_routestate;
    t_atom_long l_linetemp;
    t_jrgba l_patchlinecolor;
    char l_disabled;
    char l_plugged;
    char l_straightstart;
    char l_straightend;
    char l_hidden;
    char l_pulsate;
    char l_probeshown;
    char l_owncolor;
    char l_probing;
    char l_editactive;
    double l_straightthresh;
    t_symbol *l_defpaintmethod;
    void *l_animation;
    t_atom_long l_order;
    t_atom_long l_probebaseline;
    double l_pulsationtime;
};
typedef struct _jpatchline t_jpatchline;

// Connection-update types passed to "patchlineupdate".
enum e_patchline_updatetype { JPATCHLINE_DISCONNECT = 0, JPATCHLINE_CONNECT = 1, JPATCHLINE_ORDER = 2 };

// The cord record behind o when o is a cord, else null.
t_jpatchline *jpatchline_cast(t_object *o);

// The patcher's cords as they stand now, newest first: freeing one changes
// the list.
std::vector<t_jpatchline *> jpatcher_cords_of(struct _jpatcher *x);

extern "C" {

ZOV_API void jpatchline_initclass(void);
ZOV_API long jpatchline_plugin(t_jpatchline *x);
ZOV_API long jpatchline_unplug(t_jpatchline *x);
ZOV_API long jpatchline_patchlineupdate(t_jpatchline *x, long type);
ZOV_API void jpatchline_disableoutlet(t_jpatchline *x);
ZOV_API void jpatchline_appendtodictionary(t_jpatchline *x, t_dictionary *d);
ZOV_API t_dictionary *jpatchline_getformatting(t_jpatchline *x);
ZOV_API void jpatchline_applyformatting(t_jpatchline *x, t_dictionary *d);
ZOV_API void jpatchline_getcolor(t_jpatchline *x, t_jrgba *c);
ZOV_API long jpatchline_defaultattr(t_jpatchline *x);
ZOV_API void jpatchline_setdefaultattr(t_jpatchline *x, t_symbol *attr, long isdefault, long notify);
ZOV_API void jpatchline_updateinletnum(t_jpatchline *x, long notify);
ZOV_API void jpatchline_updateoutletnum(t_jpatchline *x, long notify);
ZOV_API void jpatchline_notifychanged(t_jpatchline *x);
ZOV_API void jpatchline_freepath(t_jpatchline *x);
ZOV_API t_symbol *outlet_gets2(void *outlet, t_object **owner, long *index);
// The n-th source feeding the outlet through chained inlets: its outlet's
// owner, type and number. An outlet fed by no inlet answers for n 0, or any n
// with flag set. Outputs stay as the caller set them when nothing answers.
ZOV_API void outlet_gets2_nth(void *outlet, long n, t_object **owner, t_symbol **type, long *index, long flag);

// Box-change callbacks, applied to every cord of a patcher.
ZOV_API long jpatcher_freeifconnected_func(t_jpatchline *x, t_object *box);
ZOV_API long jpatchline_updateifconnected_func(t_jpatchline *x, t_object *box);
ZOV_API long jpatchline_updateifboxmarked_func(t_jpatchline *x);
ZOV_API long jpatcher_freelineifattached(t_jpatchline *x, void *, void *, t_atom *port);

// The cord-view methods, called through the cord's class (the view layer
// replaces the headless ones by selector).
ZOV_API long jpatchline_completeconnection(t_jpatchline *x, t_object *box, long index);
ZOV_API void jpatchline_initpaintmethod(t_jpatchline *x);
ZOV_API void jpatchline_cancelanimations(t_jpatchline *x);
ZOV_API void jpatchline_eventprobe_stop(t_jpatchline *x);
ZOV_API void jpatchline_endprobe(t_jpatchline *x);
ZOV_API void jpatchline_getchannels(t_jpatchline *x, t_symbol *kind, long *count);
// Attaches the free end of a cord being drawn to port of box (null when both
// ends are set), ready to plug in: 0, or -1 with the console's error. end
// receives 1 when the source was set, 2 the destination, else 0; drag the
// free end's point before.
ZOV_API long jpatchline_attachend(t_jpatchline *x, t_object *box, long port, long *end, t_pt *drag);

// Watchpoints of a cord: "addwiretap" (id, flags) makes or updates the
// watchpoint of a plugged cord and keeps the numbers for a later connection;
// "removewiretap" and "wiretap_info" 0 0 free it; "disablewiretap" zeroes its
// flags; "appendwiretap" saves it with the cord.
ZOV_API void jpatchline_addwiretap(t_jpatchline *x, t_atom_long id, t_atom_long flags);
ZOV_API void jpatchline_removewiretap(t_jpatchline *x);
ZOV_API void jpatchline_disablewiretap(t_jpatchline *x);
ZOV_API void jpatchline_appendwiretap(t_jpatchline *x, t_dictionary *d);
// Frees the watchpoint with the cord.
ZOV_API void jpatchline_freewiretap(t_jpatchline *x);
// The debugger's highlight: 0 none, 1 stopped, 2 stepping on, 3 held.
ZOV_API void jpatchline_pulsate(t_jpatchline *x, long state);

// Midpoints. The editing functions end with jpatchline_notifychanged;
// jpatchline_straightenends notifies nothing itself.
ZOV_API long jpatchline_alloctrail(t_jpatchline *x, long capacity);
ZOV_API void jpatchline_freetrail(t_jpatchline *x);
ZOV_API long jpatchline_dosetmidpoint(t_jpatchline *x, long index, double px, double py);
ZOV_API t_zov_err jpatchline_settrail(t_jpatchline *x, long ac, t_atom *av);
ZOV_API long jpatchline_setmidpoint(t_jpatchline *x, long index, double px, double py);
ZOV_API long jpatchline_insertsegment(t_jpatchline *x, long index, double px, double py);
ZOV_API long jpatchline_removesegment(t_jpatchline *x, long index);
ZOV_API void jpatchline_offsetmidpoints(t_jpatchline *x, double dx, double dy);
ZOV_API void jpatchline_straightenends(t_jpatchline *x);
ZOV_API long jpatchline_dostraighten(t_jpatchline *x, long notify);
ZOV_API t_zov_err jpatchline_straighten(t_jpatchline *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZOV_API long jpatchline_lineup(t_jpatchline *x);
// Applied to every cord of a patcher while boxes move: a cord with midpoints
// from the box moved now gets "offsetmidpoints" once for each time its
// destination is among the moved boxes.
ZOV_API long jpatcher_offsetlines(t_jpatchline *x, t_jpatcher_linemove *move);

}

// Frees what the cord view built on a cord: its paths, and with `all` its
// drawing context too. Set by the view when it adds its drawing to the class.
extern void (*jpatchline_drawing_free)(t_jpatchline *x, bool all);

// A new cord's midpoints: none, with room for ten, on the block all cords
// without midpoints share until their first is stored.
void jpatchline_emptytrail(t_jpatchline *x);

// Registers the midpoint attributes and methods on the cord class.
void jpatchline_midpoints_init(t_class *c);
// Registers the headless cord-view methods on the cord class.
void jpatchline_view_init(t_class *c);
// Registers the watchpoint and pulsation methods and "wiretap_info"; the
// cord view registers its drawing methods beside them.
void jpatchline_wiretap_init(t_class *c);
