// What the patcher view's files share: the class, the view's parts and the
// operations one file's messages run on behalf of another's.
#pragma once

#include "patcher/boxes/jbox_internal.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/symbol.h"

#include <vector>

namespace patcherview_detail {

using view = t_patcherview;

// Attributes that cannot be set from outside.
constexpr long k_readonly = 514;

inline t_symbol *S(const char *s)
{
    return gensym(s);
}

t_class *view_class();
bool is_view(t_object *o);

// The parts, null once they went.
inline PatcherComponent *component(view *x)
{
    return x ? x->patchercomponent : nullptr;
}
inline PatcherFrameComponent *frame(view *x)
{
    return x ? x->patcherframe : nullptr;
}
// The outermost patcher component among the ancestors of the view's.
PatcherComponent *outermost_component(view *x);
// The class name of the holder, or null.
t_symbol *holder_class(view *x);
// The view its holder names ("assoc"), else itself.
view *root_view(view *x);
// The window: the holder's "getwind" answer, else the view itself.
t_object *view_window(view *x);
// The frame of the view, else of its root view.
PatcherFrameComponent *any_frame(view *x);
// What the window shows: the owner's "getcomponent", else the frame, else the patcher component.
juce::Component *shown_component(view *x);
// The editing and runtime targets.
bool editor_target();

// Answers for attribute getters, beside the box model's (jbox_answer_long ...).
t_zov_err give_float(long *ac, t_atom **av, double v);
t_zov_err give_objects(long *ac, t_atom **av, const std::vector<t_object *> &objects);

/* The view's own operations. */

// Every box as new, back to front.
void patcherview_init(view *x);
// Marks the view shown and tells its holder, boxes and clients.
void patcherview_dovisible(view *x, long front);
// Hides the view.
void patcherview_invis(view *x);
// The global console, or null before it exists.
t_object *console_object();
void patcherview_setlocked(view *x, long locked);
void patcherview_setpresentation(view *x, long presentation);
t_rect patcherview_getrect(view *x);
void patcherview_setrect(view *x, const t_rect &r);
t_rect patcherview_getwindowrect(view *x);
void patcherview_setwindowrect(view *x, const t_rect &r);
t_rect patcherview_getviewspan(view *x);
void patcherview_setvisiblecanvasrect(view *x, const t_rect &r);
// Keeps the ratio the symbol names ("aspect_16:9", "aspect_square", "aspect_none") on the window.
void patcherview_aspect(view *x, t_symbol *s);
// The zoom steps in percent.
void patcherview_get_zoomtable(view *x, long *count, const long **table);
// Restores the zoom and the scroll position on leaving a rendering at another zoom.
struct ScopedZoomFactor {
    explicit ScopedZoomFactor(view *x);
    ~ScopedZoomFactor();
    ScopedZoomFactor(const ScopedZoomFactor &) = delete;
    ScopedZoomFactor &operator=(const ScopedZoomFactor &) = delete;
    view *x;
    juce::Point<int> position;
    double zoom;
};
void patcherview_hideslideouts(view *x, long shrink);

/* Find. */
void patcherview_find(view *x);
void patcherview_findqfn(view *x);
// The find bar's text, for the caller to free.
void patcherview_getfindtext(view *x, char **text);

/* Insertion at a canvas point. */
void patcherview_insertobjectat(view *x, long ac, t_atom *av, t_pt pt);
void patcherview_insertmessageat(view *x, long ac, t_atom *av, t_pt pt);
t_object *patcherview_inserttextobj_autocomplete(view *x, long ac, t_atom *av, t_pt pt, long autocomplete);
void patcherview_insertobj_withdictionary(view *x, long ac, t_atom *av, t_pt pt, t_dictionary *extra);
void patcherview_doinsert(view *x, t_dictionary *box);
// The placement flags of a box placed now; remembers the mouse position.
long patcherview_insertflags(view *x);

/* Commands and enablers. */
long patcherview_commandflags(t_symbol *cmd);
void patcherview_setcommandflags(t_symbol *cmd, long flags);
void patcherview_addcommand_dynamic(method handler, method enabler, t_symbol *name);
// How often the selection summary was made (once per event at most).
long patcherview_selinfo_fills();
long patcherview_focusedbox_menu_enable(view *x, t_symbol *cmd, long *handled);
// Whether the window shows the browser of the command, in its bar or as a
// popup; the browser commands' tick and "browsercmdvisible".
long patcherview_browsercmdvisible(view *x, t_symbol *cmd);
long patcherview_browser_enable(view *x, t_symbol *cmd);
long patcherview_browser_unlocked_enable(view *x, t_symbol *cmd);
long patcherview_referenceitem_enable(view *x, t_symbol *cmd, t_symbol *label);
long patcherview_sidebartab_enable(view *x, t_symbol *cmd, t_symbol *tab, long needsselection, long *opentab,
                                   long setcheck, long needseditable);
long patcherview_extensionsidebar_enable(view *x, t_symbol *cmd);
void patcherview_extensionsidebar(view *x, t_symbol *cmd);
void patcherview_closepatcherdrawer(view *x, t_symbol *name);
void patcherview_transportbar(view *x);
long patcherview_transportbar_enable(view *x, t_symbol *cmd);
// With exactly one box selected, enables its parameter and maps it by kind ("midi", "key").
void patcherview_enablemapping(view *x, t_symbol *kind);
void patcherview_enablemapping_impl(view *x, t_symbol *kind, t_object *box, long enable);
void patcherview_addmappingmessages(t_class *c);
void patcherview_browser(view *x, t_symbol *cmd);

/* Queries. */
t_object *patcherview_getpatcherowner(view *x);
t_object *patcherview_getmixerpatcherowner(view *x);
void patcherview_drawprogress(view *x, t_symbol *name, juce::Graphics &g, double w, double h, double percent,
                              t_symbol *colour);
long patcherview_setsearchbartext(view *x, const char *text);
// Sets the queue element that refreshes the toolbars and menus.
void patcherview_commandupdate(view *x);
// What the queue element runs.
void patcherview_docommandupdate(view *x);
// The title rule.
t_symbol *patcherview_title(view *x);
// The boxes of the patcher told the message with the view.
void patcherview_tellboxes(view *x, const char *message);

// Registration of each file's messages and attributes.
void patcherview_addattributes(t_class *c);
void patcherview_addnotifications(t_class *c);
void patcherview_addwindowprotocol(t_class *c);
void patcherview_addservices(t_class *c);
// Gives the editor the views' selection, cursor and cord priority.
void patcherview_addselectionservices();
void patcherview_addboxlayers(t_class *c);
void patcherview_addimages(t_class *c);
void patcherview_addoverlays(t_class *c);
void patcherview_addmouselisteners(t_class *c);
void patcherview_addeditingservices(t_class *c);
void patcherview_addfiles(t_class *c);
// The frame's unpinned toolbars into the patcher's "toolbars_unpinned_last_save".
void patcherview_storeunpinnedtoolbars(view *x);
// Ends the typing in a box of the view: its text becomes the box's.
void patcherview_endtyping(view *x);

/* Images, overlays and mouse listeners. */

// The canvas rectangle (null or empty: the selection with selectedonly, else
// all) drawn at the zoom; the zoom and then the scroll position come back.
t_jsurface *patcherview_dogetimage_ex(view *x, t_rect *r, long selectedonly, long nofade, double zoom);
// The view at zoom 1 as a one-page PDF file in the folder.
void patcherview_renderpdf(view *x, t_rect *r, const char *name, short path);
// The surface of an export at the resolution (not above 0: "export_dpi"):
// without a rectangle the span of the boxes given, else of the selection,
// grown by 10; zoom max(1, dpi / 72). Null when nothing could be drawn.
t_jsurface *patcherview_getexportimagesurface_ex(view *x, long dpi, long boxcount, t_atom *boxes, long selectedonly,
                                                 long nofade, t_rect *r);
// Writes the view as a PNG at the resolution or a one-page PDF, asking for
// the file without a name; the type chosen is kept in "exportimagefiletype".
void patcherview_doexportimage(view *x, t_symbol *file, long dpi, t_rect *r);
// Tinges the span of the boxes (the tinge when kept), else scrolls to it.
TingeComponent *patcherview_showboxes(view *x, long count, t_atom *atoms, t_atom *colours, bool scroll, bool animate,
                                      bool tinge, bool keep);
// Deletes the listeners as the view goes.
void patcherview_freemouselisteners(view *x);

}
