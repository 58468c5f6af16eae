#include "ui/lists/hierarchical_list_box.h"

namespace {

// The hot spot of a header's disclosure triangle, and where texts start.
constexpr int triangle_width = 17;
constexpr int header_text_x = 26;
constexpr int item_text_x = 36;

juce::Font system_font(float points, int style)
{
    return juce::Font(juce::String::fromUTF8(systemfontname()), points, style).withPointHeight(points);
}

}

bool HierarchicalListBoxModel::sectionShowsMoreOrLess(void *section)
{
    const int d = getSectionDefaultShowingItemCount(section);
    return d != 0 && d < getNumRowsForSection(section);
}

juce::String HierarchicalListBoxModel::getSectionHeaderShowMoreText(void *section)
{
    return juce::translate(sectionShowsAll(section) ? "Show Less" : "Show More");
}

juce::Font HierarchicalListBoxModel::getSectionHeaderFont(void *)
{
    return system_font(13.0f, juce::Font::bold);
}

juce::Font HierarchicalListBoxModel::getSectionItemFont(void *, int)
{
    return system_font(13.0f, juce::Font::plain);
}

void HierarchicalListBoxModel::getSectionItem(void *, int, juce::Image &icon, juce::Image *, juce::String &text,
                                              juce::String &detail)
{
    icon = {};
    text.clear();
    detail.clear();
}

void HierarchicalListBoxModel::drawDisclosureTriangle(void *section, juce::Graphics &g, int, int height, bool open,
                                                      bool selected, bool)
{
    const float m = static_cast<float>(height) / 2.0f;
    juce::Path p;
    if (open)
        p.addTriangle(9, m - 4, 13.5f, m + 4, 18, m - 4);
    else
        p.addTriangle(10, m - 4.5f, 17, m, 10, m + 4.5f);
    g.setColour(getSectionHeaderTextColour(section, selected));
    g.fillPath(p);
}

void HierarchicalListBoxModel::drawMoreOrLess(void *section, juce::Graphics &g, int width, int height)
{
    const juce::String text = getSectionHeaderShowMoreText(section);
    const int w = g.getCurrentFont().getStringWidth(text);
    g.drawText(text, width - w - 5, 0, w + 5, height, juce::Justification::centredLeft, false);
}

juce::Component *HierarchicalListBoxModel::refreshComponentForSectionRow(void *, int, bool, juce::Component *existing)
{
    delete existing;
    return nullptr;
}

juce::Colour HierarchicalListBoxModel::getSectionItemBackgroundColour(void *, int row, bool selected)
{
    if (selected)
        return juce::Colour(0xffb5d5ff);
    return row % 2 ? juce::Colour(0xfff0f0f0) : juce::Colours::white;
}

HierarchicalListBox::HierarchicalListBox(const juce::String &name, HierarchicalListBoxModel *m)
    : juce::ListBox(name, this), model(m)
{
    if (model)
        setRowHeight(model->getRowHeight());
}

int HierarchicalListBox::sectionSpan(void *section)
{
    int span = model->isSectionHeaderVisible(section) ? 1 : 0;
    if (model->isSectionOpen(section)) {
        const int n = model->getNumRowsForSection(section);
        const int d = model->getSectionDefaultShowingItemCount(section);
        span += d != 0 && !model->sectionShowsAll(section) ? juce::jmin(d, n) : n;
    }
    return span;
}

juce::String HierarchicalListBox::getHeaderText(void *section)
{
    juce::String text = model->getSectionHeaderName(section);
    if (model->getSectionHeaderShowItemCount(section))
        text << " (" << model->getNumRowsForSection(section) << ")";
    return text;
}

int HierarchicalListBox::getNumRows()
{
    if (!model)
        return 0;
    int rows = 0;
    for (int i = 0; i < model->getNumSections(); ++i)
        rows += sectionSpan(model->getSectionAtIndex(i));
    return rows;
}

void HierarchicalListBox::rowToSectionAndRow(int row, void *&section, int &rowInSection, bool &isHeader)
{
    section = nullptr;
    rowInSection = 0;
    isHeader = false;
    if (!model)
        return;
    int start = 0;
    for (int i = 0; i < model->getNumSections(); ++i) {
        void *s = model->getSectionAtIndex(i);
        const int span = sectionSpan(s);
        if (row >= start && row < start + span) {
            const bool header = model->isSectionHeaderVisible(s);
            isHeader = header && row == start;
            rowInSection = row - start - (header ? 1 : 0);
            section = s;
            return;
        }
        start += span;
    }
}

void HierarchicalListBox::sectionAndRowToRow(void *section, int rowInSection, int &row)
{
    row = 0;
    if (!model)
        return;
    int start = 0;
    for (int i = 0; i < model->getNumSections(); ++i) {
        void *s = model->getSectionAtIndex(i);
        if (s == section) {
            row = start + (model->isSectionHeaderVisible(s) ? 1 : 0) + rowInSection;
            return;
        }
        start += sectionSpan(s);
    }
}

juce::SparseSet<int> HierarchicalListBox::transformRows(const juce::SparseSet<int> &rows, void *&section)
{
    static juce::SparseSet<int> shared;
    shared.clear();
    section = nullptr;
    for (int i = 0; i < rows.getNumRanges(); ++i) {
        const juce::Range<int> range = rows.getRange(i);
        int r = 0;
        bool header = false;
        rowToSectionAndRow(range.getStart(), section, r, header);
        shared.addRange({r, r + range.getLength()});
    }
    return shared;
}

void HierarchicalListBox::paintListBoxItem(int row, juce::Graphics &g, int w, int h, bool selected)
{
    void *section = nullptr;
    int r = 0;
    bool header = false;
    rowToSectionAndRow(row, section, r, header);
    if (!section)
        return;
    if (header) {
        if (model->paintSectionHeader(section, g, w, h, selected))
            return;
        g.fillAll(model->getSectionHeaderBackgroundColour(section, selected && model->sectionHeaderIsSelectable(section)));
        const bool open = model->isSectionOpen(section);
        model->drawDisclosureTriangle(section, g, w, h, open, selected, false);
        g.setFont(model->getSectionHeaderFont(section));
        g.setColour(model->getSectionHeaderTextColour(section, selected));
        const juce::String text = getHeaderText(section);
        g.drawText(text, header_text_x, 0, w - header_text_x, h, juce::Justification::centredLeft, true);
        if (open && model->sectionShowsMoreOrLess(section)) {
            const juce::Font &font = g.getCurrentFont();
            if (font.getStringWidth(model->getSectionHeaderShowMoreText(section)) <
                w - header_text_x - font.getStringWidth(text))
                model->drawMoreOrLess(section, g, w, h);
        }
        return;
    }
    if (model->paintSectionRowItem(section, r, g, w, h, selected))
        return;
    g.fillAll(model->getSectionItemBackgroundColour(section, r, selected));
    const juce::Font font = model->getSectionItemFont(section, r);
    g.setColour(model->getSectionItemTextColour(section, r, selected));
    juce::Image icon;
    juce::String text, detail;
    model->getSectionItem(section, r, icon, nullptr, text, detail);
    if (icon.isValid())
        g.drawImageAt(icon, 16, 4);
    const juce::Font bold = font.boldened();
    g.setFont(bold);
    g.drawText(text, item_text_x, 0, w - item_text_x, h, juce::Justification::centredLeft, true);
    if (detail.isNotEmpty()) {
        g.setFont(font);
        const int x = item_text_x + bold.getStringWidth(text);
        g.drawText(" " + detail, x, 0, w - x, h, juce::Justification::centredLeft, true);
    }
}

juce::Component *HierarchicalListBox::refreshComponentForRow(int row, bool selected, juce::Component *existing)
{
    void *section = nullptr;
    int r = 0;
    bool header = false;
    rowToSectionAndRow(row, section, r, header);
    if (section && !header)
        return model->refreshComponentForSectionRow(section, r, selected, existing);
    delete existing;
    return nullptr;
}

void HierarchicalListBox::changed()
{
    updateContent();
    repaint();
}

void HierarchicalListBox::listBoxItemClicked(int row, const juce::MouseEvent &e)
{
    void *section = nullptr;
    int r = 0;
    bool header = false;
    rowToSectionAndRow(row, section, r, header);
    if (!section)
        return;
    if (!header) {
        model->sectionItemClicked(section, r, e);
        return;
    }
    if (model->sectionHeaderClicked(section, e))
        return;
    if (e.x <= triangle_width) {
        model->sectionSetOpen(section, !model->isSectionOpen(section));
        model->sectionOpeningChanged(section);
    } else if (model->sectionShowsMoreOrLess(section)) {
        model->sectionSetShowsAll(section, !model->sectionShowsAll(section));
        model->sectionShowingAllChanged(section);
    } else
        return;
    changed();
}

void HierarchicalListBox::listBoxItemDoubleClicked(int row, const juce::MouseEvent &e)
{
    void *section = nullptr;
    int r = 0;
    bool header = false;
    rowToSectionAndRow(row, section, r, header);
    if (!section)
        return;
    if (!header) {
        model->sectionItemDoubleClicked(section, r, e);
        return;
    }
    model->sectionSetOpen(section, !model->isSectionOpen(section));
    model->sectionOpeningChanged(section);
    changed();
}

void HierarchicalListBox::selectedRowsChanged(int lastRowSelected)
{
    void *section = nullptr;
    int r = 0;
    bool header = false;
    rowToSectionAndRow(lastRowSelected, section, r, header);
    if (section && !header)
        model->selectedRowsChangedInSection(section, r);
}

void HierarchicalListBox::deleteKeyPressed(int lastRowSelected)
{
    void *section = nullptr;
    int r = 0;
    bool header = false;
    rowToSectionAndRow(lastRowSelected, section, r, header);
    if (section)
        model->deleteKeyPressed(section, r);
}

void HierarchicalListBox::returnKeyPressed(int lastRowSelected)
{
    void *section = nullptr;
    int r = 0;
    bool header = false;
    rowToSectionAndRow(lastRowSelected, section, r, header);
    if (section)
        model->returnKeyPressed(section, r);
}

juce::var HierarchicalListBox::getDragSourceDescription(const juce::SparseSet<int> &rows)
{
    void *section = nullptr;
    const juce::SparseSet<int> translated = transformRows(rows, section);
    return juce::var(model->getSectionDragSourceDescription(section, translated));
}

void HierarchicalListBox::setHeaderOpen(void *section, bool open)
{
    model->sectionSetOpen(section, open);
    model->sectionOpeningChanged(section);
    changed();
}

void HierarchicalListBox::scrollToSectionHeader(void *section)
{
    const int total = getNumRows();
    const int visible = getNumRowsOnScreen();
    juce::Viewport *viewport = getViewport();
    if (!viewport)
        return;
    double proportion = 0;
    if (total - visible > 0) {
        int row = 0;
        sectionAndRowToRow(section, model->isSectionHeaderVisible(section) ? -1 : 0, row);
        proportion = static_cast<double>(row) / (total - visible);
    }
    setVerticalPosition(proportion);
}

bool HierarchicalListBox::otherKeyPressed(const juce::KeyPress &key, int row)
{
    if (key == juce::KeyPress::upKey) {
        selectPrevious();
        return true;
    }
    if (key == juce::KeyPress::downKey) {
        selectNext();
        return true;
    }
    return model && model->otherKeyPressed(key, row);
}

bool HierarchicalListBox::keyPressed(const juce::KeyPress &key)
{
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
        return otherKeyPressed(key, getLastRowSelected());
    if (juce::ListBox::keyPressed(key))
        return true;
    return otherKeyPressed(key, getLastRowSelected());
}

bool HierarchicalListBox::isStop(int row)
{
    void *section = nullptr;
    int r = 0;
    bool header = false;
    rowToSectionAndRow(row, section, r, header);
    return section && (!header || model->sectionHeaderIsSelectable(section));
}

bool HierarchicalListBox::goToTop()
{
    if (!model->getTopIsSelectable())
        return false;
    deselectAllRows();
    model->topWasSelected();
    return true;
}

void HierarchicalListBox::selectNext()
{
    const int count = getNumRows();
    if (!model || count == 0)
        return;
    const int start = getSelectedRows().isEmpty() ? -1 : getSelectedRows()[0];
    bool wrapped = false;
    int candidate = start;
    for (;;) {
        ++candidate;
        if (candidate >= count) {
            if (!model->getSelectionIsCircular())
                return;
            if (goToTop())
                return;
            if (wrapped)
                return;
            wrapped = true;
            candidate = 0;
        }
        if (isStop(candidate)) {
            selectRow(candidate, false, true);
            return;
        }
        if (candidate == start)
            return;
    }
}

void HierarchicalListBox::selectPrevious()
{
    const int count = getNumRows();
    if (!model || count == 0)
        return;
    const int last = count - 1;
    const int start = getSelectedRows().isEmpty() ? -1 : getSelectedRows()[0];
    bool wrapped = false;
    int current = start;
    int candidate;
    auto first_header_blocks = [this](int row) {
        void *section = nullptr;
        int r = 0;
        bool header = false;
        rowToSectionAndRow(row, section, r, header);
        return row == 0 && header && !model->sectionHeaderIsSelectable(section);
    };
    if (start == -1) {
        if (!model->getSelectionIsCircular())
            return;
        candidate = last;
    } else
        candidate = -2; // not chosen yet
    for (;;) {
        if (candidate == -2) {
            if (current == 0) {
                if (goToTop())
                    return;
                if (!model->getSelectionIsCircular() || wrapped)
                    return;
                wrapped = true;
                candidate = last;
            } else {
                candidate = current - 1;
                if (candidate == 0 && first_header_blocks(0)) {
                    if (goToTop())
                        return;
                    if (!model->getSelectionIsCircular() || wrapped)
                        return;
                    wrapped = true;
                    candidate = last;
                }
            }
        }
        if (isStop(candidate)) {
            selectRow(candidate, false, true);
            return;
        }
        if (candidate == start)
            return;
        current = candidate;
        candidate = -2;
    }
}
