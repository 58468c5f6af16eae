// Signal probes: over a signal cord a bubble repainted every 100 ms draws
// the channels through the visualizer functions the audio engine binds to
// "visualizers_activate", "visualizers_paintchannels" and
// "visualizers_getname"; other cords run their kind's probe.
#include "ui/patcherview/listeners/signal_probe_listener.h"

#include "app/prefs/preferences.h"
#include "app/prefs/simple_prefs.h"
#include "app/ui/theme_colour.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/cords/patchline_drawing.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/linklist.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>
#include <cmath>
#include "app/plugin/plugin_build.h"

// The application's switch: programs without it are never the plug-in.
#pragma weak zov_plugin_build

namespace {

using activate_fn = long (*)(long kind, long visualizer, long first, long count);
using paint_fn = void (*)(t_jgraphics *g, long first, long count, const t_jrgba *signal, const t_jrgba *text,
                          double width, double height, double lineHeight, long visualizer);
using name_fn = void (*)(long kind, long visualizer, char *text, long size);

// The function's address is kept in the s_thing of the symbol with that name, and is null while
// nothing is bound, so callers test it. The cast is unchecked: F has to match the bound function's
// real signature.
template <typename F>
F bound(const char *name)
{
    return reinterpret_cast<F>(gensym(name)->s_thing);
}

juce::String visualizer_name(long index)
{
    char text[512] = {0};
    if (name_fn f = bound<name_fn>("visualizers_getname"))
        f(0, index, text, sizeof text);
    return juce::String::fromUTF8(text);
}

// Off without a preferences class, the opposite of the assistance preference's default.
bool probing_on()
{
    return preferences_class() && preferences_getlong("probeenable") != 0;
}

t_jrgba jrgba_of(juce::Colour c)
{
    return {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
}

}

/* The bubble. */

int SignalBubbleComponent::m_visualizer = -1;

// At most 16 channels are shown at a time. The font's height of 10 plus 2 gives lines of 12
// pixels.
SignalBubbleComponent::SignalBubbleComponent(long channelCount)
    : font(juce::Font::getDefaultSansSerifFontName(), 10.0f, juce::Font::plain),
      lineHeight(static_cast<int>(std::ceil(font.getHeight() + 2))),
      shown(static_cast<int>(std::min<long>(channelCount, 16))), count(static_cast<int>(channelCount))
{
    auto *list = reinterpret_cast<t_linklist *>(gensym("__visualizers_list__")->s_thing);
    visualizers = list ? linklist_getsize(list) : 0;
}

// The choice is static, so all bubbles share it. -1 means not read yet: the first call takes it
// from the simple preferences, where a missing or negative entry becomes 0.
int SignalBubbleComponent::visualizer()
{
    if (m_visualizer < 0) {
        t_atom_long v = 0;
        if (t_dictionary *d = simpleprefs_dictionary())
            dictionary_getlong(d, gensym("visualizer_index"), &v);
        m_visualizer = static_cast<int>(std::max<t_atom_long>(0, v));
    }
    return m_visualizer;
}

// Also written to the dictionary when there is one; without it the choice lasts only as long as
// the program.
void SignalBubbleComponent::setVisualizer(int index)
{
    m_visualizer = index;
    if (t_dictionary *d = simpleprefs_dictionary())
        dictionary_appendlong(d, gensym("visualizer_index"), index);
}

// Tells the bound function which channels and which visualizer are on view. It has to be called
// again whenever either changes, as keyPressed() does.
void SignalBubbleComponent::activate() const
{
    if (activate_fn f = bound<activate_fn>("visualizers_activate"))
        f(0, visualizer(), first, shown);
}

void SignalBubbleComponent::getContentSize(int &width, int &height)
{
    width = contentWidth;
    // One line per channel shown, two more for the range and the key hint when not all fit, and
    // one for the visualizer's name. For 40 channels that is 16 + 2 + 1 = 19 lines, 228 pixels at
    // 12 each. paintContent() must draw the same lines.
    height = lineHeight * shown + (shown < count ? 2 * lineHeight : 0) + lineHeight;
}

void SignalBubbleComponent::paintContent(juce::Graphics &g, int, int)
{
    paint_fn paint = bound<paint_fn>("visualizers_paintchannels");
    if (!paint)
        return;
    const juce::Colour signal = theme_colour("audiocolor"), ink = theme_colour("zovwindow_posttext");
    const t_jrgba s = jrgba_of(signal), t = jrgba_of(ink);
    juce::Graphics::ScopedSaveState save(g);
    g.setOrigin(marginX / 2, marginY / 2);
    int w = 0, h = 0;
    getContentSize(w, h);
    // The last page may be short: with 40 channels and first at 32, 8 remain.
    const int here = std::min(shown, count - first);
    // The graphics context wraps g and is destroyed before the text below is drawn with g
    // directly.
    if (t_jgraphics *ctx = jgraphics_create_internal(g, {}, w, h)) {
        paint(ctx, first, here, &s, &t, w, h, lineHeight, visualizer());
        jgraphics_destroy(ctx);
    }
    g.setFont(font);
    int y = lineHeight * shown;
    if (shown < count) {
        char text[128];
        // Channels are counted from 1 for the reader: first 32 with 8 shown reads "33 - 40 of 40".
        std::snprintf(text, sizeof text, str_tr("%d - %d of %d"), first + 1, first + here, count);
        g.setColour(ink);
        g.drawText(juce::String::fromUTF8(text), 0, y, w, lineHeight, juce::Justification::left, false);
        y += lineHeight;
        g.setColour(ink.withAlpha(0.8f));
        g.drawText(juce::String::fromUTF8(str_tr("Press Space for More")), 0, y, w, lineHeight,
                   juce::Justification::left, false);
        y += lineHeight;
    }
    juce::String name = visualizer_name(visualizer());
    // The name in brackets is the one the down key would select, with the last wrapping to the
    // first. The test for more than one also keeps the modulo from dividing by zero.
    if (visualizers > 1)
        name << juce::String::fromUTF8(" (\xe2\x86\x93 ") << visualizer_name((visualizer() + 1) % visualizers) << ")";
    g.setColour(ink.withAlpha(0.8f));
    g.drawText(name, 0, y, w, lineHeight, juce::Justification::left, false);
}

// Returns true for the keys it uses and false for the others, which then go on to the component's
// usual handling.
bool SignalBubbleComponent::keyPressed(const juce::KeyPress &key, juce::Component *)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::spaceKey || code == juce::KeyPress::rightKey) {
        // With 40 channels first goes 0, 16, 32 and back to 0; when all channels fit there is no
        // paging.
        if (shown < count) {
            first += shown;
            if (first >= count)
                first = 0;
        }
    } else if (code == juce::KeyPress::leftKey) {
        // From the start, left jumps to the last full page, for 40 channels to 24, and from there
        // goes to 8 and then 0. These pages need not line up with those reached by going right.
        first = first == 0 ? std::max(0, count - shown) : std::max(0, first - shown);
    } else if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) {
        // Counts at least one visualizer, so the modulo is defined with an empty list. Up adds n -
        // 1 to step back without going negative: with 4, index 0 goes to 3.
        const int n = static_cast<int>(std::max<long>(1, visualizers));
        const int step = code == juce::KeyPress::upKey ? n - 1 : 1;
        setVisualizer((visualizer() + step) % n);
        repaint();
    } else {
        return false;
    }
    activate();
    repaint();
    return true;
}

/* The listener. */

SignalProbePatcherComponentListener::~SignalProbePatcherComponentListener()
{
    // The key source holds a plain pointer to the bubble, which is destroyed right after this
    // body.
    if (juce::Component *k = keySource.getComponent())
        k->removeKeyListener(bubble.get());
}

PatchlineComponent *SignalProbePatcherComponentListener::getProbed() const
{
    return dynamic_cast<PatchlineComponent *>(probed.getComponent());
}

// A locked view shows a multichannel cord's channel count while the mouse is on it.
void SignalProbePatcherComponentListener::lockedBadge(PatcherComponent *pc, PatchlineComponent *cord) const
{
    // Called on both enter and exit. On enter it adds a missing badge; on exit the badge exists
    // and the mouse is gone, so it is removed.
    if (!pc || !cord || !pc->getLocked())
        return;
    auto *x = reinterpret_cast<t_jpatchline *>(cord->getObject());
    if (!jpatchline_istype(x, gensym("multichannelsignal")) || !cord->isMultichannel())
        return;
    if (!cord->getTemporaryBadge())
        cord->showTemporaryBadge();
    else if (!cord->isMouseOver())
        cord->deleteTemporaryBadge();
}

void SignalProbePatcherComponentListener::mouseEnterLine(PatcherComponent *pc, juce::Component *c)
{
    auto *cord = dynamic_cast<PatchlineComponent *>(c);
    if (!cord && pc)
        cord = dynamic_cast<PatchlineComponent *>(pc->getNearComponent());
    if (!cord || !cord->getObject())
        return;
    // Comes before the probe checks, so the badge appears inside a host and with probing off too.
    lockedBadge(pc, cord);
    // Inside a host a cord shows no probe: the host has its own meters.
    if (zov_plugin_build && zov_plugin_build())
        return;
    t_object *line = cord->getObject();
    auto *x = reinterpret_cast<t_jpatchline *>(line);
    if (jpatchline_istype(x, gensym("signal")) || jpatchline_istype(x, gensym("multichannelsignal"))) {
        if (!probing_on())
            return;
        long channels = 0;
        // The cord answers with its channel count; zero or less means there is nothing to draw.
        object_method(line, gensym("startprobe"), &channels);
        if (channels <= 0)
            return;
        probed = cord;
        bubble = std::make_unique<SignalBubbleComponent>(channels);
        bubble->activate();
        bubble->setFadeTimes(250, 250);
        bubble->setRound(6);
        bubble->setMargins(7, 7, 0);
        bubble->setMinimumWidth(90);
        bubble->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                             juce::ComponentPeer::windowIgnoresKeyPresses);
        const juce::Point<int> mouse = juce::Desktop::getMousePosition();
        bubble->setPosition(mouse.x, mouse.y, {mouse.x - 4, mouse.y - 4, 8, 8});
        juce::Desktop::getInstance().getAnimator().fadeIn(bubble.get(), 250);
        // The bubble's window ignores keys, so it listens on whatever has the keyboard focus, or
        // on the patcher if nothing has. That component is remembered, because the focus may have
        // moved by the time the listener is removed.
        juce::Component *focus = juce::Component::getCurrentlyFocusedComponent();
        keySource = focus ? focus : static_cast<juce::Component *>(pc);
        if (keySource)
            keySource->addKeyListener(bubble.get());
        startTimer(100);
        return;
    }
    otherProbe = true;
    long probe = -1;
    object_method(line, gensym("startprobe"), &probe);
    if (probe < 0)
        return;
    long n = 0;
    t_atom *values = nullptr;
    // The values are fetched only to learn whether there are any, then freed; the cord counts as
    // probed when there is at least one.
    object_method(line, gensym("getprobevalue"), reinterpret_cast<void *>(probe), &n, &values);
    if (n > 0) {
        sysmem_freeptr(values);
        probed = cord;
    }
}

void SignalProbePatcherComponentListener::timerCallback()
{
    // If the preference is switched off while the bubble is open, it stays but is no longer
    // refreshed.
    if (probing_on() && bubble)
        bubble->repaint();
}

void SignalProbePatcherComponentListener::mouseExitLine(PatcherComponent *pc, juce::Component *)
{
    stopTimer();
    PatchlineComponent *cord = getProbed();
    // With probing off the cord is told of the exit, and repainted only if it reports a change.
    if (!probing_on() && cord) {
        char changed = 0;
        object_method(cord->getObject(), gensym("exitprobe"), &changed);
        if (changed)
            cord->repaint();
    }
    if (bubble || otherProbe) {
        if (cord)
            object_method(cord->getObject(), gensym("endprobe"));
        if (bubble) {
            // The listener must come off before the bubble is deleted below, or the next key press
            // would reach a dead object.
            if (juce::Component *k = keySource.getComponent())
                k->removeKeyListener(bubble.get());
            keySource = nullptr;
            juce::Desktop::getInstance().getAnimator().fadeOut(bubble.get(), bubble->fadeOutMs);
            bubble.reset();
        }
    }
    otherProbe = false;
    // Uses the cord read at the top, since probed is cleared only afterwards.
    lockedBadge(pc, cord);
    probed = nullptr;
}

void SignalProbePatcherComponentListener::freeingLine(PatcherComponent *pc, juce::Component *going)
{
    // Ends the probe while the cord can still receive its "endprobe" message.
    if (going && going == probed.getComponent()) {
        mouseExitLine(pc, going);
        probed = nullptr;
    }
}
