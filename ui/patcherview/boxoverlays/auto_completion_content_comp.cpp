/*
 * Shows a completion list and, below it, an optional footer where markup text describes an object.
 * The constructor builds the footer and a table of link elements; setDescriptionText parses its
 * text with that table through a temporary layout attached to the footer. Links act on one shared
 * object, whose action method opens a reference page. Text set while the footer is off is dropped,
 * so the pane has to be switched on first.
 */
#include "ui/patcherview/boxoverlays/auto_completion_content_comp.h"

#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "database/help_open.h"
#include "database/refpage.h"
#include "graphics/markup/markup.h"
#include "graphics/markup/markup_component.h"
#include "ui/lists/hierarchical_list_box.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/jcolor.h"
#include "zov/systemfont.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

constexpr int k_footer_height = 59;

t_object *s_actant = nullptr;

// A description's link "object NAME" opens the class's reference page.
void actant_action(t_object *, const char *text)
{
    long ac = 0;
    t_atom *av = nullptr;
    // The tests run left to right, so the atoms are read only after a successful parse that gave
    // at least two of them: "object cycle~" opens the page of cycle~, while "object" alone does
    // nothing.
    if (text && atom_setparse(&ac, &av, text) == ERR_NONE && ac >= 2 && atom_gettype(av) == ATOM_SYMBOL &&
        atom_getsym(av) == gensym("object") && atom_gettype(av + 1) == ATOM_SYMBOL)
        openrefpage(atom_getsym(av + 1)->s_name);
    if (av)
        sysmem_freeptr(av);
}

t_object *make_actant()
{
    // The class is registered and its instance made on the first call; later calls return the same
    // object, which the footers share.
    if (s_actant)
        return s_actant;
    t_class *c = class_new("autocompletion_actant", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(c, fn_cast<method>(actant_action), "action", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_actant = static_cast<t_object *>(object_alloc(c));
    return s_actant;
}

juce::Colour theme(const char *name, juce::Colour fallback)
{
    jcolor_getjucecolor(gensym(name), fallback);
    return fallback;
}

}

t_object *AutoCompletionContentComp::getActant() noexcept
{
    return s_actant;
}

AutoCompletionContentComp::AutoCompletionContentComp(HierarchicalListBox *l, AutoCompletionComponent *c, bool withFooter)
    : list(l), completion(c), hasFooter(withFooter)
{
    // The box being edited keeps the keyboard.
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    setBroughtToFrontOnMouseClick(false);
    t_object *actant = make_actant();
    if (list)
        addAndMakeVisible(*list);
    footer = std::make_unique<MarkupComponent>(actant, false);
    addChildComponent(*footer);
    if (HypertextComponent *h = footer->getLayout())
        h->setJustification(juce::Justification::left);
    footer->setBorderSize(5);
    footer->setBackgroundColor(theme("refbar_stripe2", juce::Colours::white));
    elements = hashtab_new(0);
    // With this flag the table refers to its elements without freeing them, so the destructor has
    // to free the one stored below.
    hashtab_flags(elements, CONTAINER_FLAG_REF);
    t_jrgba clear{0, 0, 0, 0};
    hashtab_store(elements, gensym("o"), element_new(gensym("o"), gensym("object %s"), 1, 0, 0, 0, &clear));
}

AutoCompletionContentComp::~AutoCompletionContentComp()
{
    void *element = nullptr;
    // The element must be fetched while the table still exists, since the table holds the only
    // pointer kept to it.
    hashtab_lookup(elements, gensym("o"), &element);
    sysmem_freeptr(element);
    object_free(elements);
    footer.reset();
    if (list)
        removeChildComponent(list);
}

void AutoCompletionContentComp::setShowsDescription(bool on)
{
    if (on == hasFooter)
        return;
    // The flag has to change before the layout and repaint below, which read it.
    hasFooter = on;
    footer->setVisible(on);
    resized();
    repaint();
}

void AutoCompletionContentComp::setDescriptionText(const juce::String &text)
{
    if (!hasFooter)
        return;
    description = text;
    auto *layout = static_cast<t_object *>(object_new(_sym_nobox, gensym("markuplayout")));
    if (!layout)
        return;
    t_jrgba textColour{0, 0, 0, 1}, linkColour{0, 0, 0, 1};
    jcolor_getcolor(gensym("toolbar_enabled_off"), &textColour, nullptr);
    jcolor_getcolor(gensym("iceice"), &linkColour, nullptr);
    object_method(layout, gensym("setcomponent"), footer.get());
    object_method(layout, gensym("setjustification"), nullptr);
    object_method(layout, gensym("setinitialfont"), systemfontsym(), reinterpret_cast<void *>(t_atom_long(11)),
                  &textColour);
    object_method(layout, gensym("setlinkstyle"), nullptr, reinterpret_cast<void *>(t_atom_long(1)), &linkColour);
    object_method(layout, gensym("initparsing"), const_cast<char *>(text.toRawUTF8()), elements);
    object_method(layout, gensym("parse"));
    footer->resized();
    footer->repaint();
    object_free(layout);
}

void AutoCompletionContentComp::resized()
{
    // The list stops 60 pixels above the bottom but the footer is 59 high, which leaves one row
    // free. At height 300 the list covers rows 0 to 239 and the footer 241 to 299, and paint's
    // fill shows in row 240 as a dividing line.
    const int w = getWidth(), h = getHeight();
    if (list)
        list->setBounds(0, 0, w, hasFooter ? h - 60 : h);
    // Without a footer it waits outside the component.
    if (hasFooter)
        footer->setBounds(0, h - k_footer_height, w, k_footer_height);
    else
        footer->setBounds(0, h + 10, 10, 10);
}

void AutoCompletionContentComp::paint(juce::Graphics &g)
{
    if (!hasFooter)
        return;
    g.setColour(theme("toolbar_background_active", juce::Colours::lightgrey));
    // At this height or less the rectangle below would start above the component, so everything is
    // filled.
    if (getHeight() <= k_footer_height)
        g.fillAll();
    else
        g.fillRect(0, getHeight() - 60, getWidth(), 60);
}
