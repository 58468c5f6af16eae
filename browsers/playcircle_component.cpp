/*
 * Draws the circle and holds the little state that drawing needs: whether it plays and how far it
 * has come. The box pushes progress and the playing flag in from outside, a press flips the flag
 * locally, and changes reach the screen through repaint. Painting takes its geometry from
 * playcircle_layout.
 */
#include "browsers/playcircle_component.h"

#include "app/ui/theme_colour.h"
#include "browsers/playcircle.h"
#include "zov/symbol.h"

void PlayCircleComponent::mouseDown(const juce::MouseEvent &)
{
    pressed = true;
    playing = !playing;
    repaint();
}

void PlayCircleComponent::mouseUp(const juce::MouseEvent &)
{
    pressed = false;
    repaint();
}

void PlayCircleComponent::initializePreview()
{
    if (!playing && progress == 0)
        return;
    playing = false;
    progress = 0;
    repaint();
}

void PlayCircleComponent::setPlaying(bool on)
{
    // The refresh calls this whenever it finds the sweep finished, so an unchanged flag must not
    // cause another repaint.
    if (playing == on)
        return;
    playing = on;
    repaint();
}

void PlayCircleComponent::paint(juce::Graphics &g)
{
    const zov_browsers::playcircle_figure f = zov_browsers::playcircle_layout(getWidth(), getHeight(), progress);
    // This width must agree with the 3.0 that playcircle_layout takes off the box, or the ring is
    // clipped or drawn too small.
    const juce::PathStrokeType stroke(3.0f);
    juce::Path ring;
    ring.addEllipse(static_cast<float>(f.cx - f.rx), static_cast<float>(f.cy - f.ry), static_cast<float>(2 * f.rx),
                    static_cast<float>(2 * f.ry));
    g.setColour(juce::Colour(160, 160, 160));
    g.strokePath(ring, stroke);

    // Black stands if the lookup leaves the colour as it is. The icon below is filled with the
    // same colour.
    juce::Colour arc_colour = juce::Colours::black;
    jcolor_getjucecolor(gensym("toolbar_enabled_off"), arc_colour);
    juce::Path arc;
    // Angle 0 is at the top, clockwise, as the toolkit measures arcs.
    arc.addCentredArc(static_cast<float>(f.cx), static_cast<float>(f.cy), static_cast<float>(f.rx),
                      static_cast<float>(f.ry), 0.0f, 0.0f, static_cast<float>(f.sweep), true);
    g.setColour(arc_colour);
    g.strokePath(arc, stroke);

    const float x = static_cast<float>(f.x), y = static_cast<float>(f.y);
    const float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    if (playing) {
        // Two bars of 40% with a gap of 20%: for an icon 10 wide they cover 0 to 4 and 6 to 10.
        g.fillRect(x, y, 0.4f * w, h);
        g.fillRect(x + 0.6f * w, y, 0.4f * w, h);
    } else {
        juce::Path triangle;
        triangle.addTriangle(x + 0.1f * w, y, x + w, y + h / 2, x + 0.1f * w, y + h);
        g.fillPath(triangle);
    }
}
