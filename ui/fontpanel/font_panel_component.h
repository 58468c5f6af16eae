// The font panel's component: lists of the installed font families and of
// the chosen family's styles, a size slider and the size as text.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FontPanelComponent : public juce::Component, private juce::Slider::Listener {
public:
    FontPanelComponent();
    ~FontPanelComponent() override;

    // Shows the font; only with apply does it reach the panel's targets.
    void handleFontChange(const juce::String &family, const juce::String &style, bool apply, double size);
    void setSelection(const juce::String &family, const juce::String &style, double size);
    void setFixedWidthOnly(bool only);
    void initColors();

    void resized() override;
    void paint(juce::Graphics &g) override;

    // What the lists and the size show (tests, and the lists' models).
    const juce::StringArray &families() const { return familyNames; }
    const juce::StringArray &styles() const { return styleNames; }
    juce::String selectedFamily() const { return family; }
    juce::String selectedStyle() const { return style; }
    juce::String sizeText() const { return sizeLabel.getText(); }
    double sliderSize() const { return sizeSlider.getValue(); }
    bool fixedWidthOnly() const { return fixedOnly; }
    // A user's choice in a list: shown and applied.
    void chooseFamily(int row);
    void chooseStyle(int row);

    // The size as shown: one decimal without a trailing ".0", empty for 0 or less.
    static juce::String size_text(double size);

private:
    struct names_model;
    void sliderValueChanged(juce::Slider *s) override;
    void fillFamilies();
    void fillStyles();
    void apply();

    juce::StringArray familyNames, styleNames;
    juce::String family, style;
    double size = 0;
    bool fixedOnly = false;
    std::unique_ptr<names_model> familyModel, styleModel;
    juce::ListBox familyList, styleList;
    juce::Slider sizeSlider;
    juce::Label sizeLabel;
    juce::Colour background;
};
