// The patcher document record. Declared once here; the patcher's own module
// and the box layer read its fields.
#pragma once

#include "zov/jpatchercontroller.h"

#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/qelem.h"
#include "zov/types.h"

#include <cstdint>

// The old-format window font of a patcher.
struct t_jpatcher_windowfont {
    t_symbol *name;
    short number; // -1 none, -100 a name not in the font table, -200 a mapped name
    double size;
    t_atom_long reserved;
};

// How deep patchers may be built inside one another (subpatchers and
// abstractions); one deeper is left out with a console error.
constexpr int kJpatcherNestingLimit = 100;

// Bits of the construction byte.
enum e_jpatcher_constructing {
    JPATCHER_CONSTRUCTING = 0x01,
    JPATCHER_CONSTRUCTING_IN_LOAD = 0x10, // being constructed inside a load
    JPATCHER_CONSTRUCTING_DECIDED = 0x20  // bit 0x10 has been decided
};

struct t_jpatcher_boxindex;

struct _jpatcher {
    t_object p_ob;
    hashtab *p_obex;
    linklist *p_boxes; // newest box at index 0 (the back)
    t_atom_long p_boxserial; // bumped by every change to p_boxes
    t_jpatcher_boxindex *p_boxindex; // positions in p_boxes, made on first use
    linklist *p_lines; // newest cord at index 0
    linklist *p_views; // in the order they were linked
    int32_t p_visviews; // visible views; views change it atomically
    t_object *p_box;    // the enclosing box, null at the top level
    t_atom_long p_loadbangserial;
    t_object *p_nextloadbang;
    t_rect p_defrect;
    t_symbol *p_title;
    t_symbol *p_name;
    t_symbol *p_filename;
    short p_path;
    t_atom_long p_nextboxid;
    t_jrgba p_locked_bgcolor;
    t_object *p_controller;
    t_object *p_redrawq;
    hashtab *p_varnames;
    t_dictionary *p_namechanges;
    linklist *p_newobjlog;
    t_object *p_loadparent;
    t_object *p_loadbox;
    t_object *p_lastbox;
    t_jpatcher_windowfont *p_windowfont;
    t_object *p_lastline;
    t_atom_long p_hiddennext;
    t_atom_long p_linecount;
    // Live disabled cords of the patcher: they keep their ends but leave
    // their outlet's connections, which the duplicate-cord test relies on.
    t_atom_long p_disabledlines;
    t_pt p_offset;
    linklist *p_visactions;
    char p_freeing;
    char p_locked;
    char p_noedit;
    char p_abstraction;
    char p_cansave;
    char p_bglocked;
    char p_compiled;
    char p_freed;
    char p_freebanged; // the freebang pass ran: once "willfree" went out
    t_object *p_assoc;
    t_pt p_gridsize;
    double p_scalex;
    double p_scaley;
    double p_inlettargetwidth;
    double p_inletscaleratio;
    double p_iolet_extra;
    t_jrgba p_locked_iocolor;
    t_jrgba p_unlocked_iocolor;
    double p_inlet_height;
    double p_inlet_offset;
    double p_outlet_height;
    double p_outlet_offset;
    double p_corner_size;
    double p_border_width;
    t_jrgba p_border_color;
    t_jrgba p_fill_color;
    int32_t p_boxanimatetime;
    char p_presentation;
    char p_windowbusy;
    char p_enablehscroll;
    char p_enablevscroll;
    char p_openinpresentation;
    char p_toolbarvisible;
    t_symbol *p_toolbarid;
    t_symbol *p_fontname;
    double p_fontsize;
    int32_t p_fontface;
    t_symbol *p_globalpatchername;
    t_symbol *p_patcherid;
    t_object *p_collective;
    t_symbol *p_defaultfocusbox;
    t_jrgba p_editing_bgcolor;
    t_jrgba p_default_plcolor;
    char p_editedabstraction;
    char p_viewdragging;
    char p_gridonopen;
    char p_gridsnaponopen;
    char p_importing;
    char p_oldformat;
    char p_visited;
    char p_save_frozen_text;
    char p_bulkupdate;
    char p_outletsdisabled;
    double p_inletinset;
    t_jrgba p_default_sigplcolor;
    t_jrgba p_default_matrixplcolor;
    t_symbol *p_loadedfilename;
    linklist *p_obtrusiveerrors;
    t_rect p_openrect;
    linklist *p_boxlisteners;
    t_atom_long p_fileversion;
    t_atom_long p_tempmark;
    t_object *p_dspchain;
    void *p_dependencies;
    double p_zoomfactor;
    double p_devicewidth;
    double p_deviceheight;
    t_object *p_filewatcher;
    t_atom_long p_savedundopos;
    char p_dirty; // changed since the last save, while the editor keeps no undo position
    t_symbol *p_classnamespace;
    linklist *p_tabs;
    char p_showrootpatcherontab;
    t_object *p_tabimpl;
    t_qelem *p_mixerownerq;
    char p_lockededit;
    char p_statusbarvisible;
    char p_outlinedcords;
    double p_cord_contrast;
    double p_cord_curve;
    double p_cord_outline_width;
    double p_cord_line_width;
    t_object *p_project;
    char p_ownsproject;
    char p_showcpuusage;
    t_symbol *p_description;
    t_symbol *p_digest;
    t_symbol *p_tags;
    t_object *p_saver;
    short p_dependencycache;
    char p_ishelpfile;
    char p_constructing; // e_jpatcher_constructing bits
    char p_newviewdisabled;
    char p_workspacedisabled;
    t_dictionary *p_snippetinfo;
    t_symbol *p_style;
    linklist *p_toolbarexcludes;
    linklist *p_toolbarincludes;
    t_jrgba p_color;
    t_jrgba p_bgcolor;
    t_jrgba p_elementcolor;
    t_jrgba p_selectioncolor;
    t_jrgba p_textcolor;
    t_jrgba p_textcolor_inverse;
    t_jrgba p_accentcolor;
    t_jrgba p_clearcolor;
    t_jrgba p_stripecolor;
    char p_textjustification;
    char p_isolateaudio;
    char p_lefttoolbarpinned;
    char p_toptoolbarpinned;
    char p_righttoolbarpinned;
    char p_bottomtoolbarpinned;
    char p_toolbars_unpinned_last_save;
    char p_tallnewobj;
    t_symbol *p_subpatcher_template;
    char p_dragstate;
    char p_objectsnaponopen;
    hashtab *p_boxids;
    t_jrgba p_default_multichannelplcolor;
    t_object *p_styleoverride;
    char p_helpsidebarclosed;
    char p_assistshowspatchername;
    t_symbol *p_boxidprefix;
    char p_enabletransparentbgwithtitlebar;
    char p_integercoordinates;
    char p_tracing;
    char p_cluebar;
    t_jrgba p_bubble_bgcolor;
    t_jrgba p_bubble_outlinecolor;
    t_object *p_paramconnector;
    t_jrgba p_syntax_objectcolor;
    t_jrgba p_syntax_attributecolor;
    t_jrgba p_syntax_objargcolor;
    t_jrgba p_syntax_attrargcolor;
    // OSC: the parameter-OSC object, the receiver it is registered with, the
    // sender, then the eleven settings.
    t_object *p_paraminfo;
    t_object *p_oscreceiver;
    t_object *p_oscsender;
    t_atom_long p_oscsendmode;
    t_symbol *p_oscsendudpaddr;
    t_atom_long p_oscsendudpport;
    t_atom_long p_oscreceivemode;
    t_atom_long p_oscreceiveudpport;
    char p_oscqueryenable;
    t_atom_long p_oscprefixmode;
    t_symbol *p_oscprefix;
    t_atom_long p_oscvaluemode;
    t_atom_long p_oscuseparamprefix;
    t_atom_long p_oscparamenableddefault;
    char p_imprint; // cords and boxes save every colour, default or not
    t_object *p_loadparentref; // weak pointer to p_loadparent
    struct jpatcher_cordindex *p_cordindex; // the cords at each box, built on demand
    // The controller's top serial number of the state the file holds.
    t_atom_long p_savedserialnumber;
};
typedef struct _jpatcher t_jpatcher;

extern "C" {

// Class set-up, once at start-up.
ZOV_API void jpatcher_initclass(void);

// Nonzero when the application runs in safe mode; 0 until it sets it.
ZOV_API extern long g_zov_safemode;

// Start-up steps of the patcher model, after zov_core_init: the parameter
// system (early), the patcher and cord classes, then the placeholder,
// colour, patcher-variable and patcher-control classes.
ZOV_API void zov_patcher_early_init(void);
ZOV_API void zov_patcher_init(void);
ZOV_API void zov_patcher_internals_init(void);

// The serial number of the undo state that the patcher's file holds (0
// for none set): the patcher is dirty while its controller's top serial
// number differs.
ZOV_API t_atom_long jpatcher_getsavedserialnumber(t_object *patcher);
ZOV_API void jpatcher_setsavedserialnumber(t_object *patcher, t_atom_long serial);

// Patchers made and not freed.
ZOV_API long jpatcher_instancecount(void);

// Lists: a new box or cord goes to index 0, a view to the end; unlinking
// does nothing while the patcher frees its lists.
ZOV_API void jpatcher_linkbox(t_object *patcher, t_object *box);
ZOV_API void jpatcher_unlinkbox(t_object *patcher, t_object *box);
ZOV_API void jpatcher_linkline(t_object *patcher, t_object *cord);
ZOV_API void jpatcher_unlinkline(t_object *patcher, t_object *cord);
ZOV_API void jpatcher_linkview(t_object *patcher, t_object *view);
ZOV_API void jpatcher_unlinkview(t_object *patcher, t_object *view);
ZOV_API void jpatcher_swapboxlist(t_object *patcher, linklist *list);
ZOV_API void jpatcher_swaplinelist(t_object *patcher, linklist *list);
ZOV_API short jpatcher_getboxfont(t_object *patcher, short fnum, double *size, t_symbol **name);

// Ids and names.
ZOV_API t_symbol *jpatcher_newobjid(t_object *patcher);
ZOV_API t_object *jpatcher_getboxfromid(t_object *patcher, t_symbol *id);
// Enters a box under its id; the table holds every box of the patcher.
ZOV_API void jpatcher_storeboxid(t_object *patcher, t_symbol *id, t_object *box);
ZOV_API t_object *jpatcher_getboxfromid_ex(t_object *patcher, t_symbol *id, t_object **instance);
ZOV_API t_object *jpatcher_getnamedbox(t_object *patcher, t_symbol *name);
ZOV_API t_object *jpatcher_getnamedbox_ex(t_object *patcher, t_symbol *name, t_object **instance);
ZOV_API void jpatcher_getboxnames(t_object *patcher, long *count, t_symbol ***names);
ZOV_API t_symbol *jpatcher_uniqueboxname(t_object *patcher, t_symbol **name);
ZOV_API t_symbol *jpatcher_uniqueglobalpatchername(t_object *patcher, t_symbol *name);
ZOV_API void jpatcher_forceboxname(t_object *patcher, t_object *box, t_symbol *name);
ZOV_API void jpatcher_varname_set(t_object *patcher, t_symbol *name);
ZOV_API void jpatcher_varname_unset(t_object *ignored, t_symbol *name);
ZOV_API t_object *jpatcher_boxfromatom(t_object *patcher, t_atom *a);
ZOV_API t_object *jpatcher_frompatcherid(t_symbol *id);
ZOV_API long jpatcher_namepath_symarray_new(const char *path, t_symbol ***names);
ZOV_API t_object *jpatcher_resolvebox_symarray_ex(t_object *patcher, t_symbol **names, t_symbol **attr,
                                                  t_object **patcherout);
ZOV_API t_object *jpatcher_resolvebox(t_object *patcher, t_symbol *name, t_symbol **attr);
ZOV_API t_object *jpatcher_resolveobj(t_object *patcher, t_symbol *name, t_symbol **attr);
ZOV_API t_object *jpatcher_resolvebox_ex(t_object *patcher, t_symbol *name, t_symbol **attr, t_object **patcherout);
ZOV_API t_object *jpatcher_resolvepatcher(t_object *patcher, t_symbol *name);
ZOV_API t_object *jpatcher_resolvebox_boxpath(t_object *patcher, t_symbol *path);
ZOV_API t_object *jpatcher_resolveobj_boxpath(t_object *patcher, t_symbol *path);
ZOV_API t_object *jpatcher_resolvebox_boxpath_symarray(t_object *patcher, t_symbol **ids);
ZOV_API t_dictionary *jpatcher_monikerforobject(t_object *patcher, t_object *obj);
ZOV_API t_object *jpatcher_objectformoniker(t_object *patcher, t_object *moniker);
ZOV_API long jpatcher_comparemonikers(void *ignored, t_object *a, t_object *b);
ZOV_API long jpatcher_compareboxatoms(void *ignored, t_atom *a, t_atom *b);
ZOV_API t_atom_long jpatcher_inc_zovsendcontext(void);
ZOV_API void jpatcher_varname_notifier_init(void);
ZOV_API void jpatcher_appendnamechange(t_object *patcher, t_symbol *oldname, t_symbol *newname);
ZOV_API t_object *jpatcher_getjboxfromobj(t_object *patcher, t_object *obj);

// The "modernui" value of a patcher dictionary's "appversion"; with null,
// that of the dictionary being loaded ("#PD"), and 1 when none is.
ZOV_API long jpatcher_dictionary_modernui(t_dictionary *d);

// Tells the patcher's name table, its clients and its views about a box.
ZOV_API void jpatcher_boxnotify(t_object *patcher, t_object *box, t_symbol *what);

// Applies a box's text layout that waited for the first visible view.
ZOV_API void jpatcher_update_box_before_vis(t_object *box);

// Patch cords.
ZOV_API t_object *jpatcher_getpatchline(t_object *patcher, t_object *srcbox, long outletnum, t_object *dstbox,
                                        long inletnum);
ZOV_API t_object *jpatcher_linefromobjects(t_object *patcher, t_object *src, t_object *dst, long outletnum,
                                           long inletnum);
ZOV_API long jpatcher_connectobj(t_object *patcher, t_object *srcbox, long outletnum, t_object *dstbox,
                                 long inletnum, long ignored, short color, short hidden);
ZOV_API long jpatcher_connectobj_withlineformat(t_object *patcher, t_object *srcbox, long outletnum,
                                                t_object *dstbox, long inletnum, t_dictionary *format);
ZOV_API t_object *jpatcher_doconnectobj(t_object *patcher, t_object *srcbox, long outletnum, t_object *dstbox,
                                        long inletnum);
ZOV_API void jpatcher_updatelines(t_object *patcher);
// Calls fn(cord, a, b, c) for every cord, newest first.
ZOV_API void jpatcher_applytolines(t_object *patcher, method fn, void *a, void *b, void *c);

}
