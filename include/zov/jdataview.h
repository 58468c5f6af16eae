/* Data grids: the model behind every table-like list. A grid holds sections
   of rows (opaque pointer-sized values owned by its client), an ordered set
   of named columns and display settings; it asks its client object for every
   cell by message and tells its views about each change. Main thread only.
   Valid C and C++. */
#ifndef ZOV_JDATAVIEW_H
#define ZOV_JDATAVIEW_H

#include "zov/dictionary.h"
#include "zov/jgraphics.h"
#include "zov/types.h"

/* Gives C and C++ callers a handle-based interface to a grid that stores row references and
   settings but no cell content. An owner makes a grid, sets a client object, adds columns by name
   and adds rows either directly or to a section. From then on a cell is addressed by column name
   plus row reference, and its text, value, colour or editor is fetched from the client with that
   pair. Edits, clicks and menu choices travel back to the client the same way. Sections and
   columns are passed around as pointers, while change notifications carry a row index and a column
   id, so the lookup functions convert between the two forms. */
ZOV_EXTERN_C_BEGIN

typedef struct _jdataview t_jdataview;
/* These struct types are incomplete here, so callers can hold pointers to them but cannot
   allocate, copy or take the size of one. Their fields are reached through the functions below. */
typedef struct _jcolumn t_jcolumn;
typedef struct _jsection t_jsection;
/* Being a plain void pointer, a row reference accepts any object pointer without a cast, so
   passing a section or column by mistake compiles silently. The value means something to the
   client alone, and a number can serve as one if it is cast to pointer size. */
typedef void *t_rowref;

/* The data of the cell notifications. */
typedef struct _jdv_notifyparams {
    /* Not unique in the grid: with two sections of three rows, row 0 occurs twice. Read it
       together with the section field, for example by passing both to jdataview_id2row. */
    t_atom_long row;      /* index within its section */
    /* An id, not a position, so look it up with jdataview_id2column or jdataview_id2colname and
       not with jdataview_getnthcolumn. Test for -1 first, since a notification may concern no
       particular column. */
    t_atom_long column;   /* column id, -1 for none */
    t_jsection *section;
    /* The meaning depends on which notification carries the record, so check the notification's
       symbol before reading it: a 1 may be a count of one column or an enable flag that is on. */
    t_atom_long data;     /* column count, enable flag, or 0 */
} t_jdv_notifyparams;

/* The one sort record, handed to clients that sort with their own function. */
typedef struct _jdv_sortrecord {
    /* The column being sorted. A client function that serves several columns reads it to know
       which of its values to compare. */
    t_jcolumn *column;
    /* A comparison function has to apply this itself: if it finds a before b, it answers that
       order for 1 and the reverse for 0. */
    char direction; /* 1 ascending, 0 descending */
    t_object *client;
    t_jdataview *grid;
} t_jdv_sortrecord;

/* Cell editor kinds answered by a column's row component message. */
enum {
    /* The kinds are consecutive numbers and not bits, so they must be compared for equality and
       not combined: 1 | 2 gives 3, which is the slider and not a checkbox with a text editor. */
    JCOLUMN_COMPONENT_NONE = 0,
    JCOLUMN_COMPONENT_CHECKBOX = 1,
    JCOLUMN_COMPONENT_TEXTEDITOR = 2,
    JCOLUMN_COMPONENT_SLIDER = 3,
    JCOLUMN_COMPONENT_COLOR = 4,
    JCOLUMN_COMPONENT_MENU = 5,
    /* A single bit above the range of the kinds, added to one of them. A disabled menu is 5 | 4096
       = 4101, so a plain comparison with 5 fails; mask the flag off first (4101 & ~4096 = 5) and
       test it separately (4101 & 4096). */
    JCOLUMN_COMPONENT_FLAG_DISABLED = 4096
};

ZOV_API void jdataview_initclass(void);

/* Creation, client and views. */
ZOV_API t_jdataview *jdataview_new(void);
/* Cell content lives with this object and not in the grid, so it has to answer the messages sent
   by the client protocol functions further down. */
ZOV_API void jdataview_setclient(t_jdataview *x, t_object *client);
ZOV_API t_object *jdataview_getclient(t_jdataview *x);
ZOV_API void jdataview_setcontext(t_jdataview *x, void *context);
ZOV_API void *jdataview_getcontext(t_jdataview *x);
ZOV_API void jdataview_patchervis(t_jdataview *x, t_object *pv, t_object *box);
ZOV_API void jdataview_patcherinvis(t_jdataview *x, t_object *pv);
ZOV_API void jdataview_obscuring(t_jdataview *x, t_object *pv);
ZOV_API void jdataview_repaintforview(t_jdataview *x, t_object *pv);
ZOV_API void jdataview_setactivecomponent(t_jdataview *x, void *component);
/* Takes no flag and answers nothing, so a caller that begins must reach the matching end on every
   path, early returns included. */
ZOV_API void jdataview_init_nonotify_begin(t_jdataview *x);
ZOV_API void jdataview_init_nonotify_end(t_jdataview *x);
ZOV_API void jdataview_notifycomponents(t_jdataview *x, t_symbol *s, void *data);

/* Sections. */
ZOV_API t_jsection *jdataview_newsection(t_jdataview *x, const char *name, void *assoc, t_jsurface *icon,
                                         char open, char headervisible);
ZOV_API void jdataview_deletesections(t_jdataview *x, long all);
ZOV_API long jdataview_numsections(t_jdataview *x);
ZOV_API t_jsection *jdataview_getnthsection(t_jdataview *x, long index);
/* The reverse of jdataview_getnthsection: one turns a position into a section pointer, the other a
   pointer into its position. */
ZOV_API long jdataview_section2index(t_jdataview *x, t_jsection *section);
ZOV_API t_symbol *jdataview_section_getname(t_jdataview *x, t_jsection *section);
ZOV_API t_jsurface *jdataview_section_geticon(t_jdataview *x, t_jsection *section);
ZOV_API void *jdataview_section_getassoc(t_jdataview *x, t_jsection *section);
ZOV_API long jdataview_section_isopen(t_jdataview *x, t_jsection *section);
ZOV_API void jdataview_section_setopen(t_jdataview *x, t_jsection *section, long open);
ZOV_API long jdataview_section_headervisible(t_jdataview *x, t_jsection *section);
ZOV_API void jdataview_section_setheadervisible(t_jdataview *x, t_jsection *section, long visible);
ZOV_API long jdataview_section_getnumrows(t_jdataview *x, t_jsection *section);
/* Writes a pointer to the state through its argument, and jdataview_setsectionopenness takes that
   same kind of pointer back. The two together let a caller keep the open and closed sections
   across a rebuild of the grid. */
ZOV_API void jdataview_getsectionopenness(t_jdataview *x, char **state);
ZOV_API void jdataview_setsectionopenness(t_jdataview *x, char *state);
ZOV_API void jdataview_scrolltotop(t_jdataview *x);
ZOV_API void jdataview_scrolltosection(t_jdataview *x, t_jsection *section);

/* Rows. */
ZOV_API void jdataview_addrow(t_jdataview *x, t_rowref rr);
/* The array carries no length of its own, so count must not exceed the number of references in it.
   Count comes before the array here and in the other counted row functions. */
ZOV_API void jdataview_addrows(t_jdataview *x, long count, t_rowref *rra);
/* Names the section explicitly, whereas jdataview_addrow leaves it out. Grids with more than one
   section need this form to control where a row ends up. */
ZOV_API void jdataview_addrowtosection(t_jdataview *x, t_jsection *section, t_rowref rr);
ZOV_API void jdataview_addrowstosection(t_jdataview *x, t_jsection *section, long count, t_rowref *rra);
ZOV_API void jdataview_insertrow(t_jdataview *x, long index, t_rowref rr);
ZOV_API void jdataview_deleterow(t_jdataview *x, t_rowref rr);
ZOV_API void jdataview_deleterows(t_jdataview *x, long count, t_rowref *rra);
ZOV_API void jdataview_deleterowfromsection(t_jdataview *x, t_jsection *section, t_rowref rr);
ZOV_API void jdataview_deleterowsfromsection(t_jdataview *x, t_jsection *section, long count, t_rowref *rra);
ZOV_API void jdataview_deleteselectedrows(t_jdataview *x);
ZOV_API void jdataview_deleteselectedrowsforview(t_jdataview *x, t_object *pv);
ZOV_API void jdataview_clear(t_jdataview *x);
ZOV_API long jdataview_getnumrows(t_jdataview *x);
/* Gives two results: the index as the answer and the section through the last argument. Both are
   needed to get back to the row, because indexes start again in each section; jdataview_id2row
   takes exactly this pair. */
ZOV_API long jdataview_row2id(t_jdataview *x, t_rowref rr, t_jsection **section);
ZOV_API t_rowref jdataview_id2row(t_jdataview *x, t_jsection *section, long index);
ZOV_API t_rowref *jdataview_getallrows(t_jdataview *x);
/* Reports the array's length through count, which jdataview_getallrows has no argument for. */
ZOV_API t_rowref *jdataview_section_getallrows(t_jdataview *x, t_jsection *section, long *count);
/* A row reference need not be an object, so code that wants one for a row asks here instead of
   casting the reference. */
ZOV_API t_object *jdataview_getrowobject(t_jdataview *x, t_rowref rr);

/* Selection. */
ZOV_API t_rowref *jdataview_getselectedrows(t_jdataview *x);
ZOV_API t_rowref *jdataview_getselectedrowsforview(t_jdataview *x, t_object *pv);
ZOV_API long jdataview_selectedrowcount(t_jdataview *x);
ZOV_API long jdataview_selectedrowcountforview(t_jdataview *x, t_object *pv);
ZOV_API long jdataview_has_selection(t_jdataview *x);
ZOV_API void jdataview_selectnone(t_jdataview *x);
ZOV_API void jdataview_selectrow(t_jdataview *x, t_rowref rr, long exclusive);
ZOV_API void jdataview_selectcell(t_jdataview *x, t_symbol *colname, t_rowref rr);
ZOV_API void jdataview_selectcellinview(t_jdataview *x, t_object *pv, t_symbol *colname, t_rowref rr);
/* The column name comes first, then the count and the array, so one column applies to the whole
   list of rows. */
ZOV_API void jdataview_selectmulti(t_jdataview *x, t_symbol *colname, long count, t_rowref *rra);
ZOV_API void jdataview_selected(t_jdataview *x, t_symbol *colname, t_rowref rr);
ZOV_API void jdataview_unselected(t_jdataview *x);
ZOV_API void jdataview_selectedrow(t_jdataview *x, t_rowref rr);
ZOV_API void jdataview_doubleclick(t_jdataview *x, t_symbol *colname, t_rowref rr, long cx, long cy,
                                   t_rect *cellrect);
ZOV_API void jdataview_contextualclick(t_jdataview *x, t_symbol *colname, t_rowref rr);
/* Takes an array without a count, unlike jdataview_selectmulti, so a slice of a longer array
   cannot be passed by giving its length. */
ZOV_API void jdataview_applytorows(t_jdataview *x, t_symbol *msg, long bycell, t_rowref *rra);
ZOV_API void jdataview_applytoselectedrows(t_jdataview *x, t_symbol *msg, long bycell);

/* Display settings. */
ZOV_API void jdataview_setheight(t_jdataview *x, long height);
ZOV_API double jdataview_getheight(t_jdataview *x);
ZOV_API void jdataview_setcolumnheaderheight(t_jdataview *x, double height);
ZOV_API double jdataview_getcolumnheaderheight(t_jdataview *x);
ZOV_API void jdataview_setrowcolor1(t_jdataview *x, t_jrgba *c);
ZOV_API void jdataview_getrowcolor1(t_jdataview *x, t_jrgba *c);
ZOV_API void jdataview_setrowcolor2(t_jdataview *x, t_jrgba *c);
ZOV_API void jdataview_getrowcolor2(t_jdataview *x, t_jrgba *c);
ZOV_API void jdataview_setselectcolor(t_jdataview *x, t_jrgba *c);
ZOV_API void jdataview_getselectcolor(t_jdataview *x, t_jrgba *c);
ZOV_API void jdataview_setbordercolor(t_jdataview *x, t_jrgba *c);
/* Answers a long besides writing the colour, unlike the other colour getters of the grid, which
   answer nothing. */
ZOV_API long jdataview_getbordercolor(t_jdataview *x, t_jrgba *c);
ZOV_API void jdataview_setborderthickness(t_jdataview *x, long thickness);
ZOV_API long jdataview_getborderthickness(t_jdataview *x);
ZOV_API void jdataview_setcanselectmultiple(t_jdataview *x, long way);
ZOV_API long jdataview_getcanselectmultiple(t_jdataview *x);
ZOV_API void jdataview_setcancopy(t_jdataview *x, long way);
ZOV_API long jdataview_getcancopy(t_jdataview *x);
ZOV_API void jdataview_setcanpaste(t_jdataview *x, long way);
ZOV_API long jdataview_getcanpaste(t_jdataview *x);
ZOV_API void jdataview_setkeyfocusable(t_jdataview *x, long way);
ZOV_API long jdataview_getkeyfocusable(t_jdataview *x);
ZOV_API void jdataview_setfontname(t_jdataview *x, t_symbol *fontname);
ZOV_API t_symbol *jdataview_getfontname(t_jdataview *x);
ZOV_API void jdataview_setfontsize(t_jdataview *x, double fsize);
ZOV_API double jdataview_getfontsize(t_jdataview *x);
ZOV_API void jdataview_setheadertextcolor(t_jdataview *x, t_jrgba *c);
ZOV_API void jdataview_getheadertextcolor(t_jdataview *x, t_jrgba *c);
/* The background colour can be read through this interface but not set, while the header text
   colour has both directions. */
ZOV_API void jdataview_getheaderbgcolor(t_jdataview *x, t_jrgba *c);
ZOV_API void jdataview_setheadersolidcolor(t_jdataview *x, long way);
ZOV_API long jdataview_getheadersolidcolor(t_jdataview *x);
ZOV_API void jdataview_setdrawheadertopline(t_jdataview *x, long way);
ZOV_API long jdataview_getdrawheadertopline(t_jdataview *x);
ZOV_API void jdataview_setdrawheaderbottomline(t_jdataview *x, long way);
ZOV_API long jdataview_getdrawheaderbottomline(t_jdataview *x);
ZOV_API void jdataview_setusegradient(t_jdataview *x, long way);
ZOV_API long jdataview_getusegradient(t_jdataview *x);
ZOV_API void jdataview_setdrawgrid(t_jdataview *x, long way);
ZOV_API long jdataview_getdrawgrid(t_jdataview *x);
ZOV_API void jdataview_setpaintcellseparator(t_jdataview *x, long way);
ZOV_API long jdataview_getpaintcellseparator(t_jdataview *x);
ZOV_API void jdataview_setcustomselectcolor(t_jdataview *x, long way);
ZOV_API long jdataview_getcustomselectcolor(t_jdataview *x);
ZOV_API void jdataview_setautosizeright(t_jdataview *x, long way);
ZOV_API long jdataview_getautosizeright(t_jdataview *x);
ZOV_API void jdataview_setautosizebottom(t_jdataview *x, long way);
ZOV_API long jdataview_getautosizebottom(t_jdataview *x);
ZOV_API void jdataview_setautosizerightcolumn(t_jdataview *x, long way);
ZOV_API long jdataview_getautosizerightcolumn(t_jdataview *x);
/* Sets both insets at once. To change one, read the pair with jdataview_getrowinset and pass the
   other back: from 2 and 2, a bottom of 4 is set with (2, 4). */
ZOV_API void jdataview_setrowinset(t_jdataview *x, long top, long bottom);
ZOV_API void jdataview_getrowinset(t_jdataview *x, long *top, long *bottom);
ZOV_API void jdataview_setusecharheightfont(t_jdataview *x, long way);
ZOV_API void jdataview_setusesystemfont(t_jdataview *x, long way);
ZOV_API long jdataview_getusesystemfont(t_jdataview *x);
ZOV_API void jdataview_setoverridefocus(t_jdataview *x, long way);
ZOV_API long jdataview_getoverridefocus(t_jdataview *x);
ZOV_API void jdataview_setdragenabled(t_jdataview *x, long way);
ZOV_API long jdataview_getdragenabled(t_jdataview *x);
ZOV_API void jdataview_setshowcolumnheadercaptions(t_jdataview *x, long way);
ZOV_API long jdataview_getshowcolumnheadercaptions(t_jdataview *x);
ZOV_API long jdataview_getinset(t_jdataview *x);
ZOV_API long jdataview_getenabledeletekey(t_jdataview *x);
ZOV_API void jdataview_setcolumnheadercluemsg(t_jdataview *x, t_symbol *msg);
ZOV_API void jdataview_setsearchcolumn(t_jdataview *x, t_jcolumn *col);
/* The column and the message for the return key are set by separate calls, so a caller that
   changes one should check that the other still fits. */
ZOV_API void jdataview_setreturnkeycolumn(t_jdataview *x, t_jcolumn *col);
ZOV_API t_jcolumn *jdataview_getreturnkeycolumn(t_jdataview *x);
ZOV_API void jdataview_setreturnkeymessage(t_jdataview *x, t_symbol *msg);

/* Scrolling, sizing and redraw. */
ZOV_API void jdataview_setscrollvisible(t_jdataview *x, long vbar, long hbar);
/* Reads four values, but the matching setter takes just start and size: the range from min to max
   can be read and not written here. */
ZOV_API long jdataview_gethorizscrollvalues(t_jdataview *x, double *min, double *max, double *start,
                                            double *size);
ZOV_API long jdataview_getvertscrollvalues(t_jdataview *x, double *min, double *max, double *start,
                                           double *size);
ZOV_API void jdataview_sethorizscrollvalues(t_jdataview *x, double start, double size);
ZOV_API void jdataview_setvertscrollvalues(t_jdataview *x, double start, double size);
ZOV_API void jdataview_forcecellvisible(t_jdataview *x, t_symbol *colname, t_rowref rr);
ZOV_API void jdataview_showrow(t_jdataview *x, t_rowref rr);
ZOV_API long jdataview_containersize(t_jdataview *x, t_object *box, double *width, double *height,
                                     double newwidth, double newheight);
/* Works from a box alone and takes no grid, so it suits callers that have only the box at hand.
   Separate flags for width and height let the two dimensions be treated differently. */
ZOV_API long jdataview_containersizechange(t_object *box, double *width, double *height, long widthflag,
                                           long heightflag, double newwidth, double newheight);
/* The grid holds no cell content to compare with, so it cannot notice by itself that a client's
   data changed. The client reports it with this call or its row and column forms, choosing the
   smallest area that covers the change. */
ZOV_API void jdataview_redrawcell(t_jdataview *x, t_symbol *colname, t_rowref rr);
ZOV_API void jdataview_redrawrow(t_jdataview *x, t_rowref rr);
ZOV_API void jdataview_redrawcolumn(t_jdataview *x, t_symbol *colname);
ZOV_API void jdataview_enablerow(t_jdataview *x, t_rowref rr, long enable);
ZOV_API void jdataview_enablecell(t_jdataview *x, t_symbol *colname, t_rowref rr, long enable);
ZOV_API void jdataview_editcell(t_jdataview *x, t_symbol *colname, t_rowref rr);

/* Focus, modal state and painting hooks. */
ZOV_API void jdataview_focusgained(t_jdataview *x, t_object *pv);
ZOV_API void jdataview_focuslost(t_jdataview *x, t_object *pv);
ZOV_API void jdataview_entermodalstate(t_jdataview *x, long way);
ZOV_API void *jdataview_getdragreceiver(t_jdataview *x);
ZOV_API long jdataview_getpaintoverchildren(t_jdataview *x);
ZOV_API void jdataview_paintoverchildren(t_jdataview *x, t_object *g);
ZOV_API void jdataview_setfontmenurow(t_jdataview *x, t_rowref rr);
ZOV_API void jdataview_updatefontpanelforclient(t_jdataview *x, long show);
ZOV_API long jdataview_iscelltextselected(t_jdataview *x, char justfocused);
ZOV_API void jdataview_cellcut(t_jdataview *x);
ZOV_API void jdataview_cellcopy(t_jdataview *x);
ZOV_API void jdataview_cellpaste(t_jdataview *x);

/* Columns. */
ZOV_API t_jcolumn *jdataview_addcolumn(t_jdataview *x, t_symbol *name, t_symbol *before, short unused);
ZOV_API t_jcolumn *jdataview_addcolumn_hidden(t_jdataview *x, t_symbol *name, t_symbol *before, short unused);
ZOV_API void jdataview_deletecolumn(t_jdataview *x, t_jcolumn *col);
ZOV_API void jdataview_colname_delete(t_jdataview *x, t_symbol *name);
/* Changes positions, so an index saved earlier from jdataview_colname2index may point to another
   column afterwards. Keep the column pointer or its name across a move. */
ZOV_API void jdataview_movecolumn(t_jdataview *x, t_jcolumn *col, long index);
ZOV_API t_jcolumn *jdataview_getnamedcolumn(t_jdataview *x, t_symbol *name);
ZOV_API t_jcolumn *jdataview_id2column(t_jdataview *x, long id);
ZOV_API t_symbol *jdataview_id2colname(t_jdataview *x, long id);
/* A column has an id, an index and a visible index, all of type long, so the compiler does not
   catch a mix-up. This id pairs with jdataview_id2column; the index below pairs with
   jdataview_getnthcolumn. */
ZOV_API long jdataview_colname2id(t_jdataview *x, t_symbol *name);
ZOV_API long jdataview_colname2index(t_jdataview *x, t_symbol *name);
ZOV_API long jdataview_getnumcolumns(t_jdataview *x);
ZOV_API t_jcolumn *jdataview_getnthcolumn(t_jdataview *x, long index);
/* Differs from the plain index once a column in front is hidden. With three columns of which the
   first is hidden, the last is third by index but second among the visible ones. */
ZOV_API long jdataview_column2visibleindex(t_jdataview *x, t_jcolumn *col);
ZOV_API void jdataview_colname_setvisible(t_jdataview *x, t_symbol *name, long way);
ZOV_API long jdataview_colname_getvisible(t_jdataview *x, t_symbol *name);
ZOV_API void jdataview_show_hidden_columns(t_jdataview *x);

/* Column fields. Flag setters answer the previous flag, the others 0. */
ZOV_API void jcolumn_update(t_jcolumn *col, t_symbol *msg);
/* Answers 0 and not the old width, so a caller that wants to restore the width must read it with
   jcolumn_getwidth beforehand. */
ZOV_API long jcolumn_setwidth(t_jcolumn *col, long width);
ZOV_API long jcolumn_getwidth(t_jcolumn *col);
ZOV_API long jcolumn_setmaxwidth(t_jcolumn *col, long width);
ZOV_API long jcolumn_getmaxwidth(t_jcolumn *col);
ZOV_API long jcolumn_setminwidth(t_jcolumn *col, long width);
ZOV_API long jcolumn_getminwidth(t_jcolumn *col);
ZOV_API long jcolumn_setlabel(t_jcolumn *col, t_symbol *label);
ZOV_API t_symbol *jcolumn_getlabel(t_jcolumn *col);
ZOV_API long jcolumn_setsortable(t_jcolumn *col, long way);
ZOV_API long jcolumn_getsortable(t_jcolumn *col);
ZOV_API long jcolumn_setdraggable(t_jcolumn *col, long way);
ZOV_API long jcolumn_getdraggable(t_jcolumn *col);
ZOV_API long jcolumn_sethideable(t_jcolumn *col, long way);
ZOV_API long jcolumn_gethideable(t_jcolumn *col);
/* The answer allows a temporary change without a separate read: keep the result of setting 0, and
   pass it back later. A column that was already hidden then stays hidden. */
ZOV_API long jcolumn_setvisible(t_jcolumn *col, long way);
ZOV_API long jcolumn_getvisible(t_jcolumn *col);
/* Answers nothing, in contrast to the flag setters above, so read jcolumn_getautosize first if the
   old state is needed. */
ZOV_API void jcolumn_setautosize(t_jcolumn *col, long way);
ZOV_API long jcolumn_getautosize(t_jcolumn *col);
ZOV_API void jcolumn_setnumeric(t_jcolumn *col, long way);
ZOV_API long jcolumn_getnumeric(t_jcolumn *col);
ZOV_API void jcolumn_setinitiallysorted(t_jcolumn *col, long way);
ZOV_API long jcolumn_getinitiallysorted(t_jcolumn *col);
ZOV_API long jcolumn_getsortdirection(t_jcolumn *col);
ZOV_API void jcolumn_setcasesensitive(t_jcolumn *col, long way);
ZOV_API void jcolumn_setcustomsort(t_jcolumn *col, t_symbol *msg);
/* The flag is a char where the neighbouring setters take a long, so pass 0 or 1; 256 would be cut
   to 0. */
ZOV_API void jcolumn_setoverridesort(t_jcolumn *col, char way);
ZOV_API void jcolumn_setcustompaint(t_jcolumn *col, t_symbol *msg);
ZOV_API t_symbol *jcolumn_getcustompaint(t_jcolumn *col);
ZOV_API void jcolumn_setreference(t_jcolumn *col, void *ref);
ZOV_API void *jcolumn_getreference(t_jcolumn *col);
ZOV_API void jcolumn_setshowinfobutton(t_jcolumn *col, long way);
ZOV_API long jcolumn_getshowinfobutton(t_jcolumn *col);
ZOV_API void jcolumn_setjustification(t_jcolumn *col, long just);
ZOV_API long jcolumn_getjustification(t_jcolumn *col);
ZOV_API void jcolumn_setindentspacing(t_jcolumn *col, double spacing);
/* The client's reply to this message is one of the JCOLUMN_COMPONENT values, possibly with the
   disabled flag added. Since it is asked for a row, cells of the same column can have different
   editors. */
ZOV_API void jcolumn_setrowcomponentmsg(t_jcolumn *col, t_symbol *msg);
ZOV_API t_symbol *jcolumn_getrowcomponentmsg(t_jcolumn *col);
ZOV_API void jcolumn_setcellcluemsg(t_jcolumn *col, t_symbol *msg);
ZOV_API void jcolumn_setcelltextcolormsg(t_jcolumn *col, t_symbol *msg);
ZOV_API void jcolumn_setcelltextstylemsg(t_jcolumn *col, t_symbol *msg);
ZOV_API void jcolumn_setcellentermsg(t_jcolumn *col, t_symbol *msg);
ZOV_API void jcolumn_setcellexitmsg(t_jcolumn *col, t_symbol *msg);
ZOV_API void jcolumn_setcellmovedmsg(t_jcolumn *col, t_symbol *msg);
ZOV_API void jcolumn_setcellclickmsg(t_jcolumn *col, t_symbol *msg);
ZOV_API t_symbol *jcolumn_getcellclickmsg(t_jcolumn *col);
/* The arguments are not in order of use: the value message comes first, then the begin and end
   messages that bracket a run of changes. */
ZOV_API void jcolumn_setvaluemsg(t_jcolumn *col, t_symbol *msg, t_symbol *beginmsg, t_symbol *endmsg);
ZOV_API void jcolumn_setcheckbox(t_jcolumn *col, t_symbol *msg);
ZOV_API long jcolumn_getcomponent(t_jcolumn *col);
ZOV_API t_symbol *jcolumn_getcustommenu_setmsg(t_jcolumn *col);
ZOV_API long jcolumn_getid(t_jcolumn *col);
ZOV_API t_symbol *jcolumn_getname(t_jcolumn *col);
ZOV_API t_symbol *jcolumn_getinsertbefore(t_jcolumn *col);

/* The client protocol: each asks the client the message it is named after. */
ZOV_API long jdataview_getcelltext(t_jdataview *x, t_symbol *colname, t_rowref rr, char *text, long maxlen);
ZOV_API long jdataview_getcelltextlength(t_jdataview *x, t_symbol *colname, t_rowref rr, long *length);
/* Here argv is the caller's own atom storage, whereas jdataview_getcellunitsyms takes the address
   of a pointer and sets it to an array. Passing one form for the other is a type error. */
ZOV_API long jdataview_getcellvalue(t_jdataview *x, t_symbol *colname, t_rowref rr, long *argc, t_atom *argv);
ZOV_API long jdataview_getcelldefaultvalue(t_jdataview *x, t_symbol *colname, t_rowref rr, long *argc,
                                           t_atom *argv);
ZOV_API long jdataview_getcellunitsyms(t_jdataview *x, t_symbol *colname, t_rowref rr, long *argc,
                                       t_atom **argv);
ZOV_API long jdataview_getcellmenu(t_jdataview *x, t_symbol *colname, t_rowref rr, long *argc, t_atom *argv,
                                   char **enabled, long *currentitemindex);
ZOV_API long jdataview_getcelltooltip(t_jdataview *x, t_symbol *colname, t_rowref rr, t_rect *cellrect,
                                      char *text, long maxlen);
ZOV_API long jdataview_getbackgroundtooltip(t_jdataview *x, char *text, long maxlen);
ZOV_API void jdataview_getcellicon(t_jdataview *x, t_symbol *colname, t_rowref rr, t_jsurface **surf);
/* Count, types and alloc are all results. Types is pointed to an array whose length is in count,
   so read count before walking it. */
ZOV_API long jdataview_getcellfiletypes(t_jdataview *x, t_symbol *colname, t_rowref rr, long *count,
                                        unsigned int **types, char *alloc);
ZOV_API void *jdataview_getcellfilterval(t_jdataview *x, t_symbol *colname, t_rowref rr);
ZOV_API long jdataview_getcelldescription(t_jdataview *x, t_symbol *colname, t_rowref rr, char *text);
ZOV_API long jdataview_getcelleditable(t_jdataview *x, t_symbol *colname, t_rowref rr);
ZOV_API long jdataview_colorbycell(t_jdataview *x);
/* The caller passes odd because a row reference says nothing about the row's position, so the
   alternation of row colours cannot be worked out from rr. */
ZOV_API void jdataview_getcellcolor(t_jdataview *x, t_symbol *colname, t_rowref rr, long odd, t_jrgba *c);
ZOV_API void jdataview_getrowcolor(t_jdataview *x, t_rowref rr, long odd, t_jrgba *c);
ZOV_API double jdataview_getcellindent(t_jdataview *x, t_symbol *colname, t_rowref rr);
ZOV_API void jdataview_getcelltextcolor(t_jdataview *x, t_symbol *colname, t_rowref rr, t_jrgba *c);
/* Style and alignment come back from one call through two pointers. */
ZOV_API void jdataview_getcelltextstyle(t_jdataview *x, t_symbol *colname, t_rowref rr, long *style,
                                        long *align);
/* Three results for one cell: the editor kind as the answer, and the options and label through
   pointers. Mask off JCOLUMN_COMPONENT_FLAG_DISABLED before comparing the kind. */
ZOV_API long jdataview_getcellcomponent(t_jdataview *x, t_symbol *colname, t_rowref rr, long *options,
                                        t_symbol **label);
ZOV_API void jdataview_setcellvalue(t_jdataview *x, t_symbol *colname, t_rowref rr, long argc, t_atom *argv);
/* Opens a run of value changes on one cell, such as a slider drag, that jdataview_endcellchange
   closes. The calls to jdataview_setcellvalue go in between, with the same column name and row. */
ZOV_API void jdataview_begincellchange(t_jdataview *x, t_symbol *colname, t_rowref rr);
ZOV_API void jdataview_endcellchange(t_jdataview *x, t_symbol *colname, t_rowref rr);
/* An exception to the rule of this group: the message is an argument, because each column can have
   its own, kept with jcolumn_setcustompaint. */
ZOV_API void jdataview_clientpaintcell(t_jdataview *x, t_symbol *msg, t_object *pv, t_symbol *colname,
                                       t_rowref rr, int width, int height, long rowIndex, long selected);
/* First half of a menu exchange: it fetches the items and a parallel array of enable flags, and
   the number of the chosen item goes back through jdataview_cellcolumnmenuresult with the same
   column name and row. */
ZOV_API void jdataview_getcolumnmenuforcell(t_jdataview *x, t_symbol *colname, t_rowref rr, long *argc,
                                            t_atom **argv, char **enabled);
ZOV_API void jdataview_cellcolumnmenuresult(t_jdataview *x, t_symbol *colname, t_rowref rr, long result);
ZOV_API void jdataview_cellenter(t_jdataview *x, t_symbol *colname, t_rowref rr, int px, int py);
ZOV_API void jdataview_cellexit(t_jdataview *x, t_symbol *colname, t_rowref rr, int px, int py);
ZOV_API void jdataview_cellmove(t_jdataview *x, t_symbol *colname, t_rowref rr, int px, int py);
/* The cell rectangle stands before the two coordinates, unlike the enter, exit and move functions,
   which have no rectangle. */
ZOV_API void jdataview_cellclick(t_jdataview *x, t_symbol *colname, t_rowref rr, t_rect *cellrect, int px,
                                 int py);
ZOV_API void jdataview_getcellclue(t_jdataview *x, t_symbol *colname, t_rowref rr, char **text);
/* Takes the column pointer and no row, because a header belongs to a column and not to a cell.
   Headline and text come back separately. */
ZOV_API void jdataview_getcolumnheaderclue(t_jdataview *x, t_jcolumn *col, char **headline, char **text);

/* Sorting, type-ahead, copying and column widths. */
ZOV_API long jdataview_sort(t_jdataview *x, t_symbol *colname, long fwd);
ZOV_API void jdataview_sortcolumn(t_jdataview *x, t_symbol *colname, long fwd);
/* Needs no column or direction, so it relies on the sort already in force; call it after rows or
   values change to bring the order up to date. */
ZOV_API void jdataview_resort(t_jdataview *x);
ZOV_API t_jcolumn *jdataview_getsortcolumn(t_jdataview *x);
/* Takes no grid because one record serves all of them, and a later sort can overwrite it. Read it
   while the sort is running and copy out what is needed afterwards; its grid field tells which
   grid is being sorted. */
ZOV_API t_jdv_sortrecord *jdataview_getsortrecord(void);
ZOV_API void jdataview_gettextinrows(t_jdataview *x, t_rowref *rows, char *separator, char **text);
/* Writes a dictionary pointer through its argument, while jdataview_restorecolumnwidths takes the
   dictionary itself, so the saved pointer is passed on without the address operator. */
ZOV_API void jdataview_savecolumnwidths(t_jdataview *x, t_dictionary **d);
ZOV_API void jdataview_restorecolumnwidths(t_jdataview *x, t_dictionary *d);
ZOV_API void jdataview_handlereturnkey(t_jdataview *x, t_rowref rr);
ZOV_API long jdataview_keynavigate(t_jdataview *x, char *buffer);

ZOV_EXTERN_C_END

#endif
