/*
 * A search field for the toolbar that sends its text to the window's owner, or to the browser
 * window when the owner has no search of its own. The component passes text to its object through
 * performsearch, and the object looks up the owner anew for each search. While the user types, the
 * component first asks wantslivesearch and stays quiet unless the owner takes searches. Theme
 * colours are linked to a dummy attribute whose setter makes the component fetch them again.
 */
#include "ui/toolbar/items/toolbarsearchbar.h"

#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/charset.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <string>

namespace {

t_class *s_class = nullptr;
// The theme colours whose changes should refresh the field; all are linked to the one "dummycolor"
// attribute.
const char *const k_colours[] = {"toolbar_enabled_off", "toolbar_searchbar_background", "toolbar_searchbar_text",
                                 "toolbar_searchbar_hilite", "toolbar_searchbar_emptytext"};

t_symbol *performsearch_symbol()
{
    static t_symbol *s = gensym("performsearch");
    return s;
}

// The window's owner, when it searches itself.
t_object *searching_owner(t_toolbarsearchbar *x)
{
    t_object *view = x->owner ? x->owner->getActivePatcherview() : nullptr;
    t_object *owner = view ? object_attr_getobj(view, _sym_owner) : nullptr;
    // The quiet lookup asks whether the owner has a performsearch method, without an error when it
    // has none.
    return owner && typedmess_lookup_quiet(owner, performsearch_symbol(), 1) ? owner : nullptr;
}

void *searchbar_new(PatcherToolbarItemComponent *owner, t_jcontrol *control)
{
    auto *x = static_cast<t_toolbarsearchbar *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->control = control;
    // Cleared before the colours are linked, so that a call of the attribute's setter finds no
    // component yet.
    x->component = nullptr;
    for (double &d : x->dummycolor)
        d = 0;
    for (const char *id : k_colours)
        jcolor_linkcolor(&x->ob, gensym(id), gensym("dummycolor"));
    return x;
}

void searchbar_createcomponent(t_toolbarsearchbar *x, juce::Component **out)
{
    x->component = new ToolbarSearchBarComponent(x->owner, x, x->control);
    *out = x->component;
}

// The values passed are ignored: the call just serves as notice that a linked colour changed, and
// updateColors reads them all by name.
t_zov_err searchbar_dummycolor_set(t_toolbarsearchbar *x, t_object *, long, t_atom *)
{
    if (x->component)
        x->component->updateColors();
    return ERR_NONE;
}

void searchbar_performsearch(t_toolbarsearchbar *x, const char *text)
{
    if (!text)
        text = "";
    if (t_object *owner = searching_owner(x)) {
        // Owners take the text as a symbol or as a C string.
        const messlist *m = typedmess_lookup_quiet(owner, performsearch_symbol(), 1);
        // The first declared argument type of the owner's method decides. Passing the wrong kind
        // would make the method read a symbol as characters, or the reverse.
        if (m->m_type[0] == ATOM_SYMBOL)
            object_method(owner, performsearch_symbol(), gensym(text));
        else
            object_method(owner, performsearch_symbol(), text);
        return;
    }
    // Encoding turns a byte into three characters at most, plus the terminating zero: the two
    // bytes of "ä" become "%C3%A4", six characters in a buffer of seven.
    std::string encoded(std::string(text).size() * 3 + 1, '\0');
    if (charset_urlencode(text, encoded.data()) != ERR_NONE)
        return;
    t_atom route;
    // Going through c_str() ends the text at its zero, so the unused rest of the buffer stays out
    // of the route.
    atom_setsym(&route, gensym(("#search/" + std::string(encoded.c_str())).c_str()));
    // The browser window keeps itself.
    object_new_typed(_sym_nobox, gensym("unibrowser"), 1, &route);
}

// Gives the owner and its search function, or null for both when the owner does not search. Either
// result pointer may be null if the caller does not want it.
void searchbar_wantslivesearch(t_toolbarsearchbar *x, t_object **owner, method *fn)
{
    t_object *o = searching_owner(x);
    if (owner)
        *owner = o;
    if (fn)
        *fn = o ? typedmess_lookup_quiet(o, performsearch_symbol(), 1)->m_fun : nullptr;
}

// Inserts at the caret, so text already in the field stays, apart from a selection.
void searchbar_setsearchtext(t_toolbarsearchbar *x, const char *text)
{
    if (x->component && text)
        x->component->getEditor().getEditor().insertTextAtCaret(juce::String::fromUTF8(text));
}

juce::Colour named(const char *id)
{
    // Starts transparent, which is what remains if the lookup sets nothing.
    juce::Colour c(0x00000000);
    jcolor_getjucecolor(gensym(id), c);
    return c;
}

}

ToolbarSearchBarComponent::ToolbarSearchBarComponent(PatcherToolbarItemComponent *item, t_toolbarsearchbar *object,
                                                     t_jcontrol *control)
    : ToolbarControlComponent(item, &object->ob, control), editor(std::make_unique<ClearableTextEditor>(false))
{
    // The editor is made in the initializer list, so it exists before updateColors and the
    // listeners use it.
    editor->setHasClearButton(true);
    editor->setHasMagnifyingGlass(true);
    updateColors();
    addAndMakeVisible(*editor);
    editor->getEditor().addListener(this);
    editor->addClearableTextEditorListener(this);
    // Hovering the field shows the caption too.
    editor->addMouseListener(this, true);
    // The control's extra text, when there is some, becomes the hint shown in the empty field.
    if (control && control->extra && control->extra->s_name[0])
        editor->setEmptyText(juce::String::fromUTF8(control->extra->s_name));
}

// Takes the component off the editor as mouse and text listener while the editor still exists; the
// member is destroyed after this body.
ToolbarSearchBarComponent::~ToolbarSearchBarComponent()
{
    editor->removeMouseListener(this);
    editor->getEditor().removeListener(this);
}

void ToolbarSearchBarComponent::enablementChanged()
{
    updateColors();
}

void ToolbarSearchBarComponent::resized()
{
    // A strip 22 pixels high, centred: at height 30 it runs from 4 to 26.
    editor->setBounds(0, getHeight() / 2 - 11, getWidth(), 22);
}

// While typing, the text goes out just when the owner searches itself; otherwise every keystroke
// would go to the browser window. A finished entry is sent in either case.
void ToolbarSearchBarComponent::performSearch(bool whileTyping)
{
    if (whileTyping) {
        t_object *owner = nullptr;
        method fn = nullptr;
        object_method(object, gensym("wantslivesearch"), &owner, &fn);
        if (!owner || !fn)
            return;
    }
    const std::string text = editor->getEditor().getText().toStdString();
    // The pointer is good during this call alone, as the string is local.
    object_method(object, performsearch_symbol(), text.c_str());
}

// Reads the colours anew from the theme, after a change of theme or of enablement. The magnifying
// glass shares the text's colour.
void ToolbarSearchBarComponent::updateColors()
{
    editor->setBackgroundColour(named("toolbar_searchbar_background"));
    const juce::Colour text = named("toolbar_searchbar_text");
    editor->setTextColour(text);
    editor->setHighlightBackgroundColour(named("toolbar_searchbar_hilite"));
    editor->setEmptyTextColour(named("toolbar_searchbar_emptytext"));
    editor->setMagnifyingGlassColour(text);
    repaint();
    editor->repaint();
}

extern "C" void toolbarsearchbar_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("toolbarsearchbar", fn_cast<method>(searchbar_new), nullptr, sizeof(t_toolbarsearchbar),
                           nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(searchbar_createcomponent), "createcomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(searchbar_performsearch), "performsearch", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(searchbar_wantslivesearch), "wantslivesearch", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(searchbar_setsearchtext), "setsearchtext", ATOM_PRIVATE, 0);
    // Four doubles stored in the object. The custom setter is the point: it is what a change of a
    // linked colour reaches.
    class_addattr(c, attr_offset_array_new("dummycolor", gensym("float64"), 4, 0, nullptr,
                                           fn_cast<method>(searchbar_dummycolor_set), 0,
                                           offsetof(t_toolbarsearchbar, dummycolor)));
    class_attr_addattr_parse(c, gensym("dummycolor"), "paint", gensym("long"), 0, "1");
    // Tells the class where the object keeps its obex pointer.
    class_obexoffset_set(c, offsetof(t_toolbarsearchbar, obex));
    class_register(_sym_nobox, c);
    s_class = c;
}
