#include "platform/uiboxes/uiboxes.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/draw_records.h"
#include "ui/patcherview/component/patcher_component.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace {

class SearchEntryComponent;

// A one-line text field that reports what is typed: "searchtext" with the
// text after each change, "searchentry_enter" on return.
struct t_searchentry {
    t_jbox box;
    t_symbol *text;
    t_atom_long deboss;
    t_atom_long indent;
    t_atom_long has_history_popup;
    t_atom_long showmagnifier;
    t_symbol *emptytext;
    t_symbol *searchtype;
    // The fields of the views that show the box; the views own them.
    std::vector<juce::Component::SafePointer<SearchEntryComponent>> *fields;
};

t_class *s_class = nullptr;

t_symbol *ps_searchtext()
{
    static t_symbol *s = gensym("searchtext");
    return s;
}

void typed(t_searchentry *x, const juce::String &text)
{
    x->text = gensym(text.toRawUTF8());
    object_notify(x, ps_searchtext(), x->text);
}

juce::Font font_of(t_searchentry *x)
{
    t_jfont *f = zov_uiboxes::box_font(&x->box);
    juce::Font font = f ? f->font : juce::Font();
    if (f)
        jfont_destroy(f);
    return font;
}

class SearchEntryComponent : public juce::TextEditor {
public:
    explicit SearchEntryComponent(t_searchentry *owner) : owner(owner)
    {
        setMultiLine(false);
        setReturnKeyStartsNewLine(false);
        setFont(font_of(owner));
        setIndents(static_cast<int>(owner->indent), 0);
        setJustification(juce::Justification::centredLeft);
        setTextToShowWhenEmpty(juce::String::fromUTF8(owner->emptytext->s_name), juce::Colours::grey);
        if (!owner->deboss)
            setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        setText(juce::String::fromUTF8(owner->text->s_name), juce::dontSendNotification);
        onTextChange = [this] {
            if (this->owner)
                typed(this->owner, getText());
        };
        // Command-Return asks to open the search in the full browser.
        onReturnKey = [this] {
            if (this->owner)
                object_notify(this->owner,
                              gensym(juce::ModifierKeys::currentModifiers.isCommandDown() ? "openquery"
                                                                                          : "searchentry_enter"),
                              nullptr);
        };
    }

    /** Forgets the box, which is going: the field stays until its view deletes it. */
    void forgetOwner() noexcept { owner = nullptr; }

private:
    t_searchentry *owner;
};

void show_text(t_searchentry *x)
{
    const juce::String text = juce::String::fromUTF8(x->text->s_name);
    for (auto &f : *x->fields)
        if (f)
            f->setText(text, juce::dontSendNotification);
    jbox_redraw(&x->box);
}

void *searchentry_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_searchentry *>(zov_uiboxes::box_alloc(s_class, JBOX_FONTATTR, argc, argv));
    if (!x)
        return nullptr;
    x->text = gensym("");
    x->deboss = 1;
    x->indent = 0;
    x->has_history_popup = 0;
    x->showmagnifier = 1;
    x->emptytext = gensym("");
    x->searchtype = gensym("");
    x->fields = new std::vector<juce::Component::SafePointer<SearchEntryComponent>>;
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

// Also for a box whose making failed before it had its fields.
void searchentry_free(t_searchentry *x)
{
    if (x->fields) {
        for (auto &f : *x->fields)
            if (f)
                f->forgetOwner();
        delete x->fields;
        x->fields = nullptr;
    }
    jbox_free(&x->box);
}

// "set": shows the text; nobody is told. A name with spaces given as one
// symbol is the text as it stands.
void searchentry_set(t_searchentry *x, t_symbol *, long ac, t_atom *av)
{
    x->text = ac == 1 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av)
                                                         : gensym(zov_uiboxes::words_text(ac, av).c_str());
    show_text(x);
}

// "setimmediate": shows the text and reports it at once, as if typed.
void searchentry_setimmediate(t_searchentry *x, t_symbol *s, long ac, t_atom *av)
{
    searchentry_set(x, s, ac, av);
    object_notify(x, ps_searchtext(), x->text);
}

// "select": the whole text, ready to be typed over.
void searchentry_select(t_searchentry *x)
{
    for (auto &f : *x->fields) {
        if (!f)
            continue;
        f->selectAll();
        if (f->isShowing())
            f->grabKeyboardFocus();
    }
}

// A view that shows the box gives it a field over the box's component,
// which owns it from then on.
void searchentry_newpatcherview(t_searchentry *x, t_object *view)
{
    void *found = nullptr;
    if (view)
        object_method(view, gensym("boxcomponent"), &x->box.b_ob, &found);
    auto *box = static_cast<BoxComponent *>(found);
    if (!box)
        return;
    std::erase_if(*x->fields, [](const auto &f) { return f == nullptr; });
    auto *field = new SearchEntryComponent(x);
    box->setContainedComponent(field, false);
    field->setVisible(true);
    x->fields->push_back(field);
}

void searchentry_freepatcherview(t_searchentry *x, t_object *)
{
    std::erase_if(*x->fields, [](const auto &f) { return f == nullptr; });
}

// Where no view gives a field (headless, or a view without components).
void searchentry_paint(t_searchentry *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g)
        return;
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    const t_jrgba white{1, 1, 1, 1}, text{0, 0, 0, 1}, placeholder{0.5, 0.5, 0.5, 1};
    jgraphics_set_source_jrgba(g, &white);
    jgraphics_rectangle_fill_fast(g, 0, 0, w, h);
    const bool empty = !*x->text->s_name;
    const double in = static_cast<double>(x->indent);
    zov_uiboxes::draw_text_line(g, &x->box, (empty ? x->emptytext : x->text)->s_name, empty ? placeholder : text,
                                {in, 0, w - in, h}, JGRAPHICS_TEXT_JUSTIFICATION_CENTEREDLEFT);
}

}

namespace zov_uiboxes {

void searchentry_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("searchentry", fn_cast<method>(searchentry_new), fn_cast<method>(searchentry_free),
                           sizeof(t_searchentry), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_FONTATTR);
    class_addmethod(c, fn_cast<method>(searchentry_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(searchentry_set), "set", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(searchentry_setimmediate), "setimmediate", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(searchentry_select), "select", 0);
    class_addmethod(c, fn_cast<method>(searchentry_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(searchentry_freepatcherview), "freepatcherview", ATOM_PRIVATE, 0);
    const struct {
        const char *name;
        t_symbol *type;
        size_t offset;
    } attrs[] = {{"deboss", _sym_long, offsetof(t_searchentry, deboss)},
                 {"indent", _sym_long, offsetof(t_searchentry, indent)},
                 {"has_history_popup", _sym_long, offsetof(t_searchentry, has_history_popup)},
                 {"showmagnifier", _sym_long, offsetof(t_searchentry, showmagnifier)},
                 {"emptytext", _sym_symbol, offsetof(t_searchentry, emptytext)},
                 {"searchtype", _sym_symbol, offsetof(t_searchentry, searchtype)}};
    for (const auto &a : attrs)
        class_addattr(c, attr_offset_new(a.name, a.type, 0, nullptr, nullptr, static_cast<long>(a.offset)));
    class_register(_sym_box, c);
    s_class = c;
}

}
