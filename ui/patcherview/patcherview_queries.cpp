// Small services of the patcher view: who owns its patcher, the view under
// a screen point, and the progress bar a view draws over itself.
#include "ui/patcherview/patcherview_internal.h"

#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/window/ewmh.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"

namespace patcherview_detail {

// The "owner" of the patcher's associated object; for a code interface, the
// object of its box.
t_object *patcherview_getpatcherowner(view *x)
{
    t_object *assoc = x && x->patcher ? static_cast<t_object *>(object_method(x->patcher, S("getassoc"))) : nullptr;
    // The attribute is looked up before it is read, so an associated object with no "owner" ends
    // here with null.
    if (!assoc || !object_attr_get(assoc, S("owner")))
        return nullptr;
    t_object *owner = object_attr_getobj(assoc, S("owner"));
    // Class names are symbols, so comparing pointers is enough. If the interface's box has no
    // object, the interface itself is returned below.
    if (owner && object_classname(owner) == S("vdr_tarn_interface"))
        if (t_object *box = jbox_get_object(owner))
            return box;
    return owner;
}

// Without an audio engine nothing stores a mixer owner: null until one does.
t_object *patcherview_getmixerpatcherowner(view *x)
{
    // The lookup is made on the top patcher, so views of nested patchers get the same answer as
    // the view of the outermost one.
    t_object *top = x && x->patcher ? jpatcher_get_toppatcher(x->patcher) : nullptr;
    t_object *found = nullptr;
    if (top)
        object_obex_lookup(top, S("##mixerpatcherowner##"), &found);
    return found;
}

void patcherview_drawprogress(view *, t_symbol *, juce::Graphics &g, double w, double h, double percent,
                              t_symbol *colour)
{
    juce::Colour bar(0xFF00FFFFu), background(0xFF87CEEBu);
    // The track colour is derived from the bar, so it has to be computed after the named colour is
    // looked up. With no name, the two defaults above stand.
    if (colour) {
        jcolor_getjucecolor(colour, bar);
        background = bar.brighter(0.4f);
    }
    // The track spans the middle 80% of the width. For w 200 and h 100 it starts at 20, 72.5 and
    // is 160 wide; at 25 percent the bar over it is 40 wide.
    const juce::Rectangle<float> r(static_cast<float>(0.1 * w), static_cast<float>(0.725 * h),
                                   static_cast<float>(0.8 * w), 4.0f);
    g.setColour(background.withAlpha(0.8f));
    g.fillRoundedRectangle(r, 2.0f);
    g.setColour(bar.withAlpha(0.9f));
    g.fillRoundedRectangle(r.withWidth(static_cast<float>(percent / 100.0 * 0.8 * w)), 2.0f);
}

long patcherview_setsearchbartext(view *x, const char *text)
{
    PatcherFrameComponent *f = any_frame(x);
    // A dynamic_cast of null gives null, so a missing toolbar item and one of another type both
    // end in the 0 below.
    auto *item = f ? dynamic_cast<PatcherToolbarItemComponent *>(f->getToolbarItemForCommand(S("sidebarsearchbar")))
                   : nullptr;
    t_object *bar = item ? item->getControlObject() : nullptr;
    if (!bar || object_classname(bar) != S("toolbarsearchbar"))
        return 0;
    object_method(bar, S("setsearchtext"), text);
    return 1;
}

namespace {

// The top-level components front to back: the window manager's stacking
// order where there is one, else the toolkit's desktop order.
std::vector<juce::Component *> front_to_back()
{
    juce::Desktop &desktop = juce::Desktop::getInstance();
    std::vector<juce::Component *> all;
    // The desktop keeps its frontmost component last, so counting down collects them front to
    // back.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        all.push_back(desktop.getComponent(i));
    std::vector<juce::Component *> ordered;
    for (uintptr_t w : zov_ewmh::windows_front_to_back())
        for (juce::Component *c : all)
            if (juce::ComponentPeer *peer = c->getPeer();
                peer && zov_ewmh::same_window(w, reinterpret_cast<uintptr_t>(peer->getNativeHandle())) &&
                std::find(ordered.begin(), ordered.end(), c) == ordered.end())
                ordered.push_back(c);
    // Components the window manager did not list follow in toolkit order. With A, B, C from the
    // toolkit and C, A from the window manager, the result is C, A, B; with an empty list it is A,
    // B, C.
    for (juce::Component *c : all)
        if (std::find(ordered.begin(), ordered.end(), c) == ordered.end())
            ordered.push_back(c);
    return ordered;
}

}

}

using namespace patcherview_detail;

extern "C" t_object *patcherview_findpatcherview(int x, int y)
{
    const juce::Point<int> at(x, y);
    for (juce::Component *top : front_to_back()) {
        if (!top->isShowing() || !top->getScreenBounds().contains(at))
            continue;
        // The hit can be null even inside the bounds, since a component may refuse the point; the
        // climb then starts at the top-level component.
        juce::Component *hit = top->getComponentAt(top->getLocalPoint(nullptr, at));
        for (juce::Component *c = hit ? hit : top; c; c = c->getParentComponent())
            if (auto *pc = dynamic_cast<PatcherComponent *>(c))
                if (pc->patcherView)
                    return pc->patcherView;
        // The frontmost window under the point decides: if it holds no patcher view there, views
        // in windows behind it are not considered.
        return nullptr;
    }
    return nullptr;
}
