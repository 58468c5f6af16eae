// What the patcher view's files share: the class, the view's parts and the
// operations one file's messages run on behalf of another's.
#pragma once

#include "patcher/boxes/jbox_internal.h"
#include "ui/patcherview/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/class.h"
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
// The class name of the holder, or null.
t_symbol *holder_class(view *x);
// The view its holder names ("assoc"), else itself.
view *root_view(view *x);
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
void patcherview_setlocked(view *x, long locked);
void patcherview_setpresentation(view *x, long presentation);
t_rect patcherview_getrect(view *x);
void patcherview_setrect(view *x, const t_rect &r);
t_rect patcherview_getwindowrect(view *x);
void patcherview_setwindowrect(view *x, const t_rect &r);
t_rect patcherview_getviewspan(view *x);
void patcherview_setvisiblecanvasrect(view *x, const t_rect &r);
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
void patcherview_addboxlayers(t_class *c);

}
