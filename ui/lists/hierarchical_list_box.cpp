#include "ui/lists/hierarchical_list_box.h"
#include "ui/lists/section_layout.h"
#include "ui/text/system_font.h"

#include "zov/utils.h"

namespace {

// The hot spot of a header's disclosure triangle, and where texts start.
constexpr int triangle_width = 17;
constexpr int header_text_x = 26;
constexpr int item_text_x = 36;

juce::Font system_font(float points, int style)
{
    return juce::Font(zov_ui::system_font_face(), points, style).withPointHeight(points);
}

}

bool HierarchicalListBoxModel::sectionShowsMoreOrLess(void *section)
{
    const int d = getSectionDefaultShowingItemCount(section);
    return d != 0 && d < getNumRowsForSection(section);
}

juce::String HierarchicalListBoxModel::getSectionHeaderShowMoreText(void *section)
{
    // Through the interface table: JUCE's own translation table is never filled here.
    return juce::String::fromUTF8(str_tr(sectionShowsAll(section) ? "Show Less" : "Show More"));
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
    g.drawText(text, width - w - 5, 0, w + 5, height, juce::Justification::centredLeft, true);
}

juce::Component *HierarchicalListBoxModel::refreshComponentForSectionRow(void *, int, bool, juce::Component *existing)
{
    delete existing;
    return nullptr;
}

juce::Colour HierarchicalListBoxModel::getSectionItemBackgroundColour(void *, int row, bool selected)
{
    if (selected)
        return juce::Colours::lightblue;
    return row % 2 ? juce::Colours::white : juce::Colours::whitesmoke;
}

HierarchicalListBox::HierarchicalListBox(const juce::String &name, HierarchicalListBoxModel *m)
    : juce::ListBox(name, this), model(m)
{
    if (model)
        setRowHeight(model->getRowHeight());
}

int HierarchicalListBox::sectionSpan(void *section)
{
    return zov_lists::section_span(*model, section);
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
    return model ? zov_lists::total_rows(*model) : 0;
}

void HierarchicalListBox::rowToSectionAndRow(int row, void *&section, int &rowInSection, bool &isHeader)
{
    section = nullptr;
    rowInSection = 0;
    isHeader = false;
    if (model)
        zov_lists::row_to_section(*model, row, section, rowInSection, isHeader);
}

void HierarchicalListBox::sectionAndRowToRow(void *section, int rowInSection, int &row)
{
    row = model ? zov_lists::section_to_row(*model, section, rowInSection, 0, false) : 0;
}

juce::SparseSet<int> HierarchicalListBox::transformRows(const juce::SparseSet<int> &rows, void *&section)
{
    static juce::SparseSet<int> shared;
    zov_lists::transform_rows(*model, rows, shared, section);
    return shared;
}

void HierarchicalListBox::paintListBoxItem(int row, juce::Graphics &g, int w, int h, bool selected)
{
    const auto [section, r, header] = zov_lists::place_of(model, row);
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
    const auto [section, r, header] = zov_lists::place_of(model, row);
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
    const auto [section, r, header] = zov_lists::place_of(model, row);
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
    const auto [section, r, header] = zov_lists::place_of(model, row);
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
    const auto [section, r, header] = zov_lists::place_of(model, lastRowSelected);
    if (section && !header)
        model->selectedRowsChangedInSection(section, r);
}

void HierarchicalListBox::deleteKeyPressed(int lastRowSelected)
{
    const auto [section, r, header] = zov_lists::place_of(model, lastRowSelected);
    if (section)
        model->deleteKeyPressed(section, r);
}

void HierarchicalListBox::returnKeyPressed(int lastRowSelected)
{
    const auto [section, r, header] = zov_lists::place_of(model, lastRowSelected);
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
    const auto [section, r, header] = zov_lists::place_of(model, row);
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

zov_lists::section_moves HierarchicalListBox::moves()
{
    zov_lists::section_moves m;
    m.count = getNumRows();
    m.start = getSelectedRows().isEmpty() ? -1 : getSelectedRows()[0];
    m.circular = model->getSelectionIsCircular();
    m.isStop = [this](int row) { return isStop(row); };
    m.firstRowIsBlockedHeader = [this](int row) {
        void *section = nullptr;
        int r = 0;
        bool header = false;
        rowToSectionAndRow(row, section, r, header);
        return header && section == model->getSectionAtIndex(0) && !model->sectionHeaderIsSelectable(section);
    };
    m.select = [this](int row) { selectRow(row, false, true); };
    m.goToTop = [this] { return goToTop(); };
    return m;
}

void HierarchicalListBox::selectNext()
{
    if (model)
        zov_lists::select_next(moves());
}

void HierarchicalListBox::selectPrevious()
{
    if (model)
        zov_lists::select_previous(moves());
}
