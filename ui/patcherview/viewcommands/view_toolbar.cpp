// What a patcher view tells its frame's toolbars: where a command's item
// lies, which commands show, the badges and progress bars over icons and
// the captions under them.
#include "ui/patcherview/viewcommands/view_commands.h"

#include "app/interface/jtoolbar.h"
#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/patcher_hierarchy.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/db.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <cmath>
#include <cstdio>

// The file database is the application's.
#pragma weak zovdb_getprogress

namespace patcherview_detail {

namespace {

// The item's screen bounds and, on a patcher toolbar, that toolbar's kind.
void item_screen_bounds(view *x, t_symbol *cmd, t_rect *out, long *kind)
{
    // The rectangle is zeroed before the lookup, so callers read zero width and height as "no such
    // item". kind is left as it was in that case, so a caller that reads it sets it beforehand.
    if (!out)
        return;
    *out = {0, 0, 0, 0};
    PatcherFrameComponent *f = any_frame(x);
    juce::Component *item = f && cmd ? f->getToolbarItemForCommand(cmd) : nullptr;
    if (!item)
        return;
    const juce::Rectangle<int> r = item->getScreenBounds();
    *out = {static_cast<double>(r.getX()), static_cast<double>(r.getY()), static_cast<double>(r.getWidth()),
            static_cast<double>(r.getHeight())};
    // The search goes up through the item's parents. An item that is not inside a patcher toolbar
    // still gives its bounds but leaves kind unwritten.
    if (kind)
        if (auto *bar = item->findParentComponentOfClass<PatcherToolbarComponent>())
            *kind = static_cast<long>(bar->getPosition());
}

void screenbounds_and_bar(view *x, t_symbol *cmd, t_rect *out, long *kind)
{
    item_screen_bounds(x, cmd, out, kind);
}

void screenbounds(view *x, t_symbol *cmd, t_rect *out)
{
    item_screen_bounds(x, cmd, out, nullptr);
}

// Takes the screen rectangle and maps its two opposite corners through the view's own
// "screentocanvas". Width and height come from the difference of the mapped corners, so the canvas
// zoom is applied to the size as well as to the position.
void canvasbounds_and_bar(view *x, t_symbol *cmd, t_rect *out, long *kind)
{
    item_screen_bounds(x, cmd, out, kind);
    // An empty result is returned as it is; mapping it would turn "not found" into a real canvas
    // position.
    if (!out || (out->width == 0 && out->height == 0))
        return;
    double left = 0, top = 0, right = 0, bottom = 0;
    const auto corner = [x](double sx, double sy, double *cx, double *cy) {
        // The message takes whole screen pixels, hence the rounding. If the view has no such
        // method, the corners keep their zeros and the result is an empty rectangle.
        if (method m = zgetfn(&x->ob, S("screentocanvas")))
            fn_cast<void (*)(view *, long, long, double *, double *)>(m)(x, std::lround(sx), std::lround(sy), cx, cy);
    };
    corner(out->x, out->y, &left, &top);
    corner(out->x + out->width, out->y + out->height, &right, &bottom);
    *out = {left, top, right - left, bottom - top};
}

void canvasbounds(view *x, t_symbol *cmd, t_rect *out)
{
    canvasbounds_and_bar(x, cmd, out, nullptr);
}

void refreshtoolbars(view *x)
{
    // Nothing is laid out again while the view's toolbars are switched off.
    if (x->toolbarvisible)
        if (PatcherFrameComponent *f = frame(x))
            f->toolbarChanged();
}

// Calls fn for each side on which the view's own frame has a toolbar. Sides without one are
// skipped, and a view without a frame makes no call.
template <typename Fn>
void each_own_toolbar(view *x, Fn &&fn)
{
    PatcherFrameComponent *f = frame(x);
    if (!f)
        return;
    for (auto p : {PatcherToolbarComponent::bottom, PatcherToolbarComponent::top, PatcherToolbarComponent::left,
                   PatcherToolbarComponent::right})
        if (PatcherToolbarComponent *bar = f->getToolbar(p))
            fn(*bar);
}

void invalidatetoolbar(view *x)
{
    each_own_toolbar(x, [](PatcherToolbarComponent &bar) { bar.updateItemStates(); });
}

// Laying the items out asks each again whether its command shows.
void updatevisibletoolbarcommands(view *x)
{
    each_own_toolbar(x, [](PatcherToolbarComponent &bar) { bar.resized(); });
}

void toolbarclick(view *, t_object *)
{
}

bool in_group(const char *group, t_symbol *cmd)
{
    return jcommandgroup_contains(gensym(group), cmd) != 0;
}

// Decides in stages: an owner with its own method answers alone, then the hiding groups apply,
// then exceptions lift the hiding, and last, if withmods is nonzero, the default exclusions and
// the patcher's own lists are applied.
long toolbarcommandvisible(view *x, t_symbol *cmd, long withmods)
{
    // The owner's answer comes back as a pointer-sized value, so it is cast through an integer of
    // that size before it is narrowed to long.
    if (x->owner)
        if (method m = zgetfn(x->owner, S("toolbarcommandvisible")))
            return static_cast<long>(reinterpret_cast<t_atom_long>(
                fn_cast<void *(*)(t_object *, t_symbol *, long)>(m)(x->owner, cmd, withmods)));
    t_object *p = x->patcher;
    if (!p || !cmd)
        return 0;
    auto *jp = reinterpret_cast<t_jpatcher *>(p);
    const bool readonly = jp->p_abstraction && !jp->p_editedabstraction;
    const bool tarn = jpatcher_is_tarn_patcher(p) != 0;
    const bool pexo = jpatcher_is_pexo_patcher(p) != 0;
    // Membership in one group that applies is enough to hide. The last three groups count only for
    // a patcher of their kind.
    bool hidden = in_group("patchereditor_hidden", cmd) || (readonly && in_group("readonlypatcher_hidden", cmd)) ||
                  (tarn && in_group("tarneditor_hidden", cmd)) || (pexo && in_group("pexopatcher_hidden", cmd));
    // This lifts the hiding whichever group caused it: in a read-only tarn patcher, a command in
    // both "tarneditor_hidden" and "readonlypatcher" is shown.
    if (hidden && readonly && in_group("readonlypatcher", cmd))
        hidden = false;
    if (hidden && jp->p_project && in_group("projecteditor", cmd))
        hidden = false;
    if (hidden) {
        // The target flag is tried first, so a tarn patcher's namespace group is looked up only if
        // the flag or the "dovaeditor" group did not match.
        if ((zov_target_flags_get() & ZOV_TARGET_ZFD) && in_group("dovaeditor", cmd)) {
            hidden = false;
        } else if (tarn) {
            t_symbol *ns = object_attr_getsym(p, S("classnamespace"));
            char group[256];
            // The group depends on the patcher's class namespace: "abc" gives "tarneditor_abc",
            // and no namespace gives "tarneditor_". Here the group decides by itself, since the
            // hiding was already established.
            std::snprintf(group, sizeof group, "tarneditor_%s", ns ? ns->s_name : "");
            hidden = !in_group(group, cmd);
        }
        if (hidden && pexo && in_group("pexopatcher", cmd))
            hidden = false;
    }
    if (!withmods)
        return hidden ? 0 : 1;
    // Default exclusions apply to a plain patcher and count as rule hiding, so the patcher's
    // include list below can still bring such a command back.
    if (!tarn && !pexo && !hidden && in_group("default_excluded", cmd))
        hidden = true;
    // The patcher's own additions show what the rule hides, its exclusions
    // hide what it shows.
    const auto listed = [](linklist *l, t_symbol *s) { return l && linklist_objptr2index(l, s) >= 0; };
    // Each list is read in one direction only. A command in both lists therefore gets the opposite
    // of the rule: hidden becomes shown and shown becomes hidden. A null list counts as empty.
    if (hidden)
        return listed(jp->p_toolbarincludes, cmd) ? 1 : 0;
    return listed(jp->p_toolbarexcludes, cmd) ? 0 : 1;
}

// A badge: a circle near the icon's top right, outlined.
void badge(juce::Graphics &g, const char *colour, double w, double h)
{
    juce::Colour fill, outline;
    jcolor_getjucecolor(gensym(colour), fill);
    jcolor_getjucecolor(S("toolbar_background_active"), outline);
    // Both dimensions come from the width, which keeps the badge round on an icon that is not
    // square. A 30 by 30 icon gets a circle 9.9 across at (18, 3).
    const juce::Rectangle<float> r(static_cast<float>(0.6 * w), static_cast<float>(0.1 * h),
                                   static_cast<float>(0.33 * w), static_cast<float>(0.33 * w));
    g.setColour(fill);
    g.fillEllipse(r);
    g.setColour(outline);
    g.drawEllipse(r, 1.0f);
}

// A progress bar of percent p with its top left at (0.1 w, top).
void bar(juce::Graphics &g, double w, double top, double p)
{
    g.setColour(juce::Colour(0xff87ceeb).withAlpha(0.8f));
    g.fillRoundedRectangle(static_cast<float>(0.1 * w), static_cast<float>(top), static_cast<float>(0.8 * w), 4.0f,
                           2.0f);
    g.setColour(juce::Colour(0xff00ffff).withAlpha(0.9f));
    // The filled part lies over the track and shares its left end. With w 40 and p 50 the track
    // runs from 4 to 36 and the filled part is 16 wide.
    g.fillRoundedRectangle(static_cast<float>(0.1 * w), static_cast<float>(top), static_cast<float>(p / 100 * 0.8 * w),
                           4.0f, 2.0f);
}

// True when there is console news, the console's sidebar tab is available and that tab is not
// open. The tab query writes open, so it has to come before the test of open; it is skipped when
// there is no news.
bool console_tab_waiting(view *x)
{
    long open = 0;
    return x->consolenews &&
           patcherview_sidebartab_enable(x, S("openzovwindowsidebar"), gensym(str_tr("Zov")), 0, &open, 0, 0) &&
           !open;
}

// The file database's update in course, or -1 (also without the database).
long db_progress()
{
    // A weak function that nothing defines has a null address, so the name is tested before the
    // call.
    return zovdb_getprogress ? static_cast<long>(zovdb_getprogress()) : -1;
}

// The plug-in scan in course, or -1 (also without the application object).
long scan_progress()
{
    auto *app = static_cast<t_object *>(S("zov")->s_thing);
    // The method is looked up first, so an application object that does not answer gives -1
    // instead of a meaningless percentage.
    return app && zgetfn(app, S("vstscan_getprogress"))
               ? static_cast<long>(reinterpret_cast<t_atom_long>(object_method(app, S("vstscan_getprogress"))))
               : -1;
}

// Calls the owner through a pointer typed to return double, because a floating-point result would
// be lost in the pointer return of object_method. Without an owner or the method it gives -1,
// which the callers take as "draw nothing".
double owner_percent(view *x, const char *message)
{
    t_object *owner = x->owner;
    method m = owner ? zgetfn(owner, S(message)) : nullptr;
    return m ? fn_cast<double (*)(t_object *)>(m)(owner) : -1;
}

// Draws extra marks over the few commands named here; other commands, and disabled icons, are left
// as they are. Progress values below zero draw nothing.
void paintovericon(view *x, t_symbol *cmd, int enabled, int, juce::Graphics *g, int width, int height)
{
    if (!enabled || !g || !cmd)
        return;
    const double w = width, h = height;
    if (cmd == S("openzovwindowsidebar")) {
        // An error outranks a warning, and a warning outranks plain news, so one badge shows the
        // most serious state.
        if (console_tab_waiting(x))
            badge(*g, x->consoleerror ? "toolbar_badge" : x->consolewarning ? "zovwindow_warningtext"
                                                                             : "toolbar_enabled_off",
                  w, h);
    } else if (cmd == S("dbstatus")) {
        // The bar sits higher here than for a remote build: with an icon 40 high its top is 0.725
        // * 24 = 17.4, against 0.725 * 40 = 29 below.
        if (const long p = db_progress(); p >= 0)
            bar(*g, w, 0.725 * std::floor(0.6 * h), static_cast<double>(p));
    } else if (cmd == S("pexoremotebuild")) {
        if (const double p = owner_percent(x, "getremotetargetpercent"); p >= 0)
            bar(*g, w, 0.725 * h, p);
    } else if (cmd == S("pexostatus")) {
        if (const double p = owner_percent(x, "getstatuspercent"); p >= 0)
            patcherview_drawprogress(x, cmd, *g, w, h, p, nullptr);
    } else if (cmd == S("browser_plugin")) {
        // A scan all but done shows no bar.
        if (const long p = scan_progress(); p >= 0 && p <= 98)
            patcherview_drawprogress(x, cmd, *g, w, h, static_cast<double>(p), nullptr);
    }
}

// Gives a newly made string, or null for no caption. No pointer to the string is kept here, so
// releasing it falls to the caller.
void gettoolbarcaptioninfo(view *x, t_symbol *cmd, t_string **out)
{
    if (!out)
        return;
    *out = nullptr;
    char text[256];
    if (cmd == S("dbstatus")) {
        if (const long p = db_progress(); p >= 0) {
            // The format is translated, so each translation has to keep one %ld and write the sign
            // as %%. For 42 the untranslated text is "42% Complete".
            std::snprintf(text, sizeof text, str_tr("%ld%% Complete"), p);
            *out = string_new(text);
        }
    } else if (cmd == S("openzovwindowsidebar") && console_tab_waiting(x)) {
        *out = string_new(str_tr("New Messages"));
    }
}

void storeunpinned(view *x)
{
    patcherview_storeunpinnedtoolbars(x);
}

void writeinfo(view *x, long kind, long index, char *title, char *text)
{
    // Text is read as UTF-8, and null pointers become empty strings before they reach the info
    // bar.
    if (PatcherFrameComponent *f = frame(x); f && f->getInfoBar())
        f->getInfoBar()->activate(kind, index, juce::String::fromUTF8(title ? title : ""),
                                  juce::String::fromUTF8(text ? text : ""));
}

void clearinfo(view *x, long kind, long immediately, long)
{
    if (PatcherFrameComponent *f = frame(x); f && f->getInfoBar())
        f->getInfoBar()->clear(kind, immediately != 0);
}

// A click anywhere on the view's own frame but the bars whose side is
// nonzero tells the object "clickinscreen": a popup closes on it.
void addclickscreen(view *x, t_object *object, long top, long left, long bottom, long right)
{
    // BorderSize takes top, left, bottom, right, the same order as the message's arguments.
    if (PatcherFrameComponent *f = frame(x))
        f->addClickScreen(object, juce::BorderSize<int>(static_cast<int>(top), static_cast<int>(left),
                                                        static_cast<int>(bottom), static_cast<int>(right)));
}

void removeclickscreen(view *x)
{
    if (PatcherFrameComponent *f = frame(x))
        f->removeClickScreen();
}

}

void patcherview_addtoolbarmessages(t_class *c)
{
    // The casts drop the signatures and ATOM_PRIVATE messages get raw C arguments, so a sender
    // must pass exactly the parameters of the function listed here. Changing a signature means
    // changing its senders too, such as the popup holder, which sends
    // "gettoolbaritemscreenboundsandbar".
    struct {
        const char *name;
        method fn;
    } messages[] = {
        {"gettoolbaritemscreenboundsandbar", fn_cast<method>(screenbounds_and_bar)},
        {"gettoolbaritemscreenbounds", fn_cast<method>(screenbounds)},
        {"gettoolbaritemcanvasboundsandbar", fn_cast<method>(canvasbounds_and_bar)},
        {"gettoolbaritemcanvasbounds", fn_cast<method>(canvasbounds)},
        {"invalidatetoolbar", fn_cast<method>(invalidatetoolbar)},
        {"updatevisibletoolbarcommands", fn_cast<method>(updatevisibletoolbarcommands)},
        {"refreshtoolbars", fn_cast<method>(refreshtoolbars)},
        {"toolbarclick", fn_cast<method>(toolbarclick)},
        {"toolbarcommandvisible", fn_cast<method>(toolbarcommandvisible)},
        {"paintovericon", fn_cast<method>(paintovericon)},
        {"gettoolbarcaptioninfo", fn_cast<method>(gettoolbarcaptioninfo)},
        {"update_jpatcher_toolbars_unpinned_last_save_attr", fn_cast<method>(storeunpinned)},
        {"writeinfo", fn_cast<method>(writeinfo)},
        {"clearinfo", fn_cast<method>(clearinfo)},
        {"addclickscreen", fn_cast<method>(addclickscreen)},
        {"removeclickscreen", fn_cast<method>(removeclickscreen)},
    };
    for (const auto &m : messages)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
}

}
