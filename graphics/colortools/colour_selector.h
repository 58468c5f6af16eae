// The application's colour picker: a hue/saturation/brightness field, a hue
// strip, red/green/blue/alpha sliders in one of three number formats, a
// preview and a button row; ColourSelectorWithSwatches adds the 56 shared
// swatches below.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class JColourSelector;

// A colour component's slider whose text follows the picker's number format.
class JColourComponentSlider : public juce::Slider {
public:
    JColourComponentSlider(JColourSelector &owner, const juce::String &name);
    double getValueFromText(const juce::String &text) override;
    juce::String getTextFromValue(double value) override;

private:
    JColourSelector &owner;
};

class ColourTextButton : public juce::TextButton {
public:
    ColourTextButton(const juce::String &text, int id);
    const int id;
};

class JColourSelector : public juce::Component,
                        public juce::ChangeBroadcaster,
                        public juce::Slider::Listener,
                        public juce::Button::Listener {
public:
    enum part_flags { alpha = 1, preview = 2, sliders = 4, field = 8, buttons = 16 };
    enum part_index { red_slider = 0, alpha_slider = 3, format_button = 4, store_button = 7, load_button = 8,
                      save_button = 9, colour_field = 10, hue_strip = 11, colour_preview = 12, part_count = 13 };

    JColourSelector(int flags, int edgegap, int fieldgap);
    ~JColourSelector() override;

    juce::Colour getCurrentColour() const { return colour; }
    // From outside: no broadcast for this change.
    void setCurrentColour(juce::Colour c);
    void update();

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void resized() override;
    virtual int getNumSwatches() const { return 0; }
    virtual juce::Colour getSwatchColour(int) const { return juce::Colours::black; }
    virtual void setSwatchColour(int, juce::Colour) {}
    void buttonStateChanged(juce::Button *) override {}
    void buttonClicked(juce::Button *b) override;
    void sliderValueChanged(juce::Slider *s) override;

    // What the parts use.
    juce::Colour opaque_unless_alpha(juce::Colour c) const;
    void take_colour(juce::Colour c); // a user's choice: broadcasts
    void take_hsv(float hue, float sat, float bright);
    juce::Component *part(int i) const { return parts[static_cast<size_t>(i)].get(); }
    juce::Component *swatch(int i) const { return swatches[static_cast<size_t>(i)].get(); }
    int swatch_count() const { return static_cast<int>(swatches.size()); }
    void swatch_clicked(int index);

    juce::Colour colour = juce::Colours::white;
    float h = 0, s = 0, v = 1;
    int flags;
    int topheight = 0;
    int edgegap;
    int fieldgap;
    int numberformat;
    bool storing = false;
    bool embedded = false;
    bool quiet = false;

private:
    void recompute_hsv();
    std::array<std::unique_ptr<juce::Component>, part_count> parts;
    std::vector<std::unique_ptr<juce::Component>> swatches;
    juce::Point<int> dragstart;
};

class ColourSelectorWithSwatches : public JColourSelector {
public:
    ColourSelectorWithSwatches(int flags, int edgegap, int fieldgap);
    int getNumSwatches() const override;
    juce::Colour getSwatchColour(int index) const override;
    void setSwatchColour(int index, juce::Colour c) override;
};

namespace zov_colortools {

// Text of a colour byte and back, in number format 1 "0-255", 2 "0-1" or 3 "hex".
juce::String colour_byte_to_text(int format, double value);
double colour_text_to_byte(int format, const juce::String &text);

// The colour field: hue h over saturation (across) and brightness (down),
// in 2 x 2 blocks inside the gap, over the part of the field that clip covers.
void colour_field_paint(juce::Graphics &g, int width, int height, int gap, float hue, juce::Rectangle<int> clip);

}
