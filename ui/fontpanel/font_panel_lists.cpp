#include "ui/fontpanel/font_panel_lists.h"

#include "ui/fontpanel/font_panel_colors.h"

const StringArrayListBoxModel::Translator StringArrayListBoxModel::NullTranslator =
    [](const juce::String &s) { return s; };

StringArrayListBoxModel::StringArrayListBoxModel(juce::ListBox &l, const juce::StringArray &i, const juce::Font &f,
                                                 Translator t)
    : list(l), items(i), translator(std::move(t)), font(f)
{
    list.setModel(this);
}

StringArrayListBoxModel::~StringArrayListBoxModel()
{
    if (list.getModel() == this)
        list.setModel(nullptr);
}

void StringArrayListBoxModel::setItems(const juce::StringArray &i, Translator t)
{
    items = i;
    translator = std::move(t);
}

juce::String StringArrayListBoxModel::shownText(int row) const
{
    return translator ? translator(items[row]) : items[row];
}

void StringArrayListBoxModel::selectItem(const juce::String &text)
{
    const int row = items.indexOf(text);
    list.deselectAllRows();
    if (row >= 0)
        list.selectRow(row);
}

int StringArrayListBoxModel::findNextRowClosestToString(const juce::String &text) const
{
    const int n = items.size();
    if (n == 0)
        return -1;
    const int start = juce::jmax(list.getLastRowSelected(), 0);
    juce::String wanted = text;
    bool repeated = text.isNotEmpty();
    for (int i = 1; repeated && i < text.length(); ++i)
        repeated = text[i] == text[0];
    if (repeated)
        wanted = text.substring(0, 1);
    else if (items[start].startsWithIgnoreCase(text))
        return start;
    for (int i = 1; i < n; ++i) {
        const int row = (start + i) % n;
        if (items[row].startsWithIgnoreCase(wanted))
            return row;
    }
    return start;
}

void StringArrayListBoxModel::paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected)
{
    FontPanelColorProvider &colours = FontPanelColorProvider::get();
    if (selected)
        g.fillAll(colours.selection);
    g.setFont(font);
    g.setColour(colours.text);
    g.drawText(shownText(row), 4, 0, width, height, juce::Justification::centredLeft, true);
}

void StringArrayListBoxModel::selectedRowsChanged(int lastRowSelected)
{
    if (suppressSelection)
        return;
    const juce::String item = lastRowSelected >= 0 ? items[lastRowSelected] : juce::String();
    listeners.call([&](Listener &l) { l.onIemSelected(this, item); });
}

std::function<juce::uint32()> FontPanelListBox::clock = [] { return juce::Time::getMillisecondCounter(); };

FontPanelListBox::FontPanelListBox()
{
    setMultipleSelectionEnabled(false);
    setOutlineThickness(2);
}

bool FontPanelListBox::keyPressed(const juce::KeyPress &key)
{
    const juce::uint32 now = clock();
    if (now - lastKeyTime > 1000)
        searchText.clear();
    lastKeyTime = now;
    const juce::juce_wchar c = key.getTextCharacter();
    auto *model = dynamic_cast<StringArrayListBoxModel *>(getModel());
    if (c < 32 || c == 127 || !model)
        return juce::ListBox::keyPressed(key);
    searchText += juce::String::charToString(c);
    const int row = model->findNextRowClosestToString(searchText);
    if (row >= 0)
        selectRow(row);
    return true;
}

void FontPanelListBox::focusGained(FocusChangeType)
{
    setColour(outlineColourId, FontPanelColorProvider::get().selection);
    repaint();
}

void FontPanelListBox::focusLost(FocusChangeType)
{
    setColour(outlineColourId, FontPanelColorProvider::get().background);
    repaint();
}

FontPanelSlider::FontPanelSlider()
{
    setSliderStyle(juce::Slider::LinearVertical);
    setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    setRange(1, 100, 1);
    setWantsKeyboardFocus(true);
    setMouseClickGrabsKeyboardFocus(true);
    setLookAndFeel(&FontPanelColorProvider::get().lookAndFeel());
}

void FontPanelSlider::paint(juce::Graphics &g)
{
    juce::Slider::paint(g);
    FontPanelColorProvider &colours = FontPanelColorProvider::get();
    g.setColour(hasKeyboardFocus(true) ? colours.selection : colours.background);
    g.drawRect(getLocalBounds(), 2);
}

bool FontPanelSlider::keyPressed(const juce::KeyPress &key)
{
    const int value = static_cast<int>(getValue());
    if (key.getKeyCode() == juce::KeyPress::upKey) {
        if (value <= 243)
            setValue(value + 1, juce::sendNotificationAsync);
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::downKey) {
        if (value > 1)
            setValue(value - 1, juce::sendNotificationAsync);
        return false;
    }
    return false;
}
