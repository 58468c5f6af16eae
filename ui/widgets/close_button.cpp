/*
 * Paints a round button with a cross and passes its click on to a box object as a "click" message.
 * The button owns the optional listener that holds the box pointer, and painting reads its colours
 * through that same pointer, so one object serves both clicks and drawing.
 */
#include "ui/widgets/close_button.h"

#include "app/ui/theme_colour.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/symbol.h"

void CloseButtonBoxListener::buttonClicked(juce::Button *)
{
    if (box)
        object_method(box, gensym("click"));
}

CloseButton::CloseButton(const juce::String &name, std::unique_ptr<CloseButtonBoxListener> l)
    : juce::Button(name), listener(std::move(l))
{
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    setBroughtToFrontOnMouseClick(false);
    if (listener)
        addListener(listener.get());
}

CloseButton::~CloseButton()
{
    // Members are destroyed before the juce::Button base, so the listener leaves the button's list
    // while it still exists.
    if (listener)
        removeListener(listener.get());
}

void CloseButton::paintButton(juce::Graphics &g, bool, bool)
{
    juce::Colour disc, cross;
    void *box = listener ? listener->box : nullptr;
    if (box) {
        t_jrgba c{};
        object_attr_getjrgba(box, gensym("bgcolor"), &c);
        disc = juce_color_from_jrgba(&c);
        object_attr_getjrgba(box, gensym("color"), &c);
        cross = juce_color_from_jrgba(&c);
    } else {
        disc = theme_colour("toolbar_enabled_off");
        cross = theme_colour("toolbar_background_active");
    }
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    g.setColour(disc);
    g.fillEllipse(0, 0, w, h);
    // The inset comes from the width in both directions.
    const float m = 0.3f * w;
    g.setColour(cross);
    // In a 20 by 20 button the inset is 6, so this stroke runs from (6, 6) to (14, 14).
    g.drawLine(m, m, w - m, h - m, 1.0f);
    g.drawLine(w - m, m, m, h - m, 1.0f);
}
