#include "ui/toolbar/patcher_toolbar_item_component.h"

#include "app/interface/jmenu_records.h"
#include "app/interface/key_commands.h"
#include "app/ui/theme_colour.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/toolbar/patcher_toolbar_component.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

namespace {

bool named(const t_symbol *s) { return s && s->s_name[0]; }

}

PatcherToolbarItemComponent::PatcherToolbarItemComponent(PatcherToolbarComponent *toolbar, int itemId,
                                                         t_jtoolbaritem *item)
    : juce::ToolbarItemComponent(itemId, {}, true), item(item), toolbar(toolbar)
{
    if (!item)
        return;
    if ((command = jcommand_lookup(item->name))) {
        hideCaptionOnClick = (command->flags & 0x40) != 0;
    } else if (t_jmenu *menu = jmenu_lookup(item->name)) {
        hideCaptionOnClick = true;
        // A press opens the menu at once unless a click runs its command.
        if (!(menu->flags & 4))
            setTriggeredOnMouseDown(true);
    } else if ((control = jcontrol_lookup(item->name))) {
        makeControl();
    }
}

void PatcherToolbarItemComponent::makeControl()
{
    // A class that cannot be made leaves the entry empty.
    controlObject = static_cast<t_object *>(object_new(_sym_nobox, control->classname, this, control));
    if (!controlObject)
        return;
    juce::Component *made = nullptr;
    object_method(controlObject, gensym("createcomponent"), &made);
    if (!made)
        return;
    controlComponent.reset(made);
    addAndMakeVisible(made);
}

PatcherToolbarItemComponent::~PatcherToolbarItemComponent()
{
    stopTimer();
    hideCaption();
    // The object may not touch its component once it goes.
    controlComponent.reset();
    if (controlObject)
        object_free(controlObject);
}

t_object *PatcherToolbarItemComponent::getActivePatcherview() const
{
    const auto *frame = toolbar ? toolbar->findParentComponentOfClass<PatcherFrameComponent>() : nullptr;
    return frame ? frame->getActivePatcherview() : nullptr;
}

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
                    object_free(answer);
                }
            }
        }
    } else if (t_jmenu *menu = item ? jmenu_lookup(item->name) : nullptr) {
        text = toggled && named(menu->downcaption) ? menu->downcaption : menu->caption;
        if (!named(text))
            text = menu->label;
        key = interface_lookupinsertobj(menu->defaultcommand);
    } else if (control) {
        char *own = nullptr;
        if (controlObject && zgetfn(controlObject, gensym("getcaptioninfo"))) {
            object_method(controlObject, gensym("getcaptioninfo"), &own);
            if (own)
                return String_tr(own);
        }
        text = control->label;
    }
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
    jcolor_getjucecolor(gensym("zovwindow_posttext"), text);
    if (command) {
        const bool checked = command->state != 0;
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
    const auto *frame = toolbar->findParentComponentOfClass<PatcherFrameComponent>();
    const auto limit = frame ? frame->getScreenBounds() : toolbar->getTopLevelComponent()->getScreenBounds();
    caption = std::make_unique<ToolbarCaptionComponent>(this, getCaption(), getScreenBounds(),
                                                        static_cast<int>(toolbar->getPosition()), limit, text,
                                                        background, false);
    const double now = juce::Time::getMillisecondCounterHiRes();
    caption->show(now - toolbar->getLastCaptionExit() < 250.0);
}

void PatcherToolbarItemComponent::mouseEnter(const juce::MouseEvent &e)
{
    juce::ToolbarItemComponent::mouseEnter(e);
    if (!item || !isEnabled() || !toolbar || !toolbar->isWindowActive() || getCaption().isEmpty())
        return;
    if (juce::Desktop::getInstance().getAnimator().isAnimating(toolbar))
        return;
    showCaption();
}

void PatcherToolbarItemComponent::mouseExit(const juce::MouseEvent &e)
{
    juce::ToolbarItemComponent::mouseExit(e);
    if (hold)
        return;
    hideCaptionIfMouseNotOver(e);
    if (toolbar)
        toolbar->setLastCaptionExit(juce::Time::getMillisecondCounterHiRes());
}

juce::Rectangle<float> PatcherToolbarItemComponent::getContentCenterArea(int w, int h) const
{
    const float cw = static_cast<float>(w ? w : getWidth()), ch = static_cast<float>(h ? h : getHeight());
    return {(cw - iconSize) * 0.5f, (ch - iconSize) * 0.5f, iconSize, iconSize};
}

bool PatcherToolbarItemComponent::getToolbarItemSizes(int, bool, int &preferred, int &minimum, int &maximum)
{
    if (control) {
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
    if (controlComponent)
        controlComponent->setEnabled(isEnabled());
    repaint();
}

void PatcherToolbarItemComponent::paintButtonArea(juce::Graphics &g, int w, int h, bool, bool)
{
    // Icons are drawn once the entries load them; until then a command
    // shows its name.
    if (command && !(item && item->menu) && !control)
        paintNameInButtonArea(g, w, h);
}

void PatcherToolbarItemComponent::paintNameInButtonArea(juce::Graphics &g, int w, int h)
{
    juce::Colour colour;
    const bool active = toolbar && toolbar->isWindowActive();
    if (isEnabled()) {
        const bool toggled = getToggleState();
        jcolor_getjucecolor(gensym(toggled ? "toolbar_enabled_on" : "toolbar_enabled_off"), colour);
        if (named(command->color)) {
            juce::Colour on, off;
            jcolor_getjucecolors(command->color, on, off);
            colour = toggled ? on : off;
        }
    } else {
        jcolor_getjucecolor(gensym(active ? "toolbar_disabled_active" : "toolbar_disabled_inactive"), colour);
    }
    g.setColour(colour);
    g.setFont(juce::Font("Lato", 18.0f, juce::Font::bold));
    const auto label = juce::String::fromUTF8(named(command->label) ? command->label->s_name : "").substring(0, 2);
    g.drawFittedText(label, 1, 1, w - 2, h - 2, juce::Justification::centred, 1, 1.0f);
}
