// The content of the auto-completion list of a box being edited: the list
// with, when asked for, a footer that describes the highlighted object.
#pragma once

#include "zov/hashtab.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AutoCompletionComponent;
class HierarchicalListBox;
class MarkupComponent;

class AutoCompletionContentComp : public juce::Component {
public:
    AutoCompletionContentComp(HierarchicalListBox *list, AutoCompletionComponent *completion, bool hasFooter);
    ~AutoCompletionContentComp() override;

    void paint(juce::Graphics &g) override;
    void resized() override;

    MarkupComponent *getFooter() const noexcept { return footer.get(); }
    hashtab *getElementTable() const noexcept { return elements; }
    /** The instance of "autocompletion_actant" the footers link through. */
    static t_object *getActant() noexcept;
    /** Shows or hides the description pane under the list, laying out again. */
    void setShowsDescription(bool on);
    bool showsDescription() const noexcept { return hasFooter; }
    /** The pane's text as markup; nothing while the pane is hidden. */
    void setDescriptionText(const juce::String &text);
    const juce::String &getDescriptionText() const noexcept { return description; }

private:
    HierarchicalListBox *list;
    AutoCompletionComponent *completion;
    std::unique_ptr<MarkupComponent> footer;
    hashtab *elements = nullptr;
    bool hasFooter;
    juce::String description;
};
