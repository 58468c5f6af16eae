/*
 * Shows linked lists of families, styles and sizes with a size field and slider, and sends the
 * chosen font to the application object. List choices, slider moves and field edits all end in
 * handleFontChange(), which gets the parts the user did not touch as their current values. It
 * brings the other controls into line with their notifications held back, so that a change does
 * not come round again, and then sets two application attributes. The current family, typeface and
 * size are the state it compares against.
 */
#include "ui/fontpanel/font_panel_component.h"
#include "ui/text/system_font.h"

#include "ui/fontpanel/font_panel_colors.h"
#include "zov/attr.h"
#include "zov/jgraphics.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

#include <cstdio>
#include <iterator>

namespace {

// The font map's typeface of the face: named as the program names fonts,
// the family and its style ("Lato Heavy").
juce::Typeface::Ptr typeface_of(const juce::String &family, const juce::String &style)
{
    juce::Font f(style.isEmpty() ? family : family + " " + style, 12.0f, juce::Font::plain);
    return f.getTypefacePtr();
}

juce::String localized_family(const juce::String &family)
{
    juce::Typeface::Ptr t = typeface_of(family, {});
    return t ? t->getLocalizedFontFamily() : family;
}

// Written the way size_text() writes sizes, so that a size can be found by its text: 12 becomes
// "12" and matches, while 12.5 has no row.
const char *const k_sizes[] = {"9", "10", "11", "12", "13", "14", "18", "24", "36", "48", "64", "72", "96", "144", "288"};

t_object *app_object()
{
    return static_cast<t_object *>(gensym("zov")->s_thing);
}

}

FontPanelComponent::FontPanelComponent()
{
    // 2.
    panelFont = juce::Font(zov_ui::system_font_face(), 14.0f, juce::Font::plain);
    // 3.
    populateTypefaceNamesArrays();
    // 4.
    familyModel = std::make_unique<StringArrayListBoxModel>(familyList, allFamilies, panelFont, localized_family);
    // Starts empty, because styles depend on the family; handleFontChange() fills it when a family
    // is first chosen.
    typefaceModel = std::make_unique<StringArrayListBoxModel>(typefaceList, juce::StringArray(), panelFont,
                                                              StringArrayListBoxModel::NullTranslator);
    sizeModel = std::make_unique<StringArrayListBoxModel>(sizeList, juce::StringArray(k_sizes, static_cast<int>(std::size(k_sizes))), panelFont,
                                                          StringArrayListBoxModel::NullTranslator);
    familyModel->addListener(this);
    typefaceModel->addListener(this);
    sizeModel->addListener(this);
    // 5.
    for (juce::Label *l : {&familyLabel, &typefaceLabel, &sizeLabel})
        l->setFont(panelFont.boldened());
    initColors();
    // 6.
    sizeField.setFont(panelFont);
    // One click opens the editor, and leaving the field keeps the typed text instead of discarding
    // it.
    sizeField.setEditable(true, false, false);
    sizeField.setJustificationType(juce::Justification::centred);
    sizeField.setLookAndFeel(&FontPanelColorProvider::get().lookAndFeel());
    sizeField.addListener(this);
    sizeSlider.addListener(this);
    // 7.
    for (juce::Component *c : std::initializer_list<juce::Component *>{&familyLabel, &familyList, &typefaceLabel,
                                                                        &typefaceList, &sizeLabel, &sizeField,
                                                                        &sizeList, &sizeSlider})
        addAndMakeVisible(c);
    // 8.
    layout.setItemLayout(0, 100, 2000, -0.5);
    // The numbers are minimum, maximum and preferred width; a negative one is a share of the
    // total. At the initial width of 400 the preferred widths come to 200 + 150 + 100 = 450, so
    // columns must shrink, for which the minimums 100, 50 and 40 leave room.
    layout.setItemLayout(1, 50, 150, 150);
    layout.setItemLayout(2, 40, 100, 100);
    // Calls resized(), so it comes after the column limits are set.
    setSize(400, 300);
}

FontPanelComponent::~FontPanelComponent()
{
    familyModel->removeListener(this);
    typefaceModel->removeListener(this);
    sizeModel->removeListener(this);
    sizeSlider.removeListener(this);
    sizeField.removeListener(this);
    // The look-and-feel belongs to the shared provider, so the field lets go of it before being
    // destroyed.
    sizeField.setLookAndFeel(nullptr);
    sizeSlider.setLookAndFeel(nullptr);
    // The models let go of their lists, which go before them.
    familyModel.reset();
    typefaceModel.reset();
    sizeModel.reset();
}

void FontPanelComponent::populateTypefaceNamesArrays()
{
    allFamilies = juce::Font::findAllTypefaceNames();
    fixedWidthFamilies.clear();
    // Sorted out once here, so that setFixedWidthOnly() can switch lists without asking about
    // every font again.
    for (const juce::String &family : allFamilies)
        if (jfont_isfixedwidth(family.toRawUTF8()))
            fixedWidthFamilies.add(family);
}

void FontPanelComponent::setFixedWidthOnly(bool only)
{
    if (only == fixedWidthOnlyFlag)
        return;
    fixedWidthOnlyFlag = only;
    // Keeps the exchange of rows from being taken as the user's choice of a font.
    SuppressedSelection hold(*familyModel);
    familyModel->setItems(only ? fixedWidthFamilies : allFamilies, StringArrayListBoxModel::NullTranslator);
    familyList.updateContent();
    familyList.repaint();
}

// One decimal at most, and none for whole sizes: 10.5 gives "10.5", while 12 gives "12.0" and then
// "12". Zero and below give an empty text.
juce::String FontPanelComponent::size_text(float size)
{
    if (size <= 0)
        return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(size));
    juce::String text(buf);
    return text.endsWith(".0") ? text.dropLastCharacters(2) : text;
}

// Updates just the controls whose part differs from the current state; with notify false the
// application is not written to. Choosing "Lato" while "Bold" at 12 is current reloads the style
// rows, skips steps 2 and 3, and sends "Lato Bold" and 12.
void FontPanelComponent::handleFontChange(const juce::String &family, const juce::String &typeface, float size,
                                          bool notify)
{
    // 1.
    if (family != currentFamily) {
        SuppressedSelection hold(*typefaceModel);
        typefaceModel->setItems(juce::Font::findAllTypefaceStyles(family), [family](const juce::String &style) {
            juce::Typeface::Ptr t = typeface_of(family, style);
            return t ? t->getLocalizedFontStyle() : style;
        });
        typefaceList.updateContent();
        typefaceList.repaint();
        {
            SuppressedSelection holdFamily(*familyModel);
            familyModel->selectItem(family);
        }
        typefaceModel->selectItem(typeface);
        currentFamily = family;
    }
    // 2.
    if (typeface != currentTypeface) {
        currentTypeface = typeface;
        SuppressedSelection hold(*typefaceModel);
        typefaceModel->selectItem(typeface);
    }
    // 3.
    if (size != currentSize) {
        // Without dontSendNotification here and on the field, their listeners would call this
        // method again before currentSize is updated.
        sizeSlider.setValue(size, juce::dontSendNotification);
        const juce::String text = size_text(size);
        sizeField.setText(text, juce::dontSendNotification);
        SuppressedSelection hold(*sizeModel);
        sizeModel->selectItem(text);
        currentSize = size;
    }
    // 4.
    if (!notify)
        return;
    t_object *app = app_object();
    if (!app)
        return;
    if (currentFamily.isNotEmpty()) {
        // "Regular" is left out of the name: "Lato" with "Regular" is sent as "Lato", with "Heavy"
        // as "Lato Heavy".
        const juce::String name = currentTypeface.equalsIgnoreCase("Regular") ? currentFamily
                                                                              : currentFamily + " " + currentTypeface;
        object_attr_setsym(app, gensym("fontpanelfontname"), gensym(name.toRawUTF8()));
    }
    if (currentSize > 0)
        object_attr_setfloat(app, gensym("fontpanelfontsize"), currentSize);
}

void FontPanelComponent::initColors()
{
    // Copies what the provider holds, so after a theme change the provider's own initColors() has
    // to run first.
    FontPanelColorProvider &colours = FontPanelColorProvider::get();
    for (juce::Label *l : {&familyLabel, &typefaceLabel, &sizeLabel, &sizeField}) {
        l->setColour(juce::Label::textColourId, colours.text);
        l->setColour(juce::Label::backgroundColourId, colours.labelBackground);
    }
    sizeField.setColour(juce::Label::textWhenEditingColourId, colours.text);
    for (FontPanelListBox *list : {&familyList, &typefaceList, &sizeList}) {
        list->setColour(juce::ListBox::backgroundColourId, colours.background);
        list->setColour(juce::ListBox::outlineColourId, colours.background);
    }
    repaint();
}

void FontPanelComponent::onIemSelected(StringArrayListBoxModel *model, const juce::String &item)
{
    if (model == familyModel.get())
        handleFontChange(item, currentTypeface, currentSize, true);
    else if (model == typefaceModel.get())
        handleFontChange(currentFamily, item, currentSize, true);
    else if (model == sizeModel.get())
        handleFontChange(currentFamily, currentTypeface, item.getFloatValue(), true);
}

void FontPanelComponent::sliderValueChanged(juce::Slider *)
{
    // A value equal to the current size is dropped, so the application is not written to again for
    // it.
    const auto value = static_cast<float>(sizeSlider.getValue());
    if (value != currentSize)
        handleFontChange(currentFamily, currentTypeface, value, true);
}

void FontPanelComponent::labelTextChanged(juce::Label *)
{
    // Text that does not begin with a number reads as 0. That blanks the field, unless the size
    // was 0 already, and leaves the application's size attribute alone.
    handleFontChange(currentFamily, currentTypeface, sizeField.getText().getFloatValue(), true);
}

void FontPanelComponent::editorShown(juce::Label *, juce::TextEditor &editor)
{
    // The label makes a new editor for each edit, so the colours and the centring have to be given
    // every time.
    FontPanelColorProvider &colours = FontPanelColorProvider::get();
    editor.setColour(juce::TextEditor::highlightColourId, colours.selection);
    editor.setColour(juce::TextEditor::focusedOutlineColourId, colours.selection);
    editor.setColour(juce::TextEditor::highlightedTextColourId, colours.text);
    editor.setColour(juce::CaretComponent::caretColourId, colours.text);
    editor.setJustification(juce::Justification::centred);
}

void FontPanelComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // 1.
    juce::Component *columns[] = {&familyList, &typefaceList, &sizeList};
    // The top 26 pixels are kept for the headings. The columns stand side by side and each takes
    // the full remaining height.
    layout.layOutComponents(columns, 3, 0, 26, w, h - 26, false, true);
    // 2.
    juce::Label *labels[] = {&familyLabel, &typefaceLabel, &sizeLabel};
    for (int i = 0; i < 3; ++i)
        labels[i]->setBounds(columns[i]->getX() + 4, 0, columns[i]->getWidth(), 26);
    // 3.
    const juce::Rectangle<int> b = sizeList.getBounds();
    const int f = juce::jmin(b.getHeight(), 26);
    const int m = juce::jmin(b.getWidth(), 40);
    sizeField.setBounds(b.getX(), b.getY(), b.getWidth(), f);
    sizeSlider.setBounds(b.getX() + b.getWidth() - m + 10, b.getY() + f + 10, juce::jmax(m - 20, 0),
                         juce::jmax(b.getHeight() - f - 20, 0));
    sizeList.setBounds(b.getX(), b.getY() + f, b.getWidth() - m, b.getHeight() - f);
}

void FontPanelComponent::paint(juce::Graphics &g)
{
    g.fillAll(FontPanelColorProvider::get().background);
}
