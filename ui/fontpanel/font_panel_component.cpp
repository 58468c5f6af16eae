#include "ui/fontpanel/font_panel_component.h"

#include "graphics/draw/jgraphics_juce.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/symbol.h"

struct FontPanelComponent::names_model : juce::ListBoxModel {
    names_model(FontPanelComponent &o, bool f) : owner(o), families(f) {}
    const juce::StringArray &names() const { return families ? owner.familyNames : owner.styleNames; }
    int getNumRows() override { return names().size(); }
    void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override
    {
        if (selected)
            g.fillAll(juce::Colours::lightblue);
        g.setColour(juce::Colours::black);
        g.drawText(names()[row], 4, 0, width - 8, height, juce::Justification::centredLeft);
    }
    void listBoxItemClicked(int row, const juce::MouseEvent &) override
    {
        if (families)
            owner.chooseFamily(row);
        else
            owner.chooseStyle(row);
    }
    FontPanelComponent &owner;
    bool families;
};

namespace {

// Fixed width: every glyph as wide as the next; tested on two that differ
// in proportional faces.
bool is_fixed_width(const juce::String &family)
{
    // Glyph positions, not string widths: the font map guards only the
    // first against a face whose fallback lacks the characters.
    juce::Font f(family, 12.0f, juce::Font::plain);
    juce::Array<int> glyphs;
    juce::Array<float> xs;
    f.getGlyphPositions("iW", glyphs, xs);
    return xs.size() >= 3 && std::abs((xs[1] - xs[0]) - (xs[2] - xs[1])) < 0.01f;
}

}

FontPanelComponent::FontPanelComponent()
    : familyModel(std::make_unique<names_model>(*this, true)), styleModel(std::make_unique<names_model>(*this, false))
{
    familyList.setModel(familyModel.get());
    styleList.setModel(styleModel.get());
    sizeSlider.setRange(1, 128, 1);
    sizeSlider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    sizeSlider.addListener(this);
    addAndMakeVisible(familyList);
    addAndMakeVisible(styleList);
    addAndMakeVisible(sizeSlider);
    addAndMakeVisible(sizeLabel);
    fillFamilies();
    initColors();
    setSize(360, 260);
}

FontPanelComponent::~FontPanelComponent()
{
    familyList.setModel(nullptr);
    styleList.setModel(nullptr);
}

juce::String FontPanelComponent::size_text(double s)
{
    if (s <= 0)
        return {};
    juce::String text(s, 1);
    return text.endsWith(".0") ? text.dropLastCharacters(2) : text;
}

void FontPanelComponent::fillFamilies()
{
    familyNames.clear();
    for (const juce::String &name : juce::Font::findAllTypefaceNames())
        if (!fixedOnly || is_fixed_width(name))
            familyNames.add(name);
    familyList.updateContent();
    familyList.selectRow(familyNames.indexOf(family), true, true);
}

void FontPanelComponent::fillStyles()
{
    styleNames = family.isEmpty() ? juce::StringArray() : juce::Font::findAllTypefaceStyles(family);
    styleList.updateContent();
}

void FontPanelComponent::handleFontChange(const juce::String &newFamily, const juce::String &newStyle, bool applyIt,
                                          double newSize)
{
    if (newFamily != family) {
        family = newFamily;
        familyList.selectRow(familyNames.indexOf(family), true, true);
        fillStyles();
    }
    style = newStyle;
    styleList.selectRow(styleNames.indexOf(style), true, true);
    if (newSize != size) {
        size = newSize;
        sizeSlider.setValue(newSize > 0 ? newSize : 1, juce::dontSendNotification);
        sizeLabel.setText(size_text(newSize), juce::dontSendNotification);
    }
    if (applyIt)
        apply();
}

void FontPanelComponent::setSelection(const juce::String &newFamily, const juce::String &newStyle, double newSize)
{
    handleFontChange(newFamily, newStyle, false, newSize);
}

void FontPanelComponent::setFixedWidthOnly(bool only)
{
    if (only == fixedOnly)
        return;
    fixedOnly = only;
    fillFamilies();
}

void FontPanelComponent::initColors()
{
    juce::Colour on, off;
    jcolor_getjucecolors(gensym("toolbar_background_active"), on, off);
    background = on;
    repaint();
}

void FontPanelComponent::chooseFamily(int row)
{
    if (row >= 0 && row < familyNames.size()) {
        const juce::String name = familyNames[row];
        handleFontChange(name, style, false, size);
        handleFontChange(name, styleNames.contains(style) ? style : styleNames[0], true, size);
    }
}

void FontPanelComponent::chooseStyle(int row)
{
    if (row >= 0 && row < styleNames.size())
        handleFontChange(family, styleNames[row], true, size);
}

void FontPanelComponent::sliderValueChanged(juce::Slider *)
{
    handleFontChange(family, style, true, sizeSlider.getValue());
}

// The choice goes to the application object, which hands it to the targets.
void FontPanelComponent::apply()
{
    t_object *zov = reinterpret_cast<t_object *>(gensym("zov")->s_thing);
    if (!zov)
        return;
    juce::String name = style.isEmpty() || style == "Regular" ? family : family + " " + style;
    object_attr_setsym(zov, gensym("fontpanelfontname"), gensym(name.toRawUTF8()));
    object_attr_setfloat(zov, gensym("fontpanelfontsize"), size);
}

void FontPanelComponent::resized()
{
    auto area = getLocalBounds().reduced(4);
    auto bottom = area.removeFromBottom(24);
    sizeLabel.setBounds(bottom.removeFromRight(50));
    sizeSlider.setBounds(bottom);
    area.removeFromBottom(4);
    familyList.setBounds(area.removeFromLeft(area.getWidth() * 3 / 5));
    area.removeFromLeft(4);
    styleList.setBounds(area);
}

void FontPanelComponent::paint(juce::Graphics &g)
{
    g.fillAll(background);
}
