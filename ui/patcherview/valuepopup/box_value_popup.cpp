// The value bubble of a box in a locked view: made when the mouse enters a
// box whose "valuepopup" is on, gone when it leaves.
#include "ui/patcherview/boxes/box_component.h"

#include "app/ui/bubble_component.h"
#include "ui/patcherview/valuepopup/valuepopup.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

// A temporary window that takes neither clicks nor keys.
constexpr int k_bubble_window = 0x406;

}

MyBubbleMessageComponent *BoxComponent::getValuePopupBubble() const
{
    return dynamic_cast<MyBubbleMessageComponent *>(valuePopupBubble.getComponent());
}

void BoxComponent::showValuePopup()
{
    if (!box || !object_attr_getchar(box, gensym("valuepopup")))
        return;
    hideValuePopup();
    auto *bubble = new MyBubbleMessageComponent();
    valuePopupBubble = bubble;
    bubble->setFadeTimes(250, 250);
    bubble->setRound(6);
    bubble->setMargins(7, 7, 0);
    bubble->setShowArrow(false);
    bubble->setMinimumWidth(20);
    bubble->preferredSide = 0;
    bubble->arrowDistance = 0;
    bubble->addToDesktop(k_bubble_window);
    valuepopup_initclass();
    t_atom av[2];
    atom_setobj(av, box);
    atom_setobj(av + 1, bubble);
    valuePopup = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("valuepopup"), 2, av));
    char *text = nullptr;
    if (valuePopup)
        valuepopup_gettext(valuePopup, &text);
    if (text) {
        bubble->showAt(this, juce::String::fromUTF8(text));
        sysmem_freeptr(text);
    }
}

void BoxComponent::hideValuePopup()
{
    if (valuePopup)
        object_free(valuePopup);
    valuePopup = nullptr;
    delete valuePopupBubble.getComponent();
    valuePopupBubble = nullptr;
}
