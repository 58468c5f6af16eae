// A toolbar entry's clicks: running the command, popping the menu (at once
// or after a long press) and dragging a command out as a drag item.
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/patcherview/patcherview.h"

#include "app/interface/jmenu_records.h"
#include "graphics/draw/draw_records.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/toolbar/patcher_toolbar_component.h"
#include "zov/jmenu.h"
#include "zov/jpopupmenu.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

double now_ms() { return juce::Time::getMillisecondCounterHiRes(); }

t_rect screen_rect(const juce::Component &c)
{
    const auto r = c.getScreenBounds();
    return {static_cast<double>(r.getX()), static_cast<double>(r.getY()), static_cast<double>(r.getWidth()),
            static_cast<double>(r.getHeight())};
}

}

void PatcherToolbarItemComponent::refreshToolbar()
{
    if (toolbar)
        toolbar->updateItemStates();
}

void PatcherToolbarItemComponent::clicked()
{
    if (menuShowing || !item)
        return;
    t_object *view = getActivePatcherview();
    t_object *window = patcherview_window_of(view);
    const auto anchor = localPointToGlobal(juce::Point<int>(0, getHeight()));
    if (hideCaptionOnClick)
        hideCaption();
    // The command may remake the toolbar and so delete this entry.
    juce::Component::SafePointer<PatcherToolbarItemComponent> self(this);
    if (!menu || (menu->flags & 4))
        jtoolbaritem_processclick(item, window, view, 0, anchor.x, anchor.y);
    else
        popupMenu(view);
    if (self)
        self->refreshToolbar();
}

void PatcherToolbarItemComponent::popupMenu(t_object *view)
{
    if (!menu)
        return;
    juce::Component::SafePointer<PatcherToolbarItemComponent> self(this);
    jmenu_update(menu, view);
    jmenu_invalidate(menu, view);
    t_jpopupmenu *popup = jpopupmenu_makefromjmenu_idbased(menu, nullptr, nullptr);
    if (!popup)
        return;
    jpopupmenu_setstandardstyle(popup, 1, 0, 11);
    t_symbol *commandName = menu->defaultcommand;
    t_jmenu *shown = menu;
    const bool below = toolbar && toolbar->getPosition() == PatcherToolbarComponent::top;
    // The entry looks pressed while its menu is open.
    menuShowing = true;
    if (commandName)
        jmenu_command_setstate(commandName, 1);
    refreshToolbar();
    const t_rect rect = screen_rect(*this);
    const int chosen = below ? jpopupmenu_popup_belowrect(popup, rect, 0) : jpopupmenu_popup_aboverect(popup, rect, 0);
    jpopupmenu_destroy(popup);
    if (commandName)
        jmenu_command_setstate(commandName, 0);
    if (!self)
        return;
    refreshToolbar();
    menuShowing = false;
    if (chosen > 0 && view) {
        t_object *window = patcherview_window_of(view);
        jmenu_processitem(shown, chosen, window);
    }
    if (view)
        object_method(view, gensym("updatecommand"), commandName);
    if (self)
        self->refreshToolbar();
}

void PatcherToolbarItemComponent::mouseDown(const juce::MouseEvent &e)
{
    // A context click (the right button, or control, which is Super here)
    // belongs to the toolbar's editor.
    if (e.mods.isRightButtonDown() || e.mods.testFlags(juce::ModifierKeys::superModifier))
        return;
    // A click on a window just made active finds the entries as the
    // inactive window left them until the toolbar paints again.
    if (toolbar)
        toolbar->followWindowActivity();
    holdPending = holdFired = false;
    if (menu && (menu->flags & 4) && isEnabled()) {
        holdPending = true;
        pressTime = now_ms();
        startTimer(500);
    }
    juce::ToolbarItemComponent::mouseDown(e);
}

void PatcherToolbarItemComponent::mouseDrag(const juce::MouseEvent &e)
{
    const bool draggable = isEnabled() && item && item->command && (item->command->flags & 0x400);
    if (holdPending) {
        if (!draggable) {
            juce::ToolbarItemComponent::mouseDrag(e);
            return;
        }
        if (getLocalBounds().contains(e.getPosition())) {
            // Still resting on the entry: the menu comes soon after a move late in the wait.
            if (now_ms() - pressTime > 400.0)
                startTimer(150);
            return;
        }
        holdPending = false;
        stopTimer();
    }
    if (!draggable) {
        juce::ToolbarItemComponent::mouseDrag(e);
        return;
    }
    if (menuShowing || !e.mouseWasDraggedSinceMouseDown())
        return;
    startCommandDrag(e);
}

void PatcherToolbarItemComponent::startCommandDrag(const juce::MouseEvent &e)
{
    t_object *drag = jdrag_new();
    if (!drag)
        return;
    jdrag_addsource(drag, &item->ob, nullptr);
    const char *text = jdrag_tostring(drag);
    const juce::String description = juce::String::fromUTF8(text ? text : "");
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (description.isEmpty() || !container || container->isDragAndDropActive())
        return;
    juce::Image image(juce::Image::ARGB, 24, 24, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(83, 88, 95));
        paintButtonArea(g, 24, 24, false, false);
    }
    image.multiplyAllAlphas(0.9f);
    const juce::Point<int> offset(-(e.x - getWidth() / 2) - 12, -(e.y - getHeight() / 2) - 12);
    container->startDragging(description, this, juce::ScaledImage(image, 1.0), true, &offset, &e.source);
}

void PatcherToolbarItemComponent::mouseUp(const juce::MouseEvent &e)
{
    hideCaption();
    stopTimer();
    if (holdPending && holdFired) {
        // The press opened the menu already: no click.
        holdPending = false;
        setState(isMouseOver() ? buttonOver : buttonNormal);
        return;
    }
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container && container->isDragAndDropActive() && !getContentCenterArea().contains(e.position)) {
        setState(buttonNormal);
        return;
    }
    juce::ToolbarItemComponent::mouseUp(e);
    holdPending = false;
}

void PatcherToolbarItemComponent::timerCallback()
{
    stopTimer();
    holdFired = true;
    t_object *view = getActivePatcherview();
    if (!holdPending || !view)
        return;
    t_object *window = patcherview_window_of(view);
    const auto anchor = localPointToGlobal(juce::Point<int>(0, getHeight()));
    juce::Component::SafePointer<PatcherToolbarItemComponent> self(this);
    jtoolbaritem_processclick(item, window, view, 1, anchor.x, anchor.y);
    // Without flag 8 the interface code popped the menu itself; popping it
    // here too would show it twice.
    if (self && menu && (menu->flags & 8))
        popupMenu(view);
}
