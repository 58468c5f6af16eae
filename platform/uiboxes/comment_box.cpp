/*
 * Keeps one symbol as the label's text and draws it as a single line, centred vertically and
 * justified as the box asks. The three messages that change the text end in set_text(), which
 * stores it through the "text" attribute and asks for a redraw; painting then only reads the
 * field. The class has to be registered by comment_initclass() before a box can be made, since
 * comment_new() allocates from s_class.
 */
#include "platform/uiboxes/uiboxes.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <juce_core/juce_core.h>

#include <string>

namespace {

// A one-line label: its text is the "text" attribute.
struct t_comment {
    t_jbox box;
    t_symbol *text;
    t_jrgba textcolor;
};

// Null until registration is complete, which also makes it the guard against registering twice.
t_class *s_class = nullptr;

t_jfont *font_of(t_comment *x)
{
    return zov_uiboxes::box_font(&x->box);
}

// Width in the given font of the text as one string. The height is measured too but dropped.
double width_of(t_jfont *font, const juce::String &text)
{
    double w = 0, h = 0;
    jfont_text_measure(font, text.toRawUTF8(), &w, &h);
    return w;
}

// The text is interned with gensym, so the object holds a shared symbol and has no string of its
// own to release in comment_free.
void set_text(t_comment *x, const std::string &text)
{
    object_attr_setsym(x, gensym("text"), gensym(text.c_str()));
    jbox_redraw(&x->box);
}

void *comment_new(t_symbol *, long argc, t_atom *argv)
{
    // A comment is bare text: no frame around it.
    auto *x = static_cast<t_comment *>(
        zov_uiboxes::box_alloc(s_class, JBOX_NODRAWBOX | JBOX_FONTATTR | JBOX_TEXTJUSTIFICATIONATTR, argc, argv));
    if (!x)
        return nullptr;
    // The defaults go in before box_finish is handed the creation arguments, so a value it takes
    // from them is not overwritten here. The text starts as an empty symbol, not null.
    x->text = gensym("");
    x->textcolor = {0, 0, 0, 1};
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void comment_free(t_comment *x)
{
    jbox_free(&x->box);
}

// "set" takes the words of the message as the text.
void comment_set(t_comment *x, t_symbol *, long ac, t_atom *av)
{
    set_text(x, zov_uiboxes::words_text(ac, av));
}

// "string" name: the text of the string object registered under the name
// ("nobox"); nothing for a name that names none.
void comment_string(t_comment *x, t_symbol *name)
{
    // Objects of other classes can be registered under a name as well, so the class is checked
    // before the pointer is read as a string. A null name or one not found leaves the text as it
    // was.
    auto *found = name ? static_cast<t_string *>(object_findregistered(_sym_nobox, name)) : nullptr;
    if (found && object_classname(found) == gensym("string"))
        set_text(x, string_getptr(found));
}

// "setwithtruncation" text width [suffix]: the text is cut with an ellipsis
// so that it and the suffix fit the width.
void comment_setwithtruncation(t_comment *x, t_symbol *, long ac, t_atom *av)
{
    // Without a symbol for the text and a second argument for the width, the old text stays.
    if (ac < 2 || atom_gettype(av) != ATOM_SYMBOL)
        return;
    const double limit = atom_getfloat(av + 1);
    // A suffix that is missing or not a symbol counts as empty.
    const juce::String suffix = ac > 2 && atom_gettype(av + 2) == ATOM_SYMBOL
                                    ? juce::String::fromUTF8(atom_getsym(av + 2)->s_name)
                                    : juce::String();
    juce::String text = juce::String::fromUTF8(atom_getsym(av)->s_name);
    t_jfont *font = font_of(x);
    // The ellipsis is added only when the whole text with its suffix is too wide; a width equal to
    // the limit still fits. Without a font nothing can be measured and the text is set uncut.
    if (font && width_of(font, text + suffix) > limit) {
        const juce::String ellipsis = juce::String::fromUTF8("\xe2\x80\xa6");
        // One character goes per pass and the whole string is measured again. With every character
        // 10 wide, "abcdef", suffix "xy" and limit 60, the widths run 90, 80, 70, 60, which leaves
        // "abc", the ellipsis and "xy". If even the ellipsis and suffix are too wide, the loop
        // ends on the empty text and those two are shown regardless.
        while (text.isNotEmpty() && width_of(font, text + ellipsis + suffix) > limit)
            text = text.dropLastCharacters(1);
        text += ellipsis;
    }
    // The font from font_of() belongs to this call and is released once the last measurement is
    // done.
    if (font)
        jfont_destroy(font);
    set_text(x, (text + suffix).toStdString());
}

void comment_paint(t_comment *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g || !x->text)
        return;
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    // 1 centres, 2 sets to the right, and any other value falls back to the left.
    const long justification = x->box.b_textjustification == 1   ? JGRAPHICS_TEXT_JUSTIFICATION_HCENTERED
                               : x->box.b_textjustification == 2 ? JGRAPHICS_TEXT_JUSTIFICATION_RIGHT
                                                                 : JGRAPHICS_TEXT_JUSTIFICATION_LEFT;
    zov_uiboxes::draw_text_line(g, &x->box, x->text->s_name, x->textcolor, {0, 0, w, h},
                                justification | JGRAPHICS_TEXT_JUSTIFICATION_VCENTERED);
}

}

namespace zov_uiboxes {

void comment_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("comment", fn_cast<method>(comment_new), fn_cast<method>(comment_free), sizeof(t_comment),
                           nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_FONTATTR | JBOX_TEXTJUSTIFICATIONATTR);
    class_addmethod(c, fn_cast<method>(comment_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(comment_set), "set", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(comment_setwithtruncation), "setwithtruncation", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(comment_string), "string", ATOM_SYMBOL, 0);
    // No getter or setter is given, so the attribute works on the field at this offset. The
    // declared type and the member's type must therefore change together.
    class_addattr(c, attr_offset_new("text", _sym_symbol, 0, nullptr, nullptr, static_cast<long>(offsetof(t_comment, text))));
    class_addattr(c, attr_offset_array_new("textcolor", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(t_comment, textcolor))));
    // The windows built of comments change their texts and colours while shown.
    for (const char *name : {"text", "textcolor"})
        class_attr_addattr_parse(c, gensym(name), "paint", _sym_long, 0, "1");
    class_register(_sym_box, c);
    s_class = c;
}

}
