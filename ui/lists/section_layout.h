// The row layout both sectioned lists share: each section takes its header
// row when shown and, while open, its items (only the first ones unless it
// shows all); flat rows map to (section, row) pairs and back. The models
// differ in type but answer the same questions.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace zov_lists {

template <typename Model>
int section_span(Model &model, void *section)
{
    int span = model.isSectionHeaderVisible(section) ? 1 : 0;
    if (model.isSectionOpen(section)) {
        const int n = model.getNumRowsForSection(section);
        const int d = model.getSectionDefaultShowingItemCount(section);
        span += d != 0 && !model.sectionShowsAll(section) ? juce::jmin(d, n) : n;
    }
    return span;
}

template <typename Model>
int total_rows(Model &model)
{
    int rows = 0;
    for (int i = 0; i < model.getNumSections(); ++i)
        rows += section_span(model, model.getSectionAtIndex(i));
    return rows;
}

template <typename Model>
void row_to_section(Model &model, int row, void *&section, int &rowInSection, bool &isHeader)
{
    section = nullptr;
    rowInSection = 0;
    isHeader = false;
    int start = 0;
    for (int i = 0; i < model.getNumSections(); ++i) {
        void *s = model.getSectionAtIndex(i);
        const int span = section_span(model, s);
        if (row >= start && row < start + span) {
            const bool header = model.isSectionHeaderVisible(s);
            isHeader = header && row == start;
            rowInSection = row - start - (header ? 1 : 0);
            section = s;
            return;
        }
        start += span;
    }
}

// Where a flat row lies: its section (none past the last), the row within
// it (-1 for its header) and whether it is the header.
struct row_place {
    void *section = nullptr;
    int row = 0;
    bool header = false;
};

template <typename Model>
row_place place_of(Model *model, int row)
{
    row_place p;
    if (model)
        row_to_section(*model, row, p.section, p.row, p.header);
    return p;
}

// The flat row of a section's row (-1 its header). Unknown sections give
// `unknown`; with `strict` a row the section does not show gives -1.
template <typename Model>
int section_to_row(Model &model, void *section, int rowInSection, int unknown, bool strict)
{
    int start = 0;
    for (int i = 0; i < model.getNumSections(); ++i) {
        void *s = model.getSectionAtIndex(i);
        const int span = section_span(model, s);
        if (s == section) {
            const int header = model.isSectionHeaderVisible(s) ? 1 : 0;
            if (strict && (rowInSection < -header || header + rowInSection >= span))
                return -1;
            return start + header + rowInSection;
        }
        start += span;
    }
    return unknown;
}

// The rows of one section as rows within it, into `out`; the section of
// the last range is handed out.
template <typename Model>
void transform_rows(Model &model, const juce::SparseSet<int> &rows, juce::SparseSet<int> &out, void *&section)
{
    out.clear();
    section = nullptr;
    for (int i = 0; i < rows.getNumRanges(); ++i) {
        const juce::Range<int> range = rows.getRange(i);
        int r = 0;
        bool header = false;
        row_to_section(model, range.getStart(), section, r, header);
        out.addRange({r, r + range.getLength()});
    }
}

// The keyboard moves between stops (items and selectable headers).
struct section_moves {
    int count = 0;
    int start = -1; // the lowest selected row, -1 for none
    bool circular = true;
    std::function<bool(int)> isStop;
    std::function<bool(int)> firstRowIsBlockedHeader; // row 0: a visible header that is no stop
    std::function<void(int)> select;
    std::function<bool()> goToTop; // true when the top took the selection
};

void select_next(const section_moves &m);
void select_previous(const section_moves &m);

}
