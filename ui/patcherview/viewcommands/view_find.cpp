// The find bar's messages to a patcher view: searching later on the main
// thread, stepping through the matches, opening the matches of a
// subpatcher, closing the bar, and the texts, captions and flags it shows.
#include "ui/patcherview/viewcommands/view_commands.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_describe.h"
#include "zov/atom.h"
#include "app/prefs/simple_prefs.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/jpopupmenu.h"
#include "zov/object.h"
#include "zov/qelem.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace patcherview_detail {

namespace {

// Answers the find bar out of find state kept in the view: the matches, their count and current
// index, and the subpatchers that have matches. A changed text only sets a qelem, so several
// changes before it fires lead to one later run. Stepping and selecting then work on the stored
// matches. Choosing a subpatcher opens its view and sends that view executefind, so the search
// starts anew there. Texts and flags pass straight to the frame and are dropped when the view has
// none; patcherview_addfindmessages binds it all to message names.
void updatefind(view *x)
{
    if (x->findqelem)
        qelem_set(static_cast<t_qelem *>(x->findqelem));
}

void executefind(view *x, const char *text)
{
    // A locked view ignores the request, which is why open_matches_in unlocks its view before
    // sending this message.
    if (x->locked)
        return;
    patcherview_find(x);
    if (PatcherFrameComponent *f = any_frame(x))
        f->setFindText(juce::String::fromUTF8(text ? text : ""));
    // Queued last, after the text is in the bar; a null text has been entered as an empty one.
    updatefind(x);
}

// The chosen matches become the selection, scrolled to, with the focus in
// the view.
void show_matches(view *x, long count, t_atom *matches)
{
    object_attr_setvalueof(&x->ob, S("selectedboxes"), count, matches);
    // Scrolls to whatever is selected, so the selection has to be set first.
    object_method(&x->ob, S("scrollselectedobjectsintoview"), reinterpret_cast<void *>(1));
    if (PatcherComponent *c = component(x)) {
        juce::Component *content = c->getContentComponent();
        // Without a content component the patcher component takes the focus itself. With one, the
        // focus is only asked for while it is on screen, as JUCE expects of a component that grabs
        // the keyboard.
        if (!content)
            c->grabKeyboardFocus();
        else if (content->isShowing())
            content->grabKeyboardFocus();
    }
}

// Moves the current index by one and selects that single match, wrapping at both ends. With three
// matches, a step forward from index 2 gives 0 and a step back from 0 gives 2.
void step(view *x, long direction)
{
    const long n = x->findmatchcount;
    if (n <= 0 || !x->findmatches) {
        // With nothing to step through, a forward step resets the index to 0 and a backward step
        // leaves it alone.
        x->findindex = direction > 0 ? 0 : x->findindex;
        return;
    }
    if (direction > 0)
        x->findindex = x->findindex + 1 >= n ? 0 : x->findindex + 1;
    else
        x->findindex = x->findindex <= 0 ? n - 1 : x->findindex - 1;
    // Passes a pointer to the current atom inside the stored list with a count of 1; nothing is
    // copied here.
    show_matches(x, 1, x->findmatches + x->findindex);
}

void findnextclicked(view *x)
{
    step(x, 1);
}

void findprevclicked(view *x)
{
    step(x, -1);
}

// Selects the whole stored list in one call; findindex stays where it was, so later stepping
// continues from there.
void findselectallclicked(view *x)
{
    if (x->findmatchcount > 0 && x->findmatches)
        show_matches(x, x->findmatchcount, x->findmatches);
}

void findreturnkeypressed(view *x)
{
    // Only queues the work, so the loop below goes over the matches stored at the time of the key
    // press. It reads count and list again on each pass and stops if they are cleared meanwhile.
    updatefind(x);
    for (long i = 0; i < x->findmatchcount && x->findmatches; ++i)
        patcherview_showboxes(x, 1, x->findmatches + i, nullptr, false, true, true, false);
}

void findresults1clicked(view *, double, double)
{
}

// The subpatcher of a find result, by the id it was reported with.
t_object *subpatcher_by_id(view *x, t_symbol *id)
{
    // The view's patcher is only tested for being there; the lookup goes by id alone. Callers have
    // to take null as an answer, for a missing id as well.
    return id && x->patcher ? jpatcher_frompatcherid(id) : nullptr;
}

void open_matches_in(view *x, t_object *subpatcher)
{
    t_object *shown = nullptr;
    // Sent before the view is looked up, so that a subpatcher whose window is closed gets the
    // chance to have one.
    object_method(subpatcher, S("vis"));
    shown = jpatcher_get_firstview(subpatcher);
    if (!shown || !is_view(shown))
        return;
    char *text = nullptr;
    patcherview_getfindtext(x, &text);
    // The text belongs to this function once fetched and is freed at the end, also when it is
    // empty and no search is started.
    if (text && *text) {
        auto *v = reinterpret_cast<view *>(shown);
        patcherview_setlocked(v, 0);
        object_method(shown, S("executefind"), text);
    }
    sysmem_freeptr(text);
}

// Several subpatchers with matches are offered in a menu, one item each
// that still exists: its name and its count. The chosen one's id, else null.
t_jrgba theme_rgba(const char *name)
{
    // Opaque black stands if the lookup writes no colour.
    t_jrgba c{0, 0, 0, 1};
    jcolor_getcolor(gensym(name), &c, nullptr);
    return c;
}

// Item ids are positions in the listed vector plus one, leaving 0 for no choice. If the second of
// three subpatchers has gone, the first and third get ids 1 and 2, and choosing 2 returns
// listed[1], the third's id.
t_symbol *choose_subpatcher(view *x, double px, double py)
{
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu)
        return nullptr;
    jpopupmenu_setheadercolor(menu, t_jrgba{0.5, 0.5, 0.5, 1});
    t_symbol *fontname = preferences_getsystemfontname();
    if (t_jfont *font = jfont_create(fontname ? fontname->s_name : "Arial", JGRAPHICS_FONT_SLANT_NORMAL,
                                     JGRAPHICS_FONT_WEIGHT_BOLD, 11.5)) {
        jpopupmenu_setfont(menu, font);
        jfont_destroy(font);
    }
    // In the find bar's colours.
    const t_jrgba ink = theme_rgba("toolbar_searchbar_text");
    jpopupmenu_setcolors(menu, ink, theme_rgba("toolbar_searchbar_background"), ink,
                         theme_rgba("toolbar_searchbar_hilite"));
    std::vector<t_symbol *> listed;
    for (long i = 0; i < x->findsubpatchercount; ++i) {
        // The list holds two atoms for each subpatcher, id then match count: entry 1 has its id in
        // atom 2 and its count in atom 3.
        t_symbol *id = atom_getsym(x->findsubpatchermatches + 2 * i);
        t_object *sub = subpatcher_by_id(x, id);
        if (!sub)
            continue;
        const long long n = static_cast<long long>(atom_getlong(x->findsubpatchermatches + 2 * i + 1));
        char description[512];
        jpatcher_getdescription(sub, description, sizeof description);
        // Holds a full description of up to 511 characters plus the count and its wording without
        // cutting them off.
        char text[600];
        std::snprintf(text, sizeof text, "%s (%lld match%s)", description, n, n == 1 ? "" : "es");
        listed.push_back(id);
        jpopupmenu_additem(menu, static_cast<int>(listed.size()), text, nullptr, 0, 0, nullptr);
    }
    // No popup is opened when none of the subpatchers is left.
    const int chosen = listed.empty() ? 0 : jpopupmenu_popup(menu, t_pt{px, py}, 0);
    jpopupmenu_destroy(menu);
    return chosen > 0 && static_cast<size_t>(chosen) <= listed.size() ? listed[static_cast<size_t>(chosen) - 1]
                                                                       : nullptr;
}

void findresults2clicked(view *x, double px, double py)
{
    if (x->findsubpatchercount < 1 || !x->findsubpatchermatches)
        return;
    // A single subpatcher is taken at once, its id being the first atom; the menu only appears for
    // two or more.
    t_symbol *id = x->findsubpatchercount == 1 ? atom_getsym(x->findsubpatchermatches)
                                               : choose_subpatcher(x, px, py);
    // Looked up after the menu: the subpatcher may have gone while it was open.
    if (t_object *sub = subpatcher_by_id(x, id))
        open_matches_in(x, sub);
}

// Closing in an unlocked view clears only the unlocked flag, so find_active can still report the
// bar for the locked state. Closing in a locked view clears both.
void finddoneclicked(view *x)
{
    x->findshownunlocked = 0;
    if (x->locked)
        x->findshownlocked = 0;
    if (PatcherFrameComponent *f = any_frame(x)) {
        f->setFindMaster(nullptr);
        f->setFindVisible(false);
        // Runs after the bar is hidden, so the frame is arranged without it.
        f->layout(0);
    }
}

long find_enableselectall(view *)
{
    return 1;
}

long find_active(view *x)
{
    return x->locked ? x->findshownlocked : x->findshownunlocked;
}

// Leaves the caller's pointer untouched when the view has no frame, so the caller must set it
// beforehand.
void getfindtext(view *x, char **out)
{
    if (out && any_frame(x))
        patcherview_getfindtext(x, out);
}

// The setter is a template argument, so each use becomes a plain function with the same signature
// that fits into the message table.
template <void (PatcherFrameComponent::*Set)(const juce::String &)>
void set_text(view *x, const char *text)
{
    if (PatcherFrameComponent *f = any_frame(x))
        (f->*Set)(juce::String::fromUTF8(text ? text : ""));
}

// Gives the flags both ways, as the result and through the optional pointer; a view without a
// frame reports 0.
long getfindflags(view *x, unsigned long *out)
{
    PatcherFrameComponent *f = any_frame(x);
    const unsigned long flags = f ? f->getFindFlags() : 0;
    if (out)
        *out = flags;
    return static_cast<long>(flags);
}

void setfindflags(view *x, long flags)
{
    if (PatcherFrameComponent *f = any_frame(x))
        f->setFindFlags(static_cast<unsigned long>(flags));
}

void setfindenablement(view *x, long enabled)
{
    if (PatcherFrameComponent *f = any_frame(x))
        f->setFindEnablement(enabled != 0);
}

}

void patcherview_addfindmessages(t_class *c)
{
    struct {
        const char *name;
        method fn;
    } messages[] = {
        {"updatefind", fn_cast<method>(updatefind)},
        {"findtextchanged", fn_cast<method>(updatefind)},
        {"executefind", fn_cast<method>(executefind)},
        {"findnextclicked", fn_cast<method>(findnextclicked)},
        {"findprevclicked", fn_cast<method>(findprevclicked)},
        {"findselectallclicked", fn_cast<method>(findselectallclicked)},
        {"findreturnkeypressed", fn_cast<method>(findreturnkeypressed)},
        {"findresults1clicked", fn_cast<method>(findresults1clicked)},
        {"findresults2clicked", fn_cast<method>(findresults2clicked)},
        {"finddoneclicked", fn_cast<method>(finddoneclicked)},
        {"find_enableselectall", fn_cast<method>(find_enableselectall)},
        {"find_active", fn_cast<method>(find_active)},
        {"getfindtext", fn_cast<method>(getfindtext)},
        {"setfindtext", fn_cast<method>(set_text<&PatcherFrameComponent::setFindText>)},
        {"setfindresult1text", fn_cast<method>(set_text<&PatcherFrameComponent::setFindResult1Text>)},
        {"setfindresult2text", fn_cast<method>(set_text<&PatcherFrameComponent::setFindResult2Text>)},
        {"getfindflags", fn_cast<method>(getfindflags)},
        {"setfindflags", fn_cast<method>(setfindflags)},
        {"setfindenablement", fn_cast<method>(setfindenablement)},
    };
    for (const auto &m : messages)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
}

}
