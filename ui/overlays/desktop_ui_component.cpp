/*
 * Shows a temporary desktop window whose drawing, hit testing and mouse handling are passed to
 * methods the owner object defines by name. setShowing picks a fade direction and an end time,
 * timerCallback turns the time left into an opacity, and paint applies that opacity before the
 * owner draws. Opacity, direction and end time are the state these three share.
 */
#include "ui/overlays/desktop_ui_component.h"

#include "graphics/draw/jgraphics_juce.h"
#include "core/object/messages/dispatch.h"
#include "zov/dispatch.h"
#include "zov/jinput.h"
#include "zov/symbol.h"

namespace {

constexpr int k_fade_tick_ms = 33;
constexpr int k_stays_on_desktop = 2;

// Null for a missing owner as well as for a missing method, so callers need one test.
method owner_method(t_object *owner, const char *name)
{
    return owner ? zgetfn(owner, gensym(name)) : nullptr;
}

} // namespace

DesktopUIComponent::DesktopUIComponent(t_object *o, int f, juce::Rectangle<int> bounds) : owner(o), flags(f)
{
    setOpaque(false);
    setBounds(bounds);
    addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
}

DesktopUIComponent::~DesktopUIComponent()
{
    stopTimer();
}

void DesktopUIComponent::setShowing(bool visible)
{
    const auto now = juce::Time::getMillisecondCounter();
    if (visible) {
        if (fadeInTime == 0) {
            setVisible(true);
            return;
        }
        fadingIn = 1.0f;
        int covered = fadeInTime;
        if (flags & k_stays_on_desktop) {
            if (opacity == 1.0f)
                return;
            repaint();
            // Shortens the fade when it starts part way. At opacity 0.25 with a fade-in time of
            // 400, covered is 300, and the first tick computes 1 - 300/400 = 0.25, so there is no
            // jump.
            if (opacity > 0.0f && opacity < 1.0f)
                covered = static_cast<int>((1.0f - opacity) * float(fadeInTime));
        } else {
            opacity = 0.0f;
            setVisible(true);
        }
        fadeEndTime = now + static_cast<juce::uint32>(covered);
        startTimer(k_fade_tick_ms);
    } else {
        if (fadeOutTime == 0) {
            setVisible(false);
            return;
        }
        fadingIn = 0.0f;
        fadeEndTime = now + static_cast<juce::uint32>(fadeOutTime);
        startTimer(k_fade_tick_ms);
        repaint();
    }
}

void DesktopUIComponent::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();
    // The times are unsigned, so a late tick must not subtract past the end. With 100 ms left of
    // 400, a fade in gives opacity 0.75 and a fade out 0.25.
    const float remaining = fadeEndTime > now ? float(fadeEndTime - now) : 0.0f;
    if (fadingIn != 0.0f) {
        opacity = fadeInTime > 0 ? 1.0f - remaining / float(fadeInTime) : 1.0f;
        if (opacity >= 1.0f) {
            opacity = 1.0f;
            repaint();
            stopTimer();
            return;
        }
    } else {
        opacity = fadeOutTime > 0 ? remaining / float(fadeOutTime) : 0.0f;
        if (opacity <= 0.0f) {
            opacity = 0.0f;
            // The window is hidden only once the fade has run out, so it stays visible while it
            // dims.
            setVisible(false);
            stopTimer();
            return;
        }
    }
    repaint();
}

void DesktopUIComponent::paint(juce::Graphics &g)
{
    method paint = owner_method(owner, "paint");
    if (!paint)
        return;
    // Must come before the owner's drawing, which goes through the same juce::Graphics.
    g.setOpacity(opacity);
    graphics = jgraphics_create_internal(g, juce::AffineTransform(), getWidth(), getHeight());
    fn_cast<void (*)(t_object *, t_jdesktopui *)>(paint)(owner, reinterpret_cast<t_jdesktopui *>(this));
    jgraphics_destroy(graphics);
    // The drawing context exists only during the owner's paint call; clearing the pointer keeps a
    // destroyed context from being reached later.
    graphics = nullptr;
}

bool DesktopUIComponent::hitTest(int x, int y)
{
    // An owner with a "hittest" method decides alone; JUCE's own test is used only without one.
    if (method hit = owner_method(owner, "hittest"))
        return fn_cast<long (*)(t_object *, t_jdesktopui *, long, long)>(hit)(
                   owner, reinterpret_cast<t_jdesktopui *>(this), x, y) != 0;
    return juce::Component::hitTest(x, y);
}

// The method is called through a fixed signature: owner, this component, x and y as doubles, and
// the modifiers as a long. An owner's mouse methods must match it exactly, since the cast checks
// nothing. Messages the owner has no method for are dropped.
void DesktopUIComponent::tell(const char *message, const juce::MouseEvent &e)
{
    if (method m = owner_method(owner, message))
        fn_cast<void (*)(t_object *, t_jdesktopui *, double, double, long)>(m)(
            owner, reinterpret_cast<t_jdesktopui *>(this), e.position.x, e.position.y,
            zov_modifiers_from_juce_modifier_keys(e.mods.getRawFlags(), 0));
}

void DesktopUIComponent::mouseMove(const juce::MouseEvent &e) { tell("mousemove", e); }
void DesktopUIComponent::mouseEnter(const juce::MouseEvent &e) { tell("mouseenter", e); }
void DesktopUIComponent::mouseExit(const juce::MouseEvent &e) { tell("mouseleave", e); }
void DesktopUIComponent::mouseDown(const juce::MouseEvent &e) { tell("mousedown", e); }
void DesktopUIComponent::mouseDrag(const juce::MouseEvent &e) { tell("mousedrag", e); }
void DesktopUIComponent::mouseUp(const juce::MouseEvent &e) { tell("mouseup", e); }
void DesktopUIComponent::mouseDoubleClick(const juce::MouseEvent &e) { tell("mousedoubleclick", e); }

void DesktopUIComponent::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel)
{
    // Doesn't go through tell because the wheel method takes two more doubles, the horizontal and
    // vertical deltas.
    if (method m = owner_method(owner, "mousewheel"))
        fn_cast<void (*)(t_object *, t_jdesktopui *, double, double, long, double, double)>(m)(
            owner, reinterpret_cast<t_jdesktopui *>(this), e.position.x, e.position.y,
            zov_modifiers_from_juce_modifier_keys(e.mods.getRawFlags(), 0), wheel.deltaX, wheel.deltaY);
}
