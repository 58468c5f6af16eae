/* The box record every interface object begins with, its flags and the
   box interface. Valid C. */
#ifndef ZOV_JBOX_H
#define ZOV_JBOX_H

#include "zov/atombuf.h"
#include "zov/jgraphics.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct dictionary;
struct hashtab;
struct zovclass;

typedef struct _jbox {
    t_object b_ob;             /* o_inlet: the inlets from the second on; o_outlet: the outlets */
    struct hashtab *b_obex;    /* the class's extension-record offset points here */
    t_object *b_patcher;
    t_rect b_patching_rect;
    t_rect b_presentation_rect; /* 0 0 0 0 outside the presentation */
    t_symbol *b_name;           /* scripting name, the empty symbol for none */
    t_symbol *b_id;
    t_object *b_firstin;        /* the hosted object; null: the box answers itself */
    t_object *b_textfield;
    t_symbol *b_fontname;
    double b_fontsize;
    char *b_hint;
    t_jrgba b_color;
    t_atom_long b_tempmark;     /* temporary mark bits, one per open mark level of the patcher */
    t_atombuf *b_binbuf;        /* the text as atoms, with box flag bit 14 only */
    t_atom_long b_reserved2;
    char b_redrawkind;          /* 1 contents only, 2 whole box */
    char b_hidden;
    char b_canhilite;
    char b_background;
    char b_ignoreclick;
    char b_bogus;               /* a placeholder of a missing object */
    char b_drawfirstin;
    char b_outline;
    char b_growy;
    char b_growboth;
    char b_nogrow;
    char b_drawinlast;
    char b_paintoverchildren;
    char b_mousedragdelta;
    char b_presentation;
    char b_classbit15;
    char b_reserved3;
    char b_classbit16;
    char b_valuepopup;
    char b_fontface;            /* 0 regular, 1 bold, 2 italic, 3 bold italic */
    char *b_annotation;
    char b_opaque;
    char b_useimagebuffer;
    char b_classbit17;
    char b_valuepopuplabel;
    t_symbol *b_prototypename;
    char b_newobj;              /* made with "zovclass" "newobj": object-box text */
    char b_mark;                /* e_jbox_mark bits */
    char b_textjustification;   /* 0 left, 1 center, 2 right */
    void *b_reserved4;
} t_jbox;

enum e_jbox_mark {
    JBOX_MARK_READY = 0x1,
    JBOX_MARK_DEFERRED_LAYOUT = 0x2, /* no visible view yet: text layout and size rules wait */
    JBOX_MARK_REAPPLYING = 0x4,
    JBOX_MARK_FREENOTIFIED = 0x8 /* the patcher has heard "free": name and cords are gone */
};

/* What the views draw a box's frame and ports with. */
typedef struct _jboxdrawparams {
    float d_inletheight;
    float d_inletvoffset;
    float d_outletheight;
    float d_outletvoffset;
    float d_cornersize;
    float d_borderthickness; /* 0 when the box draws no outline */
    t_jrgba d_bordercolor;
    t_jrgba d_boxfillcolor;
} t_jboxdrawparams;

/* Box flags, passed to both jbox_initclass and jbox_new. */
enum e_jbox_flags {
    JBOX_DRAWFIRSTIN = 1 << 0,
    JBOX_NODRAWBOX = 1 << 1,
    JBOX_DRAWINLAST = 1 << 2,
    JBOX_NOGROW = 1 << 4,
    JBOX_GROWY = 1 << 5,
    JBOX_GROWBOTH = 1 << 6,
    JBOX_IGNORELOCKCLICK = 1 << 7,
    JBOX_HILITE = 1 << 8,
    JBOX_BACKGROUND = 1 << 9,
    JBOX_TEXTFIELD = 1 << 11,
    JBOX_MOUSEDRAGDELTA = 1 << 12,
    JBOX_COLOR = 1 << 13,
    JBOX_BINBUF = 1 << 14,
    JBOX_CLASSBIT15 = 1 << 15,
    JBOX_CLASSBIT16 = 1 << 16,
    JBOX_CLASSBIT17 = 1 << 17,
    JBOX_FONTATTR = 1 << 18,
    JBOX_FIXWIDTH = 1 << 19,
    JBOX_TEXTJUSTIFICATIONATTR = 1 << 21,
    JBOX_LEGACYCOLOR = 1 << 22,
    JBOX_MULTITOUCH = 1 << 26
};

/* Set-up, construction, completion and freeing. */
ZOV_API t_zov_err jbox_initclass(struct zovclass *c, long flags);
/* 0; -1 when a dictionary-constructed box has no "#P" (the box can only be freed). */
ZOV_API t_zov_err jbox_new(t_jbox *b, long flags, long argc, t_atom *argv);
ZOV_API void jbox_ready(t_jbox *b);
/* Tells the patcher "free" (once: the box's name and cords go), then frees
   what the box owns. A class that hosts an object of its own raises the
   box's "free" notification (jpatcher_boxnotify) before freeing that object,
   so its cords are unplugged while its ports exist. */
ZOV_API void jbox_free(t_jbox *b);
ZOV_API void *jbox_notify(t_jbox *b, t_symbol *s, t_symbol *msg, void *sender, void *data);

/* Identity and small protocol. */
ZOV_API t_object *jbox_getobject(t_object *b);
ZOV_API t_symbol *jbox_getclassname(t_object *b);
ZOV_API t_object *jbox_get_patcher(t_object *b);
ZOV_API void *jbox_get_jboxview(t_object *b);
ZOV_API long jbox_get_bogus(t_object *b);
ZOV_API void jbox_setname(t_jbox *b, t_symbol *name);
ZOV_API t_symbol *jbox_get_boxpath(t_jbox *b);
ZOV_API long jbox_containsbpatcher(t_jbox *b);
ZOV_API long jbox_containsvsttilde(t_jbox *b);
ZOV_API long jbox_containszovtilde(t_jbox *b);
ZOV_API void jbox_grabfocus(t_jbox *b);
ZOV_API void jbox_swapme(t_jbox *b, t_object *newobj);
ZOV_API void jbox_summary(t_jbox *b, t_object **out);
ZOV_API void jbox_dump(t_jbox *b);
ZOV_API void jbox_message(t_jbox *b, t_symbol *s, long argc, t_atom *argv);
ZOV_API void jbox_subpatcher(t_jbox *b, t_symbol *s, long argc, t_atom *argv, t_atom *rv);
ZOV_API void jbox_understands(t_jbox *b, t_symbol *s, long argc, t_atom *argv, t_atom *rv);
ZOV_API void jbox_bpupdate(t_jbox *b, void *arg);
ZOV_API void jbox_startprogress(t_jbox *b, void *arg);
ZOV_API void jbox_stopprogress(t_jbox *b);
ZOV_API void jbox_show_annotation(t_jbox *b);
ZOV_API void jbox_clear_annotation(t_jbox *b);
ZOV_API void jbox_show_caption(t_jbox *b);
ZOV_API void jbox_hide_caption(t_jbox *b);

/* Geometry, text and fonts. */
ZOV_API void jbox_setrect(t_jbox *b, t_symbol *name, double x, double y, double width, double height);
ZOV_API void jbox_checksize(t_jbox *b, t_symbol *name, t_rect *r);
ZOV_API void jbox_getrect(t_jbox *b, t_symbol *name, t_rect *r);
ZOV_API void jbox_setrect_fromatoms(t_jbox *b, t_symbol *name, long argc, t_atom *argv);
ZOV_API void jbox_validaterects(t_jbox *b);
ZOV_API long jbox_intersectspt(t_jbox *b, t_symbol *name, t_pt pt);
/* All bits set when the view does not show the box: hidden in a locked view,
   or outside the presentation in a presentation view; else 0. */
ZOV_API long jbox_hiddenforview(t_jbox *b, t_object *view);
ZOV_API void jbox_getdrawparams(t_jbox *b, t_object *view, t_jboxdrawparams *params);

/* Cached drawing layers of a box in a view. jbox_start_layer gives a context
   to draw into (in canvas units) when the layer must be drawn again, else
   null; the drawing ends with jbox_end_layer; jbox_paint_layer paints the
   cached image at (x, y) of the paint under way. A width or height of 0
   takes the box's. jbox_invalidate_layer marks the layer (every layer of
   the box without a name) to be drawn again, in the view or, without one,
   in every view of the patcher. */
ZOV_API t_jgraphics *jbox_start_layer(t_object *box, t_object *view, t_symbol *name, double width, double height);
ZOV_API t_zov_err jbox_end_layer(t_object *box, t_object *view, t_symbol *name);
ZOV_API t_zov_err jbox_paint_layer(t_object *box, t_object *view, t_symbol *name, double x, double y);
/* The part rect (canvas units of the layer, null for all of it) at (x, y). */
ZOV_API t_zov_err jbox_paint_layer_rect(t_object *box, t_object *view, t_symbol *name, t_rect *rect, double x,
                                        double y);
ZOV_API void *jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *name);
/* Drops the layer in the view or, without one, in every view of the patcher. */
ZOV_API void *jbox_remove_layer(t_object *box, t_object *view, t_symbol *name);
ZOV_API void jbox_redraw(t_jbox *b);
ZOV_API void jbox_redrawcontents(t_jbox *b);
ZOV_API void jbox_redraw_imp(t_jbox *b, long kind);
ZOV_API void jbox_redrawifpeer(t_jbox *b, t_jbox *other);
ZOV_API void jbox_redrawpeers(t_jbox *b);
ZOV_API void jbox_bfixwidth(t_jbox *b, t_symbol *s, long argc, t_atom *argv);
ZOV_API void jbox_set_to_defaultsize(t_jbox *b, t_symbol *s, long argc, t_atom *argv);
ZOV_API void jbox_reline(t_jbox *b, t_symbol *name, long lines);
ZOV_API void jbox_measuretext(t_jbox *b, t_symbol *name, long *lines, double *ratio);
ZOV_API void jbox_fontfixwidth(t_jbox *b, t_symbol *name, long lines, double ratio);
ZOV_API void jbox_setfontsize(t_jbox *b, double size);
ZOV_API void jbox_fontchanged(t_jbox *b, t_symbol *attrname);
ZOV_API void jbox_bfont(t_jbox *b, long size, long fontnumber);
ZOV_API void jbox_settext(t_jbox *b, const char *text);
ZOV_API void jbox_settextjustification(t_jbox *b, long value);
ZOV_API void jbox_updatetextfield(t_jbox *b);
/* Lock mode 1 reads the text under the mutex, or without one under the
   timer critical region of the box's scheduler. */
ZOV_API void jbox_updatetextfield_lock(t_jbox *b, long lockmode, void *mutex);
ZOV_API void jbox_updatetextfield_lockmutex(t_jbox *b, void *mutex);
ZOV_API void jbox_updatetextfield_safe(t_jbox *b, long lockmode);
ZOV_API void jbox_setrect_scalefontsize(t_jbox *b, t_symbol *name, const t_rect *r);

/* Inlets, outlets and connection tests. */
ZOV_API void jbox_io(t_jbox *b);
ZOV_API void jbox_iosetup(t_jbox *b, t_object *obj);
ZOV_API void jbox_setinlet(t_jbox *b, t_object *obj);
ZOV_API void *jbox_getinlet(t_jbox *b, long n);
ZOV_API void *jbox_getoutlet(t_jbox *b, long n);
ZOV_API long jbox_numinlets(t_jbox *b);
ZOV_API long jbox_numoutlets(t_jbox *b);
ZOV_API long jbox_getinletindex(t_jbox *b, void *inlet);
ZOV_API long jbox_getoutletindex(t_jbox *b, void *outlet);
ZOV_API long jbox_ioplacement(t_jbox *b, void *unused, long index, t_rect *r, double *extra, long isoutlet);
/* Re-sort an inlet (outlet) made by an inlet (outlet) object inside the
   box's subpatcher by that object's x; jbox_inlet and jbox_outlet first
   re-read the hosted object's lists. */
ZOV_API void jbox_moveinlet(t_jbox *b, void *inlet);
ZOV_API void jbox_moveoutlet(t_jbox *b, void *outlet);
ZOV_API void jbox_inlet(t_jbox *b, void *inlet);
ZOV_API void jbox_outlet(t_jbox *b, void *outlet);
ZOV_API void jbox_sort_outlet(t_jbox *b, void *outlet);
ZOV_API long jbox_io_isconnected(t_jbox *b, long isoutlet, long n);
ZOV_API void jbox_pending(t_jbox *b, void *outlet, long count);
ZOV_API long jbox_getpendingoutletcallcount(t_jbox *b, long n);
ZOV_API long jbox_outletcanconnecttoinlet(t_jbox *dst, t_jbox *src, long outletnum, long inletnum);
ZOV_API long jbox_outletcanconnect(t_jbox *dst, t_jbox *src, long outletnum);
ZOV_API long jbox_inletcanconnect(t_jbox *src, t_jbox *dst, long inletnum);
ZOV_API void jbox_dynlet_begin(void);
ZOV_API void jbox_dynlet_end(t_jbox *b);
ZOV_API void jbox_dynlet_update(t_jbox *b);

/* Saving. */
ZOV_API void jbox_appendtodictionary(t_jbox *b, struct dictionary *d);
ZOV_API long jbox_isdefaultattribute(t_jbox *b, t_symbol *attrname);

/* Stacking order: 0, or -1 on failure. */
ZOV_API long jbox_bringtofront(t_jbox *b);
ZOV_API long jbox_sendtoback(t_jbox *b);
ZOV_API long jbox_bringforward(t_jbox *b);
ZOV_API long jbox_sendbackward(t_jbox *b);
ZOV_API long jbox_canmoveforward(t_jbox *b);
ZOV_API long jbox_canmovebackward(t_jbox *b);
ZOV_API long jbox_orderafter(t_jbox *b, t_jbox *other);
ZOV_API long jbox_orderbefore(t_jbox *b, t_jbox *other);
ZOV_API long jbox_orderincrement(t_jbox *b);
ZOV_API long jbox_orderdecrement(t_jbox *b);

/* Accessors: thin wrappers over the box attributes of the same names (see
   jpatcher_api.h for the result rules). */
ZOV_API t_zov_err jbox_get_patching_rect(t_object *b, t_rect *r);
ZOV_API t_zov_err jbox_set_patching_rect(t_object *b, const t_rect *r);
ZOV_API t_zov_err jbox_get_presentation_rect(t_object *b, t_rect *r);
ZOV_API t_zov_err jbox_set_presentation_rect(t_object *b, const t_rect *r);
ZOV_API t_zov_err jbox_get_patching_position(t_object *b, t_pt *pos);
ZOV_API t_zov_err jbox_set_patching_position(t_object *b, const t_pt *pos);
ZOV_API t_zov_err jbox_get_presentation_position(t_object *b, t_pt *pos);
ZOV_API t_zov_err jbox_set_presentation_position(t_object *b, const t_pt *pos);
ZOV_API t_zov_err jbox_get_patching_size(t_object *b, t_size *size);
ZOV_API t_zov_err jbox_set_patching_size(t_object *b, const t_size *size);
ZOV_API t_zov_err jbox_get_presentation_size(t_object *b, t_size *size);
ZOV_API t_zov_err jbox_set_presentation_size(t_object *b, const t_size *size);
ZOV_API char jbox_get_presentation(t_object *b);
ZOV_API t_symbol *jbox_get_zovclass(t_object *b);
ZOV_API char jbox_get_hidden(t_object *b);
ZOV_API t_zov_err jbox_set_hidden(t_object *b, char hidden);
ZOV_API t_symbol *jbox_get_fontname(t_object *b);
ZOV_API t_zov_err jbox_set_fontname(t_object *b, t_symbol *name);
ZOV_API double jbox_get_fontsize(t_object *b);
ZOV_API t_zov_err jbox_set_fontsize(t_object *b, double size);
ZOV_API t_zov_err jbox_get_color(t_object *b, t_jrgba *color);
ZOV_API t_zov_err jbox_set_color(t_object *b, const t_jrgba *color);
ZOV_API t_symbol *jbox_get_hint(t_object *b);
/* The box in front of this one, and the one behind it. */
ZOV_API t_object *jbox_get_nextobject(t_object *b);
ZOV_API t_object *jbox_get_prevobject(t_object *b);
ZOV_API t_symbol *jbox_get_varname(t_object *b);
ZOV_API t_zov_err jbox_set_varname(t_object *b, t_symbol *name);
ZOV_API t_symbol *jbox_get_id(t_object *b);
ZOV_API char jbox_get_canhilite(t_object *b);
ZOV_API char jbox_get_drawfirstin(t_object *b);
ZOV_API char jbox_get_growy(t_object *b);
ZOV_API char jbox_get_growboth(t_object *b);
ZOV_API char jbox_get_nogrow(t_object *b);
ZOV_API char jbox_get_drawinlast(t_object *b);
ZOV_API char jbox_get_background(t_object *b);
ZOV_API t_zov_err jbox_set_background(t_object *b, char c);
ZOV_API char jbox_get_ignoreclick(t_object *b);
ZOV_API t_zov_err jbox_set_ignoreclick(t_object *b, char c);
ZOV_API char jbox_get_outline(t_object *b);
ZOV_API t_zov_err jbox_set_outline(t_object *b, char c);
ZOV_API char jbox_get_mousedragdelta(t_object *b);
ZOV_API t_zov_err jbox_set_mousedragdelta(t_object *b, char c);
ZOV_API t_object *jbox_get_textfield(t_object *b);

/* The rectangle a view shows: the presentation rectangle when both the box
   and the view are in presentation, else the patching rectangle. */
ZOV_API t_zov_err jbox_get_rect_for_view(t_object *b, t_object *view, t_rect *r);
/* Writes the presentation rectangle when the view is in presentation
   (whatever the box's own flag), else the patching rectangle. */
ZOV_API t_zov_err jbox_set_rect_for_view(t_object *b, t_object *view, const t_rect *r);
ZOV_API t_zov_err jbox_get_rect_for_sym(t_object *b, t_symbol *name, t_rect *r);
ZOV_API t_zov_err jbox_set_rect_for_sym(t_object *b, t_symbol *name, const t_rect *r);
/* The presentation value first, then, when that succeeded, the patching
   value; the first error. */
ZOV_API t_zov_err jbox_set_rect(t_object *b, const t_rect *r);
ZOV_API t_zov_err jbox_set_position(t_object *b, const t_pt *pos);
ZOV_API t_zov_err jbox_set_size(t_object *b, const t_size *size);
/* The hosted object; the box itself for interface objects. */
/* The name of the box's help patcher and its display name (either may be
   left empty), each at most length bytes with the end. */
ZOV_API void jbox_get_helpname_for_namespace(t_object *box, t_symbol *classnamespace, char *name, char *display,
                                             long length);
ZOV_API t_object *jbox_get_object(t_object *b);
/* The box's own texts, never null; setting replaces the box's copy and
   tells no one. */
ZOV_API const char *jbox_get_hintstring(t_object *b);
ZOV_API void jbox_set_hintstring(t_object *b, const char *text);
ZOV_API const char *jbox_get_annotation(t_object *b);
ZOV_API void jbox_set_annotation(t_object *b, const char *text);
/* Gone: the getter posts an error and answers 0; the setter answers 0 for
   0, else posts an error and answers -1. */
ZOV_API long jbox_get_hinttrack(void);
ZOV_API t_zov_err jbox_set_hinttrack(t_object *b, char flag);
/* Whether the object's "understands" answers non-zero for the selector. */
ZOV_API long jbox_get_understanding(t_object *o, t_symbol *selector);
/* The object's auto-completion provider; null while auto-completion is off. */
ZOV_API t_object *jbox_get_autocompletion(t_object *o);
ZOV_API t_symbol *jbox_get_prototypename(t_object *b);
ZOV_API void jbox_set_prototypename(t_object *b, t_symbol *name);
/* The box's "dragtarget" answer when it has one, else the hosted object. */
ZOV_API t_object *jbox_get_dragtarget(t_object *b, char flag);

/* Placeholders and the patcher-variable object. */
ZOV_API void jbogus_initclass(void);
ZOV_API void pvar_initclass(void);

ZOV_EXTERN_C_END

#endif
