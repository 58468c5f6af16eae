/*
 * Draws the results list and turns mouse and key input into requests to the box's controller. Row
 * components receive the mouse and pass clicks, menus and drags to the model, which asks the
 * controller through the results_ helpers. The list box holds the selection, while
 * ResultsComponent holds the active preview row, its playing state and progress, which the rows
 * read when they paint. The box pointer becomes null when the box is freed first, so it is tested
 * before use. The model's suppress flag keeps selection changes from being reported to the
 * controller.
 */
#include "browsers/window/results_component.h"

#include "app/ui/theme_colour.h"
#include "browsers/playcircle.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/menu/jpopupmenu_records.h"

#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>

using namespace zov_browsers;

namespace {

juce::Colour colour_of(const t_jrgba &c)
{
    return juce_color_from_jrgba(&c);
}

// Does nothing for a null box or a controller without the method, so callers needn't check either.
void send_row(t_results *x, const char *name, int row)
{
    if (x && results_answers(x, name))
        object_method(x->controller, results_selector(x, name), reinterpret_cast<void *>(static_cast<long>(row)));
}

}

namespace zov_browsers {

// The drag object is made at the first source that isn't null, so a list of nulls gives an empty
// string, which callers take as nothing to drag.
juce::String browser_dragtext(const std::vector<t_object *> &sources)
{
    t_object *drag = nullptr;
    for (t_object *source : sources) {
        if (!source)
            continue;
        if (!drag)
            drag = jdrag_new();
        jdrag_addsource(drag, source, nullptr);
    }
    const char *text = drag ? jdrag_tostring(drag) : nullptr;
    return text ? juce::String::fromUTF8(text) : juce::String();
}

int browser_popupmenu(long count, t_symbol **labels)
{
    if (count <= 0 || !labels)
        return 0;
    DarkStylePopupMenu menu(0, nullptr);
    // Item ids start at 1 because the menu returns 0 when it is dismissed; callers can therefore
    // treat 0 as no choice. A null label still gets its item, with empty text, so the ids stay in
    // step with the array.
    for (long i = 0; i < count; ++i)
        menu.addItem(static_cast<int>(i + 1), juce::String::fromUTF8(labels[i] ? labels[i]->s_name : ""));
    const juce::Point<int> at = juce::Desktop::getMousePosition();
    return menu.showMenu(juce::PopupMenu::Options().withTargetScreenArea(juce::Rectangle<int>(at.x, at.y, 1, 1)));
}

}

// ----- the model -----

int Results::getNumRows()
{
    // The count is asked afresh on each call and nothing is cached here.
    return component.box ? static_cast<int>(results_asklong(component.box, "count", 0)) : 0;
}

void Results::paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected)
{
    paintListBoxItemInternal(row, g, 0, width, height, selected);
}

// textStart shifts the text to the right of the play circle. With a 22-pixel row that can preview
// and an indent of 5, text starts at 27; with a submenu, 20 replaces the indent and it starts at
// 42.
void Results::paintListBoxItemInternal(int row, juce::Graphics &g, int textStart, int width, int height,
                                       bool selected)
{
    t_results *x = component.box;
    if (!x)
        return;
    // The presets are fully transparent, so without itemcolors the row shows nothing.
    t_jrgba background{0, 0, 0, 0}, selection{0, 0, 0, 0}, text{0, 0, 0, 0};
    if (results_answers(x, "itemcolors"))
        object_method(x->controller, results_selector(x, "itemcolors"), reinterpret_cast<void *>(static_cast<long>(row)),
                      reinterpret_cast<void *>(static_cast<long>(selected)), &background, &selection, &text);
    g.setColour(colour_of(background));
    g.fillRect(0, 0, width, height);
    if (selection.alpha > 0) {
        g.setColour(colour_of(selection));
        g.drawRect(0, 0, width, height, 2);
    }
    const std::string label = results_itemtext(x, row, selected);
    g.setColour(colour_of(text));
    int start = static_cast<int>(x->indent);
    // The two arrows span x 7 to 13 regardless of textStart, inside the 14-pixel strip that
    // listBoxItemClickedPossiblyUsingMenu tests.
    if (results_asklong(x, "itemsubmenucount", 0, row) != 0) {
        const float h = height / 2.0f;
        juce::Path p;
        p.addTriangle(10, h - 6, 7, h - 2, 13, h - 2);
        p.addTriangle(10, h + 6, 7, h + 2, 13, h + 2);
        g.fillPath(p);
        start = 20;
    }
    start += textStart;
    // No room is left for text, and the width passed to drawText would be zero or negative.
    if (start >= width)
        return;
    t_symbol *fontname = jbox_get_fontname(&x->box.b_ob);
    juce::Font font(fontname && *fontname->s_name ? fontname->s_name : "Arial", 14.0f, juce::Font::plain);
    const double size = jbox_get_fontsize(&x->box.b_ob);
    if (size > 0)
        font.setHeight(static_cast<float>(size));
    g.setFont(font);
    g.drawText(juce::String::fromUTF8(label.c_str()), start, 0, width - start, height,
               juce::Justification::centredLeft, true);
}

// The list box recycles row components, so an existing one may come in for another row. Ownership
// follows the JUCE contract: the component is either returned for reuse or deleted here. It
// repaints only when its row or selected state changes, so changed row text needs a repaint from
// elsewhere, as refresh does.
juce::Component *Results::refreshComponentForRow(int row, bool selected, juce::Component *existing)
{
    auto *c = dynamic_cast<ResultsRowComponent *>(existing);
    if (!c) {
        delete existing;
        c = new ResultsRowComponent(component, row);
    }
    if (c->row != row || c->rowselected != selected) {
        c->row = row;
        c->rowselected = selected;
        c->repaint();
    }
    return c;
}

juce::String Results::getNameForRow(int row)
{
    return component.box ? juce::String::fromUTF8(results_itemtext(component.box, row, false).c_str()) : juce::String();
}

void Results::listBoxItemDoubleClicked(int row, const juce::MouseEvent &)
{
    send_row(component.box, "itemdblclick", row);
}

void Results::selectedRowsChanged(int lastRow)
{
    // -1 means nothing is selected, which isn't reported.
    if (lastRow == -1 || suppress)
        return;
    send_row(component.box, "itemselected", lastRow);
}

// A void result tells mouseDrag that there is nothing to drag. Null sources may go into the list,
// since browser_dragtext skips them.
juce::var Results::getDragSourceDescription(const juce::SparseSet<int> &rows)
{
    t_results *x = component.box;
    if (!x || !results_answers(x, "getdrag"))
        return {};
    std::vector<t_object *> sources;
    for (int i = 0; i < rows.size(); ++i) {
        t_object *source = nullptr;
        object_method(x->controller, results_selector(x, "getdrag"),
                      reinterpret_cast<void *>(static_cast<long>(rows[i])), &source);
        sources.push_back(source);
    }
    const juce::String text = browser_dragtext(sources);
    return text.isEmpty() ? juce::var() : juce::var(text);
}

void Results::contextualMenu(int row)
{
    t_results *x = component.box;
    if (!x || !results_answers(x, "getcontextmenu"))
        return;
    long count = 0;
    t_symbol **labels = nullptr;
    object_method(x->controller, results_selector(x, "getcontextmenu"), reinterpret_cast<void *>(static_cast<long>(row)),
                  &count, &labels);
    if (const int chosen = browser_popupmenu(count, labels)) {
        // The box can be freed while the menu is open, which clears component.box, so it is tested
        // again before x is used.
        if (component.box && results_answers(x, "contextmenu"))
            object_method(x->controller, results_selector(x, "contextmenu"),
                          reinterpret_cast<void *>(static_cast<long>(row)),
                          reinterpret_cast<void *>(static_cast<long>(chosen)));
    }
    // The array is ours to free whether or not an item was chosen; the symbols in it are not.
    if (labels)
        sysmem_freeptr(labels);
}

bool Results::listBoxItemClickedPossiblyUsingMenu(int row, const juce::MouseEvent &e)
{
    t_results *x = component.box;
    // Only a click in the strip with the arrows, on a row that has a submenu, opens it.
    if (!x || e.x > 14 || results_asklong(x, "itemsubmenucount", 0, row) == 0)
        return false;
    // Goes through the box's popup message, which adds the row's screen rectangle and calls the
    // controller. The true result makes mouseDown hold back the selection report.
    object_method(&x->box.b_ob, gensym("popup"), results_selector(x, "itemsubmenupopup"),
                  reinterpret_cast<void *>(static_cast<long>(row)));
    return true;
}

// ----- type-to-select -----

bool NavigableListBox::keyPressed(const juce::KeyPress &key)
{
    const juce::uint32 now = juce::Time::getApproximateMillisecondCounter();
    // The list box gets the key first, so its own navigation keys keep working, and using one ends
    // the typed search.
    if (juce::ListBox::keyPressed(key)) {
        typed.clear();
        return true;
    }
    // "b" then "r" within a second searches for "br"; after a longer pause "r" starts afresh. The
    // unsigned difference stays right when the counter wraps.
    if (now - lastkeytime > 1000)
        typed.clear();
    const juce::juce_wchar c = key.getTextCharacter();
    // Whitespace is left unhandled, so it can't be part of a search.
    if (c == 0 || juce::CharacterFunctions::isWhitespace(c))
        return false;
    typed += juce::String::charToString(c).toStdString();
    lastkeytime = now;
    search();
    return true;
}

// A negative result means no rows. Selecting a new row reports itemselected to the controller,
// just as a click does.
void NavigableListBox::search()
{
    const long best = box ? results_typesearch(box, typed) : -1;
    if (best < 0)
        return;
    selectRow(static_cast<int>(best));
    scrollToEnsureRowIsOnscreen(static_cast<int>(best));
}

// ----- one row -----

void ResultsRowComponent::mouseEnter(const juce::MouseEvent &)
{
    t_results *x = component.box;
    // Sent for any row, whether or not it can be previewed; only the hover circle depends on
    // canpreview.
    send_row(x, "displayinfo", row);
    if (x && results_askflag(x, "canpreview")) {
        hover = true;
        repaint();
    }
}

void ResultsRowComponent::mouseExit(const juce::MouseEvent &)
{
    if (component.box && results_askflag(component.box, "canpreview")) {
        hover = false;
        repaint();
    }
}

void ResultsRowComponent::mouseDown(const juce::MouseEvent &e)
{
    t_results *x = component.box;
    dragtried = false;
    if (!x)
        return;
    // The order of these tests matters. The leftmost square, as wide as the row is high, belongs
    // to the play circle and takes the press before selection or menus see it: in a 22-pixel row,
    // x from 0 to 21. The press stops the preview only if this row is active and playing;
    // otherwise it starts it.
    if (e.x < getHeight() && results_askflag(x, "canpreview")) {
        setPreviewState(!(component.activerow == row && component.playing));
        repaint();
        return;
    }
    if (e.getNumberOfClicks() > 1) {
        component.model.listBoxItemDoubleClicked(row, e);
        return;
    }
    // A context menu click leaves the selection as it is.
    if (e.mods.isPopupMenu()) {
        component.model.contextualMenu(row);
        return;
    }
    const bool menu = component.model.listBoxItemClickedPossiblyUsingMenu(row, e);
    // The row is still selected when its submenu was opened, but the controller isn't sent
    // itemselected. The flag must be cleared afterwards, or later selections would go unreported.
    component.model.suppress = menu;
    if (row < 0)
        component.listbox.deselectAllRows();
    else
        component.listbox.selectRowsBasedOnModifierKeys(row, e.mods, false);
    component.model.suppress = false;
}

void ResultsRowComponent::mouseDrag(const juce::MouseEvent &e)
{
    // Drag events keep arriving while the mouse moves, so dragtried limits the getdrag requests to
    // one attempt per press; mouseDown resets it.
    if (dragtried || !e.mouseWasDraggedSinceMouseDown() || component.listbox.getNumSelectedRows() == 0)
        return;
    dragtried = true;
    const juce::var description = component.model.getDragSourceDescription(component.listbox.getSelectedRows());
    if (description.isVoid() || description.toString().isEmpty())
        return;
    dragging = true;
    if (auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this))
        container->startDragging(description, this, juce::ScaledImage(), true);
}

void ResultsRowComponent::mouseUp(const juce::MouseEvent &)
{
    dragging = false;
}

void ResultsRowComponent::paint(juce::Graphics &g)
{
    t_results *x = component.box;
    if (!x)
        return;
    const bool preview = results_askflag(x, "canpreview");
    // Rows that can preview give up a square of their own height at the left, matching the area
    // mouseDown tests.
    component.model.paintListBoxItemInternal(row, g, preview ? getHeight() : 0, getWidth(), getHeight(), rowselected);
    if (!preview)
        return;
    const bool active = component.activerow == row;
    if (hover || active || (rowselected && results_askflag(x, "isautopreviewing")))
        paintPlayCircle(g, active);
}

void ResultsRowComponent::paintPlayCircle(juce::Graphics &g, bool active)
{
    const int h = getHeight();
    // Only the active row shows progress; a circle shown for hover or auto-preview gets an empty
    // arc.
    const playcircle_figure f = playcircle_layout(h, h, active ? component.progress : 0);
    const juce::PathStrokeType stroke(3.0f);
    juce::Path ring;
    ring.addEllipse(static_cast<float>(f.cx - f.rx), static_cast<float>(f.cy - f.ry), static_cast<float>(2 * f.rx),
                    static_cast<float>(2 * f.ry));
    g.setColour(juce::Colour(160, 160, 160));
    g.strokePath(ring, stroke);
    juce::Path arc;
    // Angle 0 is the top in JUCE, and the sweep runs clockwise.
    arc.addCentredArc(static_cast<float>(f.cx), static_cast<float>(f.cy), static_cast<float>(f.rx),
                      static_cast<float>(f.ry), 0.0f, 0.0f, static_cast<float>(f.sweep), true);
    g.setColour(theme_colour("toolbar_enabled_off"));
    g.strokePath(arc, stroke);
    const float x = static_cast<float>(f.x), y = static_cast<float>(f.y);
    const float w = static_cast<float>(f.width), hh = static_cast<float>(f.height);
    // Pause bars take 0.4 of the width each with a gap of 0.2: for a width of 10, 0 to 4 and 6 to
    // 10. A row that isn't playing gets the triangle.
    if (active && component.playing) {
        g.fillRect(x, y, 0.4f * w, hh);
        g.fillRect(x + 0.6f * w, y, 0.4f * w, hh);
    } else {
        juce::Path triangle;
        triangle.addTriangle(x + 0.1f * w, y, x + w, y + hh / 2, x + 0.1f * w, y + hh);
        g.fillPath(triangle);
    }
}

// Works in two passes with setActivePreviewRow. When the state differs, that method stores it and
// calls back here; the state then matches and the controller is told. Clicking idle row 3 thus
// sets activerow to 3 and playing to true, then sends one setpreviewstate.
void ResultsRowComponent::setPreviewState(bool on)
{
    if (component.activerow != row || component.playing != on) {
        // The active row's component reports, which is this one.
        component.setActivePreviewRow(row, on);
        return;
    }
    repaint();
    if (t_results *x = component.box; x && results_answers(x, "setpreviewstate"))
        object_method(x->controller, results_selector(x, "setpreviewstate"), x,
                      reinterpret_cast<void *>(static_cast<long>(row)), reinterpret_cast<void *>(static_cast<long>(on)));
}

// ----- the component -----

ResultsComponent::ResultsComponent(t_results *b) : box(b), model(*this), listbox(b, &model)
{
    // Row height and multiple selection are read once, here, so b must not be null. A height of 0
    // or less from the controller is raised to 1.
    rowheight = static_cast<int>(results_asklong(b, "getrowheight", 22));
    listbox.setRowHeight(std::max(1, rowheight));
    listbox.setMultipleSelectionEnabled(b->multiselect != 0);
    listbox.setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listbox.setOutlineThickness(0);
    addAndMakeVisible(listbox);
}

ResultsComponent::~ResultsComponent()
{
    // A newer view may have put its own component in the box, and that pointer must stay.
    if (box && box->component == this)
        box->component = nullptr;
    // Detaches the list box so that it can't call the model while the members are being destroyed.
    listbox.setModel(nullptr);
}

void ResultsComponent::paint(juce::Graphics &g)
{
    // The list box's own background is transparent, so this colour shows behind the rows.
    if (box && box->bgcolor.alpha != 0)
        g.fillAll(colour_of(box->bgcolor));
}

void ResultsComponent::resized()
{
    listbox.setBounds(getLocalBounds());
}

// Clearing the selection is kept from the controller by suppress. updateContent then reads the new
// row count, and the repaints are needed because recycled rows with an unchanged row and selected
// state don't repaint themselves.
void ResultsComponent::refresh()
{
    model.suppress = true;
    listbox.deselectAllRows();
    model.suppress = false;
    listbox.updateContent();
    listbox.scrollToEnsureRowIsOnscreen(0);
    listbox.repaint();
    repaint();
}

void ResultsComponent::repaintRow(int row)
{
    listbox.repaintRow(row);
    // A row scrolled out of view may have no component, hence the null test.
    if (auto *c = listbox.getComponentForRowNumber(row))
        c->repaint();
}

t_rect ResultsComponent::rowScreenRect(int row) const
{
    // The position is relative to the list box's top-left corner and so allows for scrolling, as
    // localAreaToGlobal needs.
    const juce::Rectangle<int> local = listbox.getRowPosition(row, true);
    const juce::Rectangle<int> screen = listbox.localAreaToGlobal(local);
    return {static_cast<double>(screen.getX()), static_cast<double>(screen.getY()),
            static_cast<double>(screen.getWidth()), static_cast<double>(screen.getHeight())};
}

void ResultsComponent::setActivePreviewProgress(double p)
{
    // Stored even when no row is active; the next active row to paint uses it.
    progress = p;
    if (activerow >= 0)
        repaintRow(static_cast<int>(activerow));
}

void ResultsComponent::setActivePreviewRow(long row, bool on)
{
    // Ends the exchange with the controller: if it answers setpreviewstate by sending the same
    // state back, nothing more happens.
    if (row == activerow && on == playing)
        return;
    const long old = activerow;
    activerow = row;
    playing = on;
    // The previous row must redraw to lose its active circle.
    if (old >= 0)
        repaintRow(static_cast<int>(old));
    if (row < 0)
        return;
    repaintRow(static_cast<int>(row));
    // The controller is told through the row's component, so a row without one on screen changes
    // state here without sending setpreviewstate.
    if (auto *c = dynamic_cast<ResultsRowComponent *>(listbox.getComponentForRowNumber(static_cast<int>(row))))
        c->setPreviewState(on);
}

void ResultsComponent::selectOnly(long row)
{
    if (row < 0)
        listbox.deselectAllRows();
    else
        listbox.selectRow(static_cast<int>(row));
}

// Rows come out in ascending order, not in the order they were selected.
std::vector<long> ResultsComponent::selectedRows() const
{
    std::vector<long> rows;
    const juce::SparseSet<int> set = listbox.getSelectedRows();
    for (int i = 0; i < set.size(); ++i)
        rows.push_back(set[i]);
    return rows;
}

void ResultsComponent::selectRows(const std::vector<long> &rows)
{
    juce::SparseSet<int> set;
    // Ranges are half-open, so row 4 is added as 4 to 5; duplicates merge.
    for (long r : rows)
        set.addRange({static_cast<int>(r), static_cast<int>(r) + 1});
    // The notification reaches selectedRowsChanged, so setting rows from a message also reports
    // itemselected.
    listbox.setSelectedRows(set, juce::sendNotification);
}
