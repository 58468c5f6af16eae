/*
 * Ties the patcher's "tracing" attribute to an icon and a menu. The object attaches itself to the
 * patcher of the view active at creation; debug_notify hears the attribute change and has the
 * component start or stop its animation timer. A press rebuilds the menu from the state at that
 * moment, and itemSelected then reads the chosen index against the mode buildMenu stored. Choices
 * go out as messages to the view or calls to the msg_debug functions, so the animation follows the
 * attribute and not the click.
 */
#include "ui/toolbar/items/toolbardebug.h"

#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/toolbar/toolbar_icon.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jpatcher_api.h"
#include "zov/msg_stack.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

// Falls from 1.0 to 0.6 at index 8 and climbs back to 0.95 at index 15, so the wrap to index 0 is
// one more even step and the loop shows no jump. A full round takes 16 ticks.
const float s_toolbardebug_illuscycle[16] = {1.0f, 0.95f, 0.9f, 0.85f, 0.8f, 0.75f, 0.7f, 0.65f,
                                             0.6f, 0.65f, 0.7f,  0.75f, 0.8f, 0.85f, 0.9f, 0.95f};

namespace {

t_class *s_class = nullptr;

std::string tr(const char *text)
{
    return String_tr(text).toStdString();
}

// The method's result is used as a plain truth value: a size of zero, like a missing queue, means
// nothing is pending.
bool events_pending()
{
    t_object *queue = debugqueue_getinstance();
    return queue && object_method(queue, gensym("getsize"));
}

void *debug_new(PatcherToolbarItemComponent *owner, t_jcontrol *control)
{
    auto *x = static_cast<t_toolbardebug *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->control = control;
    x->component = nullptr;
    x->view = owner ? owner->getActivePatcherview() : nullptr;
    x->patcher = x->view ? patcherview_get_patcher(x->view) : nullptr;
    // Attaching is what makes debug_notify receive the patcher's attribute changes and its
    // release. debug_free undoes it.
    if (x->patcher)
        object_attach_byptr_register(x, x->patcher, _sym_nobox);
    return x;
}

// The holder deletes the component before freeing the object.
void debug_free(t_toolbardebug *x)
{
    if (x->patcher)
        object_detach_byptr(x, x->patcher);
}

void debug_createcomponent(t_toolbardebug *x, juce::Component **out)
{
    x->component = new ToolbarDebugMenuComponent(x->owner, x, x->control);
    *out = x->component;
}

void debug_notify(t_toolbardebug *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (sender != x->patcher || !x->patcher)
        return;
    // Once the pointer is cleared, tracing() reports 0 and debug_free skips the detach, so the
    // dead patcher is not touched again.
    if (msg == _sym_free) {
        x->patcher = nullptr;
        return;
    }
    // The data argument is asked for a name only when an attribute was modified. In other cases
    // attr stays null and matches no symbol below.
    t_symbol *attr = data && msg == _sym_attr_modified ? static_cast<t_symbol *>(object_method(data, _sym_getname))
                                                       : nullptr;
    if (attr == gensym("tracing") && x->component)
        x->component->tracingChanged(object_attr_getchar(x->patcher, gensym("tracing")));
}

}

ToolbarDebugMenuComponent::ToolbarDebugMenuComponent(PatcherToolbarItemComponent *item, t_toolbardebug *object,
                                                     t_jcontrol *control)
    : ToolbarMenuComponent(item, &object->ob, control), owner(object)
{
    view = object->view;
    arrowStyle = 1;
    jsvg_load_drawable(gensym("trace.svg"), &traceIcon);
}

ToolbarDebugMenuComponent::~ToolbarDebugMenuComponent()
{
    // The timer must not fire into a component that is being torn down.
    stopTimer();
}

// 0 is off, 1 debugging, 2 illustration mode. Without a patcher the answer is 0, so callers need
// no check of their own.
long ToolbarDebugMenuComponent::tracing() const
{
    return owner->patcher ? object_attr_getchar(owner->patcher, gensym("tracing")) : 0;
}

void ToolbarDebugMenuComponent::tracingChanged(long state)
{
    // Full opacity comes back on each change; otherwise leaving illustration mode in mid-breath
    // would leave the icon dimmed.
    alpha = 1.0f;
    if (state == 2) {
        cycleIndex = 0;
        startTimer(200);
    } else {
        stopTimer();
    }
    repaint();
}

void ToolbarDebugMenuComponent::timerCallback()
{
    // The index may rest at 16 between ticks, one past the table, so the wrap has to come before
    // the read.
    if (cycleIndex == 16)
        cycleIndex = 0;
    alpha = s_toolbardebug_illuscycle[cycleIndex++];
    repaint();
}

// Builds one of three menus and records which in mode. itemSelected works with bare positions, so
// an entry added, removed or moved here must be matched in its switch. The stepping menus appear
// only while a trace is actually halted; with tracing on but nothing halted, the plain two-entry
// menu is used.
void ToolbarDebugMenuComponent::buildMenu(long state)
{
    items.clear();
    selected = -1;
    const bool stopped = msg_debug_intraceloop() != 0;
    auto separator = [this] {
        MenuItem s("", 0.0);
        s.separator = true;
        items.push_back(s);
    };
    auto cancel = [this] {
        items.emplace_back(tr("Cancel Pending Events"), 0.0);
        items.back().disabled = !events_pending();
    };
    // Positions: 0 title, 1 Step, 2 Continue, 3 Abort, 4 separator, 5 Cancel Pending Events, 6
    // Disable Debugging.
    if (state == 1 && stopped) {
        mode = 1;
        items.emplace_back(tr("Debugging"));
        for (const char *name : {"Step", "Continue", "Abort"})
            items.emplace_back(tr(name), 0.0);
        separator();
        cancel();
        // Positions here are one shorter than in the debugging menu's tail: 0 title, 1 Pause, 2
        // Continue, 3 separator, 4 Cancel Pending Events, 5 Disable Illustration Mode.
        items.emplace_back(tr("Disable Debugging"), 0.0);
    } else if (state == 2 && stopped) {
        mode = 2;
        // Pause and Continue exclude each other: whichever would change nothing is disabled.
        const bool paused = msg_debug_illustrationpaused() != 0;
        items.emplace_back(tr("Illustration Mode"));
        items.emplace_back(tr("Pause"), 0.0);
        items.back().disabled = paused;
        items.emplace_back(tr("Continue"), 0.0);
        items.back().disabled = !paused;
        separator();
        cancel();
        items.emplace_back(tr("Disable Illustration Mode"), 0.0);
    } else {
        mode = 0;
        items.emplace_back(tr("Debugging"), 0.0);
        items.emplace_back(tr("Illustration Mode"), 0.0);
        // Marks the running mode as the current entry; with tracing off, selected stays -1.
        if (state == 1)
            selected = 0;
        else if (state == 2)
            selected = 1;
        repaint();
    }
}

void ToolbarDebugMenuComponent::mouseEnter(const juce::MouseEvent &e)
{
    if (tracing() == 2 && msg_debug_intraceloop())
        repaint();
    ToolbarMenuComponent::mouseEnter(e);
}

void ToolbarDebugMenuComponent::mouseExit(const juce::MouseEvent &e)
{
    ToolbarMenuComponent::mouseExit(e);
}

void ToolbarDebugMenuComponent::mouseDown(const juce::MouseEvent &e)
{
    const long state = tracing();
    mouseExit(e); // hides the caption
    buildMenu(state);
    mouseDownMenu(e, false);
}

// Depends on the mode left by the last buildMenu, since the same index means different things: 5
// cancels events in mode 1 but ends illustration in mode 2. Titles and separators fall through to
// the default cases.
void ToolbarDebugMenuComponent::itemSelected()
{
    t_object *v = owner->view;
    auto cancel = [this] {
        if (t_object *queue = debugqueue_getinstance())
            object_method(queue, gensym("clear"), owner->patcher);
    };
    auto send = [v](const char *message) {
        if (v)
            object_method(v, gensym(message));
    };
    if (mode == 1) {
        switch (selected) {
        case 1: msg_debug_step(); break;
        case 2: msg_debug_continue(); break;
        case 3: msg_debug_abort(); break;
        case 5: cancel(); break;
        // The same message serves for switching on and off: the plain menu sends it too, for
        // "Debugging".
        case 6: send("traceenable"); break;
        default: break;
        }
    } else if (mode == 2) {
        switch (selected) {
        case 1: msg_debug_pause(); break;
        case 2: msg_debug_continue(); break;
        case 4: cancel(); break;
        case 5: send("illustration"); break;
        default: break;
        }
    } else if (selected == 0) {
        send("traceenable");
    } else if (selected == 1) {
        send("illustration");
    }
    repaint();
}

void ToolbarDebugMenuComponent::paint(juce::Graphics &g)
{
    juce::Colour on, off;
    getEnabledColors(on, off);
    // Both tracing modes use the "on" colour. Only the timer lowers alpha, so the icon stays at
    // full strength while debugging.
    const juce::Colour foreground = (tracing() ? on : off).withMultipliedAlpha(alpha);
    const auto area = item ? item->getContentCenterArea(getWidth(), getHeight())
                           : getLocalBounds().toFloat().withSizeKeepingCentre(16, 16);
    toolbar_paint_icon(g, traceIcon, foreground, isToolbarWindowActive(), area);
}

extern "C" void toolbardebug_initclass(void)
{
    // A second call does nothing. The class has to exist before debug_new runs, because that
    // allocates from s_class.
    if (s_class)
        return;
    t_class *c = class_new("toolbardebug", fn_cast<method>(debug_new), fn_cast<method>(debug_free),
                           sizeof(t_toolbardebug), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(debug_createcomponent), "createcomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(debug_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}
