// One svgcolor box's button in one patcher view: the picture recoloured by
// the box's tables for the button's state, a pulse, and a drag of the box.
#pragma once

#include "graphics/draw/drawable_remapper.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_basics/mouse/juce_TooltipClientHooks.h>

#include <memory>

class SvgButtonComponent : public juce::Component,
                           public juce::Timer,
                           public juce::TooltipClient,
                           public juce::TooltipClientHooks
{
public:
    SvgButtonComponent(t_object *box, t_object *view, t_symbol *filename);
    ~SvgButtonComponent() override;

    void mouseMove(const juce::MouseEvent &) override {}
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void timerCallback() override;
    juce::String getTooltip() override;
    /** The tip waits as long as the window's own delay. */
    int getDelayBeforeTipAppears() override { return -1; }
    /** The tip is the enclosing box's, so the box places it. */
    void updateTooltipBounds(const juce::String &text, juce::Point<int> position, juce::Rectangle<int> parentArea,
                             juce::Rectangle<int> &bounds) override;

    void reload();
    void setFilename(t_symbol *name);
    /** The text a drag of the box carries; empty when it is not draggable. */
    juce::String getDragSourceDescription();
    /** The global pairs, then the state's table over them. */
    void getAndApplyRemaps();
    /** Restarts the pulse at full opacity, or stops it. */
    void setPulsing(bool on);
    /** The button painted over the drag image's ground, at 0.9 alpha. */
    juce::Image createDragImage();

    t_object *box;
    t_object *view;
    t_symbol *filename;
    juce::Drawable *drawing = nullptr; // held by the picture cache
    std::unique_ptr<DrawableRemapper> remapper;
    bool toggleMode = false;
    int value = 0;
    bool squareFit = true;
    float alpha = 1.0f;
    bool drawContentArea = false;
    float pulseStep = 0.05f;
    // The pointer over the button and a button held, as the events told.
    bool over = false, down = false;

private:
    void passToBox(const juce::MouseEvent &e, bool enter);
};
