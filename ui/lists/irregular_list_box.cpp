#include "ui/lists/irregular_list_box.h"

namespace juce {

class IrregularListBox::RowComponent : public Component, public TooltipClient {
public:
    explicit RowComponent(IrregularListBox &o) : owner(o) {}
    ~RowComponent() override = default;

    void update(int newRow, bool isSelected)
    {
        if (row != newRow || selectedFlag != isSelected) {
            repaint();
            row = newRow;
            selectedFlag = isSelected;
        }
        if (IrregularListBoxModel *m = owner.getModel()) {
            setMouseCursor(m->getMouseCursorForRow(row));
            Component *given = m->refreshComponentForRow(row, isSelected, custom.release());
            custom.reset(given);
            if (custom) {
                addAndMakeVisible(*custom);
                custom->setBounds(getLocalBounds());
            }
        }
    }

    void mouseMove(const MouseEvent &e) override
    {
        if (isEnabled())
            if (IrregularListBoxModel *m = owner.getModel())
                m->listBoxItemMouseMoved(row, e.getEventRelativeTo(&owner));
    }
    void mouseExit(const MouseEvent &e) override
    {
        if (isEnabled())
            if (IrregularListBoxModel *m = owner.getModel())
                m->listBoxItemMouseMoved(-1, e.getEventRelativeTo(&owner));
    }
    void mouseDown(const MouseEvent &e) override
    {
        dragging = false;
        draggingToScroll = false;
        selectOnMouseUp = false;
        if (!isEnabled())
            return;
        if (!selectedFlag) {
            owner.selectRowsBasedOnModifierKeys(row, e.mods, false);
            if (IrregularListBoxModel *m = owner.getModel())
                m->listBoxItemClicked(row, e);
        } else
            selectOnMouseUp = true;
    }
    void mouseDrag(const MouseEvent &e) override
    {
        IrregularListBoxModel *m = owner.getModel();
        if (m && isEnabled() && e.mouseWasDraggedSinceMouseDown() && !dragging) {
            const SparseSet<int> rows = owner.getSelectedRows();
            if (!rows.isEmpty()) {
                const var description = m->getDragSourceDescription(rows);
                if (!(description.isVoid() || (description.isString() && description.toString().isEmpty()))) {
                    dragging = true;
                    owner.startDragAndDrop(e, rows, description, true);
                }
            }
        }
        if (!draggingToScroll)
            if (Viewport *v = owner.getViewport())
                draggingToScroll = v->isCurrentlyScrollingOnDrag();
    }
    void mouseUp(const MouseEvent &e) override
    {
        if (isEnabled() && selectOnMouseUp && !(dragging || draggingToScroll)) {
            owner.selectRowsBasedOnModifierKeys(row, e.mods, true);
            if (IrregularListBoxModel *m = owner.getModel())
                m->listBoxItemClicked(row, e);
        }
    }
    void mouseDoubleClick(const MouseEvent &e) override
    {
        if (isEnabled())
            if (IrregularListBoxModel *m = owner.getModel())
                m->listBoxItemDoubleClicked(row, e);
    }
    void paint(Graphics &g) override
    {
        if (IrregularListBoxModel *m = owner.getModel())
            m->paintListBoxItem(row, g, getWidth(), getHeight(), selectedFlag);
    }
    void resized() override
    {
        if (custom)
            custom->setBounds(getLocalBounds());
    }
    String getTooltip() override
    {
        IrregularListBoxModel *m = owner.getModel();
        return m ? m->getTooltipForRow(row) : String();
    }

    int getRow() const noexcept { return row; }

private:
    IrregularListBox &owner;
    std::unique_ptr<Component> custom;
    int row = -1;
    bool selectedFlag = false;
    bool dragging = false;
    bool draggingToScroll = false;
    bool selectOnMouseUp = false;
};

class IrregularListBox::ListViewport : public Viewport {
public:
    explicit ListViewport(IrregularListBox &o) : owner(o)
    {
        setWantsKeyboardFocus(false);
        auto content = std::make_unique<Component>();
        content->setWantsKeyboardFocus(false);
        setViewedComponent(content.release(), true);
    }

    // The first row whose bottom reaches y, or the last row; -1 with no rows.
    int rowReaching(int y) const
    {
        const int total = owner.getNumRows();
        int bottom = 0;
        for (int r = 0; r < total; ++r) {
            bottom += owner.getRowHeight(r);
            if (bottom >= y)
                return r;
        }
        return total - 1;
    }

    void updateVisibleArea(bool makeSureItUpdatesContent)
    {
        updated = false;
        Component *content = getViewedComponent();
        const int total = owner.getNumRows();
        int height = 0;
        for (int r = 0; r < total; ++r)
            height += owner.getRowHeight(r);
        int y = content->getY();
        const int h = getMaximumVisibleHeight();
        if (y + height < h && height > h)
            y = h - height;
        content->setBounds(content->getX(), y, getMaximumVisibleWidth(), height);
        if (makeSureItUpdatesContent && !updated)
            updateContents();
    }

    void updateContents()
    {
        updated = true;
        if (owner.getLineHeight() <= 0)
            return;
        const int y = getViewPositionY();
        const int h = getMaximumVisibleHeight();
        firstIndex = rowReaching(y);
        firstWholeIndex = rowReaching(y + owner.getLineHeight() - 1);
        lastWholeIndex = rowReaching(y + h - 1);
        const int needed = lastWholeIndex - firstIndex + 1;
        while (rows.size() > needed)
            rows.removeLast();
        while (rows.size() < needed) {
            auto *row = rows.add(new RowComponent(owner));
            getViewedComponent()->addAndMakeVisible(row);
        }
        const int width = getViewedComponent()->getWidth();
        for (int r = firstIndex; r <= lastWholeIndex; ++r) {
            RowComponent *c = rows[positiveModulo(r, rows.size())];
            c->setBounds(0, owner.getRowTop(r), width, owner.getRowHeight(r));
            c->update(r, owner.isRowSelected(r));
        }
        repaint();
    }

    void selectRow(int row, bool dontScroll, int lastSelected, int total, bool isMouseClick)
    {
        updated = false;
        const int top = owner.getRowTop(row);
        const int height = owner.getRowHeight(row);
        if (row <= firstWholeIndex && !dontScroll) {
            if (!(isMouseClick && row == firstWholeIndex && height > 1))
                setViewPosition(getViewPositionX(), top);
        } else if (row >= lastWholeIndex && !dontScroll) {
            const int onScreen = lastWholeIndex - firstWholeIndex;
            if (row < lastSelected + onScreen || onScreen >= total - 1 || isMouseClick) {
                if (!(isMouseClick && row == lastWholeIndex && height > 1))
                    setViewPosition(getViewPositionX(), jmax(0, top + height - getMaximumVisibleHeight()));
            } else {
                setViewPosition(getViewPositionX(), owner.getRowTop(jlimit(0, jmax(0, total - onScreen), row)));
            }
        }
        if (!updated)
            updateContents();
    }

    void paint(Graphics &g) override
    {
        if (isOpaque())
            g.fillAll(owner.findColour(ListBox::backgroundColourId));
        if (IrregularListBoxModel *m = owner.getModel())
            m->paintBackground(g, 0, 0, owner.getWidth(), owner.getHeight());
    }

    bool keyPressed(const KeyPress &key) override
    {
        if (respondsToKey(key)) {
            const auto mods = key.getModifiers();
            if (!mods.isAnyModifierKeyDown() || (mods == ModifierKeys::shiftModifier && owner.multipleSelection))
                return false;
        }
        return Viewport::keyPressed(key);
    }

    void visibleAreaChanged(const Rectangle<int> &) override
    {
        updateVisibleArea(true);
        if (IrregularListBoxModel *m = owner.getModel())
            m->listWasScrolled();
    }

    RowComponent *componentFor(int row) const
    {
        if (rows.isEmpty() || row < firstIndex || row > lastWholeIndex)
            return nullptr;
        return rows[positiveModulo(row, rows.size())];
    }

    int firstIndex = 0, firstWholeIndex = 0, lastWholeIndex = 0;
    OwnedArray<RowComponent> rows;

private:
    static int positiveModulo(int a, int n) { return ((a % n) + n) % n; }

    IrregularListBox &owner;
    bool updated = false;
};

IrregularListBox::IrregularListBox(const String &name, IrregularListBoxModel *m)
    : Component(name), model(m), viewport(std::make_unique<ListViewport>(*this))
{
    addAndMakeVisible(*viewport);
    setWantsKeyboardFocus(true);
    applyOpacity();
}

IrregularListBox::~IrregularListBox()
{
    // The rows go last to first, before the viewport.
    while (!viewport->rows.isEmpty())
        viewport->rows.removeLast();
}

void IrregularListBox::applyOpacity()
{
    const bool opaque = findColour(ListBox::backgroundColourId).isOpaque();
    setOpaque(opaque);
    viewport->setOpaque(opaque);
    repaint();
}

int IrregularListBox::getRowHeight(int row) const
{
    return lineHeight * (model ? model->getLinesForRow(row) : 1);
}

int IrregularListBox::getRowTop(int row) const
{
    int top = 0;
    for (int r = 0; r < row; ++r)
        top += getRowHeight(r);
    return top;
}

int IrregularListBox::getFirstIndex() const noexcept
{
    return viewport->firstIndex;
}

int IrregularListBox::getLastWholeIndex() const noexcept
{
    return viewport->lastWholeIndex;
}

Component *IrregularListBox::getComponentForRow(int row) const
{
    return viewport->componentFor(row);
}

Viewport *IrregularListBox::getViewport() const noexcept
{
    return viewport.get();
}

void IrregularListBox::updateContent()
{
    initialUpdateDone = true;
    totalRows = model ? model->getNumRows() : 0;
    bool changed = false;
    if (!selected.isEmpty() && selected[selected.size() - 1] >= totalRows) {
        selected.removeRange({totalRows, std::numeric_limits<int>::max()});
        anchor = selected.isEmpty() ? -1 : selected[0];
        changed = true;
    }
    viewport->updateVisibleArea(isVisible());
    viewport->resized();
    if (changed && model)
        model->selectedRowsChanged(anchor);
}

void IrregularListBox::setLineHeight(int newHeight)
{
    lineHeight = jmax(1, newHeight);
    viewport->setSingleStepSizes(20, lineHeight);
    updateContent();
}

void IrregularListBox::selectRowInternal(int row, bool dontScroll, bool deselectOthersFirst, bool isMouseClick)
{
    if (!multipleSelection)
        deselectOthersFirst = true;
    if (selected.contains(row) && !(deselectOthersFirst && selected.size() > 1))
        return;
    if (row >= 0 && row < totalRows) {
        if (deselectOthersFirst)
            selected.clear();
        selected.addRange({row, row + 1});
        if (getHeight() == 0 || getWidth() == 0)
            dontScroll = true;
        viewport->selectRow(row, dontScroll, anchor, totalRows, isMouseClick);
        anchor = row;
        if (model)
            model->selectedRowsChanged(row);
    } else if (deselectOthersFirst) {
        deselectAllRows();
    }
}

void IrregularListBox::selectRangeOfRows(int first, int last, bool dontScrollToShowThisRange)
{
    if (multipleSelection && first != last) {
        const int highest = jmax(0, totalRows - 1);
        first = jlimit(0, highest, first);
        last = jlimit(0, highest, last);
        selected.addRange({jmin(first, last), jmax(first, last) + 1});
        selected.removeRange({last, last + 1});
    }
    // The clamped last row becomes the anchor (command-A keeps the last row).
    selectRowInternal(last, dontScrollToShowThisRange, false, true);
}

void IrregularListBox::selectRowsBasedOnModifierKeys(int row, ModifierKeys mods, bool isMouseUp)
{
    if (multipleSelection && mods.isCommandDown()) {
        if (selected.contains(row))
            deselectRow(row);
        else
            selectRowInternal(row, false, false, true);
    } else if (multipleSelection && mods.isShiftDown() && anchor >= 0) {
        selectRangeOfRows(anchor, row);
    } else if (!(mods.isPopupMenu() && selected.contains(row))) {
        selectRowInternal(row, false, !(multipleSelection && !isMouseUp && selected.contains(row)), true);
    }
}

void IrregularListBox::deselectRow(int row)
{
    if (!selected.contains(row))
        return;
    selected.removeRange({row, row + 1});
    if (row == anchor)
        anchor = selected.isEmpty() ? -1 : selected[0];
    viewport->updateContents();
    if (model)
        model->selectedRowsChanged(anchor);
}

void IrregularListBox::deselectAllRows()
{
    if (selected.isEmpty())
        return;
    selected.clear();
    anchor = -1;
    viewport->updateContents();
    if (model)
        model->selectedRowsChanged(-1);
}

void IrregularListBox::scrollToEnsureRowIsOnscreen(int row)
{
    if (row < viewport->firstWholeIndex)
        viewport->setViewPosition(viewport->getViewPositionX(), getRowTop(row));
    else if (row >= viewport->lastWholeIndex)
        viewport->setViewPosition(viewport->getViewPositionX(),
                                  jmax(0, getRowTop(row) + getRowHeight(row) - viewport->getMaximumVisibleHeight()));
}

int IrregularListBox::getVisibleRowWidth() const noexcept
{
    return viewport->getViewWidth();
}

Rectangle<int> IrregularListBox::getRowArea(int row) const
{
    return {viewport->getX(), viewport->getY() + getRowTop(row) - viewport->getViewPositionY(),
            viewport->getViewedComponent()->getWidth(), getRowHeight(row)};
}

void IrregularListBox::repaintRow(int row)
{
    repaint(getRowArea(row));
}

void IrregularListBox::startDragAndDrop(const MouseEvent &e, const SparseSet<int> &rows, const var &description,
                                        bool allowDraggingToOtherWindows)
{
    auto *container = DragAndDropContainer::findParentDragContainerFor(this);
    if (!container)
        return;
    int x = 0, y = 0;
    const ScaledImage image = createSnapshotOfRows(rows, x, y);
    const Point<int> offset = Point<int>(x, y) - e.getEventRelativeTo(this).getPosition();
    container->startDragging(description, this, image, allowDraggingToOtherWindows, &offset, &e.source);
}

ScaledImage IrregularListBox::createSnapshotOfRows(const SparseSet<int> &rows, int &imageX, int &imageY)
{
    const int top = viewport->getViewPositionY();
    int first = -1;
    if (getWidth() > 0) {
        int y = 0;
        for (int r = 0; r < totalRows; ++r) {
            const int h = getRowHeight(r);
            if (top >= y && top < y + h) {
                first = r;
                break;
            }
            y += h;
        }
    }
    Rectangle<int> area;
    Array<RowComponent *> counted;
    const int visible = visibleRowCount();
    for (int i = visible + 1; i >= 0; --i) {
        const int r = first + i;
        if (first < 0 || !rows.contains(r))
            continue;
        if (RowComponent *c = viewport->componentFor(r)) {
            counted.add(c);
            area = area.getUnion(getLocalArea(c, c->getLocalBounds()));
        }
    }
    area = area.getIntersection(getLocalBounds());
    imageX = area.getX();
    imageY = area.getY();
    Image snapshot(Image::ARGB, jmax(1, area.getWidth()), jmax(1, area.getHeight()), true);
    for (RowComponent *c : counted) {
        const Point<int> pos = getLocalPoint(c, Point<int>()) - area.getPosition();
        Graphics g(snapshot);
        g.reduceClipRegion(c->getLocalBounds() + pos);
        g.beginTransparencyLayer(0.6f);
        g.setOrigin(pos);
        c->paintEntireComponent(g, false);
        g.endTransparencyLayer();
    }
    return ScaledImage(snapshot, 1.0);
}

int IrregularListBox::visibleRowCount() const
{
    const int h = viewport->getViewHeight();
    if (h <= 0)
        return 1;
    const int first = viewport->rowReaching(viewport->getViewPositionY());
    int index = first;
    int accumulated = 0;
    while (index < totalRows - 1) {
        accumulated += getRowHeight(index);
        if (accumulated >= h)
            break;
        ++index;
    }
    return index - first + 1;
}

void IrregularListBox::mouseMove(const MouseEvent &e)
{
    if (model)
        model->listBoxItemMouseMoved(-1, e);
}

void IrregularListBox::mouseExit(const MouseEvent &e)
{
    mouseMove(e);
}

void IrregularListBox::mouseUp(const MouseEvent &e)
{
    if (e.mouseWasClicked() && model)
        model->backgroundClicked(e);
}

void IrregularListBox::mouseWheelMove(const MouseEvent &e, const MouseWheelDetails &wheel)
{
    bool used = false;
    if (wheel.deltaX != 0.0f && viewport->getHorizontalScrollBar().isVisible()) {
        used = true;
        viewport->mouseWheelMove(e.getEventRelativeTo(viewport.get()), wheel);
    } else if (wheel.deltaY != 0.0f && viewport->getVerticalScrollBar().isVisible()) {
        used = true;
        viewport->mouseWheelMove(e.getEventRelativeTo(viewport.get()), wheel);
    }
    if (!used)
        Component::mouseWheelMove(e, wheel);
}

void IrregularListBox::visibilityChanged()
{
    viewport->updateVisibleArea(true);
}

void IrregularListBox::parentHierarchyChanged()
{
    applyOpacity();
}

void IrregularListBox::colourChanged()
{
    applyOpacity();
}

void IrregularListBox::paint(Graphics &)
{
    if (!initialUpdateDone)
        updateContent();
}

void IrregularListBox::resized()
{
    viewport->setBoundsInset(BorderSize<int>());
    viewport->setSingleStepSizes(20, lineHeight);
    viewport->updateVisibleArea(false);
}

bool IrregularListBox::keyStateChanged(bool isKeyDown)
{
    return isKeyDown && (KeyPress::isKeyCurrentlyDown(KeyPress::upKey) ||
                         KeyPress::isKeyCurrentlyDown(KeyPress::pageUpKey) ||
                         KeyPress::isKeyCurrentlyDown(KeyPress::downKey) ||
                         KeyPress::isKeyCurrentlyDown(KeyPress::pageDownKey) ||
                         KeyPress::isKeyCurrentlyDown(KeyPress::homeKey) ||
                         KeyPress::isKeyCurrentlyDown(KeyPress::endKey) ||
                         KeyPress::isKeyCurrentlyDown(KeyPress::returnKey));
}

bool IrregularListBox::keyPressed(const KeyPress &key)
{
    const int visible = visibleRowCount();
    const bool extend = multipleSelection && anchor >= 0 && key.getModifiers().isShiftDown();
    const int from = anchor >= 0 ? anchor : 0;
    auto select = [this](int row) { selectRowInternal(row, false, true, false); };
    const int code = key.getKeyCode();
    if (code == KeyPress::upKey) {
        if (extend)
            selectRangeOfRows(anchor, anchor - 1);
        else
            select(jmax(0, anchor - 1));
    } else if (code == KeyPress::downKey) {
        if (extend)
            selectRangeOfRows(anchor, anchor + 1);
        else
            select(jmin(totalRows - 1, from + 1));
    } else if (code == KeyPress::pageUpKey) {
        if (extend)
            selectRangeOfRows(anchor, anchor - visible);
        else
            select(jmax(0, from - visible));
    } else if (code == KeyPress::pageDownKey) {
        if (extend)
            selectRangeOfRows(anchor, anchor + visible);
        else
            select(jmin(totalRows - 1, from + visible));
    } else if (code == KeyPress::homeKey) {
        if (extend)
            selectRangeOfRows(anchor, 0);
        else
            select(0);
    } else if (code == KeyPress::endKey) {
        if (extend)
            selectRangeOfRows(anchor, totalRows - 1);
        else
            select(totalRows - 1);
    } else if (code == KeyPress::returnKey && isRowSelected(anchor)) {
        if (model)
            model->returnKeyPressed(anchor);
    } else if ((code == KeyPress::deleteKey || code == KeyPress::backspaceKey) && isRowSelected(anchor)) {
        if (model)
            model->deleteKeyPressed(anchor);
    } else if (multipleSelection && key == KeyPress('a', ModifierKeys::commandModifier, 0)) {
        selectRangeOfRows(0, std::numeric_limits<int>::max());
    } else {
        return false;
    }
    return true;
}

}
