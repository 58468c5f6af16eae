// The toolbar's snapshot autosave check box ("toolbarautosavesnapshot"):
// mirrors and sets the autosave state of the view's snapshot owner.
#pragma once

#include "app/ui/message_bar.h"
#include "ui/toolbar/toolbar_control_component.h"

#include <memory>

class ToolbarAutosavesnapshotComponent;

typedef struct _toolbarautosavesnapshot {
    t_object ob;
    PatcherToolbarItemComponent *owner;
    t_jcontrol *control;
    ToolbarAutosavesnapshotComponent *component;
    t_object *view;
    t_object *snapshotOwner;
} t_toolbarautosavesnapshot;

class ToolbarAutosavesnapshotComponent : public ToolbarControlComponent, public juce::Button::Listener {
public:
    ToolbarAutosavesnapshotComponent(PatcherToolbarItemComponent *item, t_object *object, t_jcontrol *control);
    ~ToolbarAutosavesnapshotComponent() override;

    void resized() override;
    void buttonClicked(juce::Button *) override;

    CheckBoxToggleButton &getCheckBox() const noexcept { return *checkBox; }

private:
    std::unique_ptr<CheckBoxToggleButton> checkBox;
};

extern "C" {

ZOV_API void toolbarautosavesnapshot_initclass(void);

}
