#include "ui/toolbar/items/toolbarautosavesnapshot.h"

#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

namespace {

t_class *s_class = nullptr;

void watch(t_toolbarautosavesnapshot *x, t_object **slot, t_object *object)
{
    if (*slot)
        object_detach_byptr(x, *slot);
    *slot = object;
    if (object)
        object_attach_byptr_register(x, object, _sym_nobox);
}

void show_state(t_toolbarautosavesnapshot *x)
{
    if (!x->snapshotOwner || !x->component)
        return;
    const auto state =
        reinterpret_cast<t_ptr_int>(object_method(x->snapshotOwner, gensym("getautosavesnapshotstate")));
    x->component->getCheckBox().setToggleState(state != 0, juce::dontSendNotification);
}

void take_owner(t_toolbarautosavesnapshot *x)
{
    watch(x, &x->snapshotOwner, x->view ? object_attr_getobj(x->view, _sym_owner) : nullptr);
    show_state(x);
}

void *autosave_new(PatcherToolbarItemComponent *owner, t_jcontrol *control)
{
    auto *x = static_cast<t_toolbarautosavesnapshot *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->control = control;
    x->component = nullptr;
    x->view = x->snapshotOwner = nullptr;
    return x;
}

// The holder deletes the component before freeing the object.
void autosave_free(t_toolbarautosavesnapshot *x)
{
    watch(x, &x->view, nullptr);
    watch(x, &x->snapshotOwner, nullptr);
}

void autosave_createcomponent(t_toolbarautosavesnapshot *x, juce::Component **out)
{
    x->component = new ToolbarAutosavesnapshotComponent(x->owner, &x->ob, x->control);
    watch(x, &x->view, x->owner ? x->owner->getActivePatcherview() : nullptr);
    take_owner(x);
    *out = x->component;
}

void autosave_notify(t_toolbarautosavesnapshot *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg == _sym_free) {
        if (sender == x->view && x->view)
            x->view = nullptr;
        if (sender == x->snapshotOwner && x->snapshotOwner)
            x->snapshotOwner = nullptr;
        return;
    }
    t_symbol *attr = data && msg == _sym_attr_modified ? static_cast<t_symbol *>(object_method(data, _sym_getname))
                                                       : nullptr;
    if (sender == x->view && x->view && attr == _sym_owner)
        take_owner(x);
    else if (sender == x->snapshotOwner && x->snapshotOwner && msg == gensym("updateautosavesnapshotstate"))
        show_state(x);
}

void autosave_setstate(t_toolbarautosavesnapshot *x, long state)
{
    if (x->snapshotOwner)
        object_method(x->snapshotOwner, gensym("setautosavesnapshotstate"),
                      reinterpret_cast<void *>(static_cast<t_ptr_int>(state)));
}

}

ToolbarAutosavesnapshotComponent::ToolbarAutosavesnapshotComponent(PatcherToolbarItemComponent *item,
                                                                   t_object *object, t_jcontrol *control)
    : ToolbarControlComponent(item, object, control)
{
    checkBox = std::make_unique<CheckBoxToggleButton>("Autosave Snapshot");
    checkBox->addListener(this);
    checkBox->setWantsKeyboardFocus(false);
    checkBox->setClickingTogglesState(true);
    checkBox->setTriggeredOnMouseDown(true);
    checkBox->colourName = gensym("zovwindow_posttext");
    checkBox->font = juce::Font(juce::String::fromUTF8(systemfontsym()->s_name).replace("Regular", "Light"), 14.0f,
                                juce::Font::plain);
    checkBox->changeWidthToFitText();
    addAndMakeVisible(*checkBox);
}

ToolbarAutosavesnapshotComponent::~ToolbarAutosavesnapshotComponent()
{
    checkBox->removeListener(this);
}

void ToolbarAutosavesnapshotComponent::resized()
{
    checkBox->setBounds(getLocalBounds().reduced(2));
}

void ToolbarAutosavesnapshotComponent::buttonClicked(juce::Button *)
{
    object_method_long(object, gensym("setstate"), checkBox->getToggleState() ? 1 : 0, nullptr);
}

extern "C" void toolbarautosavesnapshot_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("toolbarautosavesnapshot", fn_cast<method>(autosave_new), fn_cast<method>(autosave_free),
                           sizeof(t_toolbarautosavesnapshot), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(autosave_createcomponent), "createcomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(autosave_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(autosave_setstate), "setstate", ATOM_LONG, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}
