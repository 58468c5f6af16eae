// The font panel's component: the installed font families (or the
// fixed-width ones), the chosen family's typefaces and the sizes, with a
// size field and slider. Each choice is published on the application
// object as "fontpanelfontname" and "fontpanelfontsize".
#pragma once

#include "ui/fontpanel/font_panel_lists.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class FontPanelComponent : public juce::Component,
                           public StringArrayListBoxModel::Listener,
                           public juce::Slider::Listener,
                           public juce::Label::Listener {
public:
    FontPanelComponent();
    ~FontPanelComponent() override;

    void populateTypefaceNamesArrays();
    void setFixedWidthOnly(bool only);
    // Shows the font; with notify it is published as the user's choice.
    void handleFontChange(const juce::String &family, const juce::String &typeface, float size, bool notify);
    void initColors();

    void onIemSelected(StringArrayListBoxModel *model, const juce::String &item) override;
    void sliderValueChanged(juce::Slider *slider) override;
    void labelTextChanged(juce::Label *label) override;
    void editorShown(juce::Label *label, juce::TextEditor &editor) override;

    void resized() override;
    void paint(juce::Graphics &g) override;

    // What the panel shows (tests).
    const juce::StringArray &families() const { return familyModel->getItems(); }
    const juce::StringArray &typefaces() const { return typefaceModel->getItems(); }
    juce::String shownFamily(int row) const { return familyModel->shownText(row); }
    juce::String shownTypeface(int row) const { return typefaceModel->shownText(row); }
    juce::String selectedFamily() const { return currentFamily; }
    juce::String selectedTypeface() const { return currentTypeface; }
    juce::String sizeText() const { return sizeField.getText(); }
    bool fixedWidthOnly() const { return fixedWidthOnlyFlag; }
    FontPanelListBox &familyListBox() { return familyList; }
    FontPanelListBox &typefaceListBox() { return typefaceList; }
    FontPanelListBox &sizeListBox() { return sizeList; }
    FontPanelSlider &slider() { return sizeSlider; }
    juce::Label &sizeEditor() { return sizeField; }

    // The size as shown: "%.1f" without a trailing ".0", empty for 0 or less.
    static juce::String size_text(float size);

private:
    std::unique_ptr<StringArrayListBoxModel> familyModel, typefaceModel, sizeModel;
    bool fixedWidthOnlyFlag = false;
    juce::StringArray allFamilies, fixedWidthFamilies;
    juce::StretchableLayoutManager layout;
    juce::Font panelFont;
    juce::Label familyLabel{{}, "Family"};
    FontPanelListBox familyList;
    juce::Label typefaceLabel{{}, "Typeface"};
    FontPanelListBox typefaceList;
    juce::Label sizeLabel{{}, "Size"};
    juce::Label sizeField;
    FontPanelListBox sizeList;
    FontPanelSlider sizeSlider;
    juce::String currentFamily, currentTypeface;
    float currentSize = 0;
};
