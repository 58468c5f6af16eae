// The toolbar's search field ("toolbarsearchbar"): a search goes to the
// window's owner when it searches itself (then also while typing), else to
// the documentation browser.
#pragma once

#include "ui/toolbar/toolbar_control_component.h"
#include "ui/widgets/clearable_text_editor.h"

#include <memory>

class ToolbarSearchBarComponent;

typedef struct _toolbarsearchbar {
    t_object ob;
    PatcherToolbarItemComponent *owner;
    t_jcontrol *control;
    ToolbarSearchBarComponent *component;
    double dummycolor[4]; // set when a linked colour changes
    void *obex;           // holds the colour links
} t_toolbarsearchbar;

class ToolbarSearchBarComponent : public ToolbarControlComponent,
                                  public juce::TextEditor::Listener,
                                  public ClearableTextEditorListener {
public:
    ToolbarSearchBarComponent(PatcherToolbarItemComponent *item, t_toolbarsearchbar *object, t_jcontrol *control);
    ~ToolbarSearchBarComponent() override;

    void enablementChanged() override;
    void resized() override;
    void textEditorEscapeKeyPressed(juce::TextEditor &) override {}
    void textEditorReturnKeyPressed(juce::TextEditor &) override { performSearch(false); }
    void textEditorTextChanged(juce::TextEditor &) override { performSearch(true); }

    void performSearch(bool whileTyping);
    void updateColors();
    ClearableTextEditor &getEditor() noexcept { return *editor; }

private:
    std::unique_ptr<ClearableTextEditor> editor;
};

extern "C" {

ZOV_API void toolbarsearchbar_initclass(void);

}
