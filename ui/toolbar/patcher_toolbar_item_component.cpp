/*
 * Shows one toolbar entry, which stands for a command, a menu or a control, and the caption bubble
 * that appears over it. The constructor looks the item's name up once, and the record found
 * decides the icons, the caption text and the size from then on. A control brings its own object,
 * whose component fills the entry. Entering with the mouse builds the caption from the entry's
 * state, and leaving hides it and tells the toolbar the time, so that the next entry's caption can
 * follow without delay. The active patcher view is asked for visibility and for extra caption
 * text.
 */
#include "ui/toolbar/patcher_toolbar_item_component.h"

#include "app/interface/jmenu_records.h"
#include "app/interface/key_commands.h"
#include "app/ui/theme_colour.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/toolbar/patcher_toolbar_component.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

namespace {

// Null and empty symbols both count as unnamed, which lets an empty caption fall back to the
// label.
bool named(const t_symbol *s) { return s && s->s_name[0]; }

}

PatcherToolbarItemComponent::PatcherToolbarItemComponent(PatcherToolbarComponent *toolbar, int itemId,
                                                         t_jtoolbaritem *item)
    : juce::ToolbarItemComponent(itemId, {}, true), item(item), toolbar(toolbar)
{
    // An entry without an item stays blank: no record, icons or control.
    if (!item)
        return;
    t_symbol *iconName = nullptr, *downIconName = nullptr;
    // The first lookup that succeeds wins, so a name known both as a command and as a menu is
    // treated as a command. Other methods test the records in this same order.
    if ((command = jcommand_lookup(item->name))) {
        iconName = command->icon;
        downIconName = command->downicon;
        hideCaptionOnClick = (command->flags & 0x40) != 0;
        if (command->flags & 0x80)
            glow = std::make_unique<juce::GlowEffect>();
    } else if ((menu = jmenu_lookup(item->name))) {
        iconName = menu->icon;
        downIconName = menu->downicon;
        hideCaptionOnClick = true;
        // A press opens the menu at once unless a click runs its command.
        if (!(menu->flags & 4))
            setTriggeredOnMouseDown(true);
    } else if ((control = jcontrol_lookup(item->name))) {
        makeControl();
    }
    icon = createDrawableForIcon(iconName);
    downIcon = createDrawableForIcon(downIconName);
}

void PatcherToolbarItemComponent::makeControl()
{
    // A class that cannot be made leaves the entry empty.
    controlObject = static_cast<t_object *>(object_new(_sym_nobox, control->classname, this, control));
    if (!controlObject)
        return;
    juce::Component *made = nullptr;
    // The object makes the component, but the entry owns it from here on and deletes it.
    object_method(controlObject, gensym("createcomponent"), &made);
    if (!made)
        return;
    controlComponent.reset(made);
    addAndMakeVisible(made);
}

PatcherToolbarItemComponent::~PatcherToolbarItemComponent()
{
    stopTimer();
    // The caption was made with a pointer to this entry, so it goes first.
    hideCaption();
    // The object may not touch its component once it goes.
    controlComponent.reset();
    if (controlObject)
        object_free(controlObject);
}

t_object *PatcherToolbarItemComponent::getActivePatcherview() const
{
    // Searches the present parents, so the result is null while the toolbar is not inside a frame.
    // Callers have to allow for that.
    const auto *frame = toolbar ? toolbar->findParentComponentOfClass<PatcherFrameComponent>() : nullptr;
    return frame ? frame->getActivePatcherview() : nullptr;
}

// Joins the translated text, the view's extra information and the key. The text "Lock", an answer
// "2 views" and the key "E" give "Lock - 2 views  (E)", with thin spaces inside the brackets. A
// toggled entry prefers its down caption, and an unnamed caption gives way to the label.
juce::String PatcherToolbarItemComponent::getCaption() const
{
    const bool toggled = getToggleState();
    t_symbol *text = nullptr;
    t_symbol *key = nullptr;
    juce::String suffix;
    if (command) {
        text = toggled && named(command->downcaption) ? command->downcaption : command->caption;
        if (!named(text))
            text = command->label;
        key = interface_lookupinsertobj(command->message);
        if (command->flags & 0x4000) {
            if (t_object *view = getActivePatcherview()) {
                t_string *answer = nullptr;
                object_method(view, gensym("gettoolbarcaptioninfo"), command->message, &answer);
                if (answer) {
                    if (const char *s = string_getptr(answer))
                        suffix = juce::String::fromUTF8(s);
                    // The answer belongs to the caller; its text has been copied into suffix by
                    // now.
                    object_free(answer);
                }
            }
        }
    } else if (menu) {
        text = toggled && named(menu->downcaption) ? menu->downcaption : menu->caption;
        if (!named(text))
            text = menu->label;
        key = interface_lookupinsertobj(menu->defaultcommand);
    } else if (control) {
        char *own = nullptr;
        // A control that supplies its own text replaces the whole caption, so neither label nor
        // key is added.
        if (controlObject && zgetfn(controlObject, gensym("getcaptioninfo"))) {
            object_method(controlObject, gensym("getcaptioninfo"), &own);
            if (own)
                return String_tr(own);
        }
        text = control->label;
    }
    // Without a text the caption is empty, even if there is a key or a suffix, and mouseEnter then
    // shows none.
    if (!named(text))
        return {};
    juce::String caption = String_tr(text->s_name);
    if (suffix.isNotEmpty())
        caption << " - " << suffix;
    if (named(key))
        caption << "  (" << juce::String::charToString(0x2009) << juce::String::fromUTF8(key->s_name)
                << juce::String::charToString(0x2009) << ")";
    return caption;
}

void PatcherToolbarItemComponent::showCaption()
{
    if (!toolbar)
        return;
    juce::Colour text;
    // Sets the fallback colour; the branches below overwrite it, and a colour named by the command
    // or control comes last and wins.
    jcolor_getjucecolor(gensym("zovwindow_posttext"), text);
    if (command) {
        // A down icon shows the state, so the caption keeps the plain colour.
        const bool checked = !downIcon && command->state != 0;
        jcolor_getjucecolor(gensym(checked ? "toolbar_enabled_on" : "toolbar_enabled_off"), text);
        if (named(command->color)) {
            juce::Colour on, off;
            jcolor_getjucecolors(command->color, on, off);
            text = checked ? on : off;
        }
    } else if (control && named(control->color)) {
        jcolor_getjucecolor(control->color, text);
    }
    juce::Colour background;
    jcolor_getjucecolor(gensym("toolbar_background_active"), background);
    // The bubble is given the frame's screen bounds as its limit, or those of the top-level window
    // when there is no frame.
    const auto *frame = toolbar->findParentComponentOfClass<PatcherFrameComponent>();
    const auto limit = frame ? frame->getScreenBounds() : toolbar->getTopLevelComponent()->getScreenBounds();
    // Lines part the bubble from a strip of the same colour under the top toolbar.
    const bool sideLines =
        frame && ((toolbar->getPosition() == PatcherToolbarComponent::top &&
                   frame->getContent() != frame->getPatcherComponent()) ||
                  frame->isFindVisible() || frame->isFormatPaletteVisible());
    caption = std::make_unique<ToolbarCaptionComponent>(this, getCaption(), getScreenBounds(),
                                                        static_cast<int>(toolbar->getPosition()), limit, text,
                                                        background, sideLines);
    // Within 250 ms of leaving another entry the caption shows at once. An exit at 1000 and an
    // entry at 1200 differ by 200 and qualify; an entry at 1300 does not.
    const double now = juce::Time::getMillisecondCounterHiRes();
    caption->show(now - toolbar->getLastCaptionExit() < 250.0);
}

// Changes the text of a caption already showing and never opens one. The view's caption owner is
// asked first, and the entry's own text is used when there is no owner or it gives no answer.
void PatcherToolbarItemComponent::updateCaption(t_jtoolbaritem *, t_object *view)
{
    if (!caption)
        return;
    t_object *owner = view ? object_attr_getobj(view, gensym("captionowner")) : nullptr;
    if (owner) {
        const char *text = nullptr;
        object_method(owner, gensym("caption"), reinterpret_cast<void *>(t_ptr_int(getItemId())),
                      reinterpret_cast<void *>(t_ptr_int(getToggleState() ? 1 : 0)), &text);
        if (text) {
            caption->setText(juce::String::fromUTF8(text));
            return;
        }
    }
    caption->setText(getCaption());
}

void PatcherToolbarItemComponent::dialValueChanged() { updateCaption(item, getActivePatcherview()); }

void PatcherToolbarItemComponent::mouseEnter(const juce::MouseEvent &e)
{
    juce::ToolbarItemComponent::mouseEnter(e);
    if (!item || !isEnabled() || !toolbar || !toolbar->isWindowActive() || getCaption().isEmpty())
        return;
    // While the toolbar slides, entries pass under a resting mouse, and each would open a caption.
    if (juce::Desktop::getInstance().getAnimator().isAnimating(toolbar))
        return;
    showCaption();
}

void PatcherToolbarItemComponent::mouseExit(const juce::MouseEvent &e)
{
    juce::ToolbarItemComponent::mouseExit(e);
    // While hold is set the caption stays, and no exit time is recorded.
    if (hold)
        return;
    hideCaptionIfMouseNotOver(e);
    if (toolbar)
        toolbar->setLastCaptionExit(juce::Time::getMillisecondCounterHiRes());
}

// A zero width or height stands for the entry's own size. The icon square is centred, so a width
// of 34 leaves (34 - iconSize) / 2 on either side.
juce::Rectangle<float> PatcherToolbarItemComponent::getContentCenterArea(int w, int h) const
{
    const float cw = static_cast<float>(w ? w : getWidth()), ch = static_cast<float>(h ? h : getHeight());
    return {(cw - iconSize) * 0.5f, (ch - iconSize) * 0.5f, iconSize, iconSize};
}

// The result tells the JUCE toolbar whether to show the entry at all. Without a view or an item it
// is shown; otherwise the view decides, with the same question that itemEligible asks in pass 1.
bool PatcherToolbarItemComponent::getToolbarItemSizes(int, bool, int &preferred, int &minimum, int &maximum)
{
    if (control) {
        // A control is never stretched beyond its length, only squeezed down to minlength. Other
        // entries may vary between 27 and 37 pixels.
        preferred = maximum = static_cast<int>(control->length);
        minimum = static_cast<int>(control->minlength);
    } else {
        preferred = getItemId() == 1 ? 34 : 29;
        minimum = 27;
        maximum = 37;
    }
    t_object *view = getActivePatcherview();
    if (!view || !item)
        return true;
    return object_method(view, gensym("toolbarcommandvisible"), item->name, reinterpret_cast<void *>(1)) != nullptr;
}

void PatcherToolbarItemComponent::resized()
{
    juce::ToolbarItemComponent::resized();
    if (controlComponent)
        controlComponent->setBounds(getLocalBounds());
}

void PatcherToolbarItemComponent::enablementChanged()
{
    // The control's component follows the entry's state, so it does not take input while the entry
    // is disabled.
    if (controlComponent)
        controlComponent->setEnabled(isEnabled());
    repaint();
}
