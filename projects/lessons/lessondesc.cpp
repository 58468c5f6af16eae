/*
 * Runs the floating popup for one lesson step. lessondesc_new stores its arguments, builds a
 * patcher holding the card and its boxes, then opens a view on it placed relative to the owner
 * view. Clicks come back as notifications from the objects inside the boxes, and the popup frees
 * itself when its close box is clicked, its view is hidden or its patcher goes away. Work that
 * could destroy the popup or its boxes during a click is deferred. The position offset and the
 * picture size are shared by all popups.
 */
#include "projects/lessons/lessondesc.h"

#include "projects/lessons/lessonwindow.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"
#include "zov/utils.h"

#include <cmath>
#include <cstddef>
#include <string>

void lessondescui_initclass();

namespace {

// Of these objects the popup frees its patcher, and lessondesc_vis frees a view it replaces; the
// owner view and the lesson window are borrowed. The box pointers belong to the patcher and are
// null for buttons that the step doesn't have.
struct t_lessondesc {
    t_object ob;
    t_object *patcher; // owned
    t_object *view;
    t_object *ownerview;
    long anchor;
    t_object *textbox;
    t_object *card;
    long step;
    t_symbol *text;
    t_object *savebutton;
    t_object *closepatcherbutton;
    t_object *replaybutton;
    t_object *closebox;
    t_object *lessonwindow;
};

t_class *s_class = nullptr;
// A width of 0 also serves as the mark that the picture has not been read yet.
double s_introwidth = 0, s_introheight = 0;
// Where step cards open: x is the distance from the anchor to the card's right edge, y the
// distance from the owner view's top to the card's top. Dragging a card changes both for the cards
// that follow.
double s_userorigin[2] = {20, 10};

t_symbol *S(const char *s)
{
    return gensym(s);
}

template <typename F>
method M(F f)
{
    return fn_cast<method>(f);
}

// Makes a string one value in the "@name value" text: Save stays as it is, Two Words gets quotes
// around it, and a quote inside gets a backslash. Empty text becomes a pair of quotes, so the
// attribute before it still has a value.
std::string quoted(const std::string &t)
{
    if (!t.empty() && t.find_first_of(" \t\"") == std::string::npos)
        return t;
    std::string out = "\"";
    for (char c : t)
        out += c == '"' ? std::string("\\\"") : std::string(1, c);
    return out + "\"";
}

// The picture's size, read until it is found once.
void read_intro()
{
    if (s_introwidth != 0)
        return;
    char name[MAX_PATH_CHARS] = "lessonintro.svg";
    short path = 0;
    uint32_t type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0)
        return;
    if (t_jsvg *svg = jsvg_create_from_file(name, path)) {
        jsvg_get_size(svg, &s_introwidth, &s_introheight);
        jsvg_destroy(svg);
    }
}

t_object *inner(t_object *box)
{
    return box ? jbox_get_object(box) : nullptr;
}

// Subscribes the popup to the object inside the box, not to the box itself. That is why
// lessondesc_notify compares the sender with inner(box).
void attach(t_lessondesc *x, t_object *box)
{
    if (t_object *o = inner(box))
        object_attach_byptr_register(x, o, _sym_nobox);
}

// The patcher's stacking messages name their boxes in atoms.
void restack(t_object *patcher, const char *msg, t_object *box)
{
    if (!box)
        return;
    t_atom a;
    atom_setobj(&a, box);
    object_method_typed(patcher, S(msg), 1, &a, nullptr);
}

// Fills the patcher according to the step: 1000 gets three buttons with captions, -1 gets the
// picture, and other steps show the lesson's text. The close box, the card and the text box are
// made in every case.
void lessondesc_makepatcher(t_lessondesc *x)
{
    t_dictionary *d = dictionary_fromtext("@defrect 0 0 1000 1000 @bgcolor 1. 1. 1. 0. @presentation 0 "
                                          "@boxfadetime 0 @noedit 1 @toolbarid \"\"");
    t_atom a;
    atom_setobj(&a, d);
    x->patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 1, &a));
    // The dictionary only carries the arguments, so it is freed before the result is tested and
    // both paths release it.
    object_free(d);
    if (!x->patcher)
        return;
    object_attr_setlong(x->patcher, S("enablehscroll"), 0);
    object_attr_setlong(x->patcher, S("enablevscroll"), 0);
    // Font names can contain spaces, which would end the value early in the box texts below.
    const std::string font = quoted(systemfontname());
    double w = 0, h = 0;
    lessondesc_cardsize(x->step, x->text->s_name, &w, &h);
    t_object *picture = nullptr;
    if (x->step == 1000) {
        const auto button = [&](double left, const char *label) {
            return newobject_sprintf(x->patcher,
                                     "@zovclass textbutton @patching_rect %.0f 42 99 26 @text %s @fontsize 13 "
                                     "@fontname %s",
                                     left, label, font.c_str());
        };
        x->savebutton = button(26, "Save");
        x->closepatcherbutton = button(146, "Close");
        x->replaybutton = button(266, "Replay");
        attach(x, x->savebutton);
        attach(x, x->closepatcherbutton);
        attach(x, x->replaybutton);
        const struct {
            const char *text;
            const char *rect;
        } captions[] = {{"your work in a new file", "27 75 97 38"},
                        {"without saving your patcher", "146 75 99 38"},
                        {"the lesson video", "281 75 90 38"}};
        for (const auto &c : captions)
            newobject_sprintf(x->patcher,
                              "@zovclass comment @text %s @textjustification 1 @fontsize 13 @linecount 2 "
                              "@patching_rect %s @fontname %s @textcolor 1. 1. 1. 1.",
                              quoted(str_tr(c.text)).c_str(), c.rect, font.c_str());
    } else if (x->step == -1) {
        picture = newobject_sprintf(x->patcher,
                                    "@zovclass svgcolor @patching_rect %.2f %.2f %.2f %.2f @filename lessonintro.svg "
                                    "@draggable 0",
                                    10.0, 36.0, s_introwidth, s_introheight);
    }
    const t_rect r{0, 0, w, h};
    object_attr_set_rect(x->patcher, S("rect"), &r);
    // On the 385 wide completed card the close box starts at 366 and ends at 379, which leaves 6
    // to the right edge.
    x->closebox = newobject_sprintf(x->patcher, "@zovclass closebutton @patching_rect %.2f %.2f %.2f %.2f", w - 19,
                                    5.0, 13.0, 13.0);
    attach(x, x->closebox);
    x->card = newobject_sprintf(x->patcher, "@zovclass lessondescui @patching_rect %.2f %.2f %.2f %.2f @stepnumber %ld",
                                0.0, 0.0, w, h, x->step);
    // The card uses this pointer while it is dragged, to reach the popup's "ownerview".
    if (t_object *c = inner(x->card))
        object_attr_setobj(c, S("parent"), &x->ob);
    x->textbox = newobject_sprintf(x->patcher,
                                   "@zovclass markup @patching_rect %.2f %.2f %.2f %.2f @border 8 @fontname %s "
                                   "@fontsize 12 @textcolor 1 1 1 1",
                                   0.0, 24.0, w, h - 16, font.c_str());
    // The card lies behind the rest: what is drawn over it takes the clicks.
    restack(x->patcher, "sendtoback", x->card);
    if (picture) {
        object_method(picture, S("bringtofront"));
    } else if (x->step != 1000) {
        restack(x->patcher, "bringtofront", x->textbox);
        // A native message: typed dispatch would refuse it.
        if (t_object *t = inner(x->textbox))
            object_method(t, S("prepend2"), x->text->s_name);
    }
    // The popup hears through this when the patcher is freed by someone else; lessondesc_notify
    // then drops the pointer.
    object_attach_byptr_register(x, x->patcher, _sym_nobox);
}

// Does nothing without a patcher or an owner view, so x->view can stay null and callers have to
// test it.
void lessondesc_makepatcherview(t_lessondesc *x)
{
    if (!x->patcher || !x->ownerview)
        return;
    t_dictionary *d = dictionary_fromtext(
        "@autodismiss 0 @followownerview 1 @borderthickness 0. @bordercornersize 2. @candragbackground 1");
    if (!d)
        return;
    // Entered as a reference, so that freeing the dictionary below does not free the owner's view
    // as well.
    dictionary_appendobject_flags(d, S("ownerview"), x->ownerview, CONTAINER_FLAG_REF);
    t_rect owner{}, r{};
    object_attr_get_rect(x->ownerview, S("rect"), &owner);
    object_attr_get_rect(x->patcher, S("rect"), &r);
    // The introduction is centred on the anchor: with the owner at 100, an anchor of 300 and a
    // width of 220 it opens at 290. Other cards are placed by their right edge: the same numbers
    // with the offset of 20 give a left edge of 200 and a right edge of 420.
    if (x->step == -1) {
        r.x = owner.x + static_cast<double>(x->anchor) - r.width / 2;
        r.y = owner.y + 30;
    } else {
        r.x = owner.x + static_cast<double>(x->anchor) + s_userorigin[0] - r.width;
        r.y = owner.y + s_userorigin[1];
    }
    // The rectangle is set on the patcher before the view is made from it.
    object_attr_set_rect(x->patcher, S("rect"), &r);
    t_atom av[3];
    atom_setobj(av, x->patcher);
    atom_setsym(av + 1, S("jpopupholder"));
    atom_setobj(av + 2, d);
    x->view = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 3, av));
    object_free(d);
    if (x->view)
        object_attr_setobj(x->view, S("owner"), &x->ob);
}

void lessondesc_show(t_lessondesc *x)
{
    lessondesc_makepatcherview(x);
    if (x->view)
        object_attr_setlong(x->view, S("visible"), 1);
}

void *lessondesc_new(t_symbol *, long argc, t_atom *argv)
{
    // The five arguments are, in order, the owner view, the lesson window, the step, its text and
    // the anchor.
    if (argc < 5)
        return nullptr;
    auto *x = static_cast<t_lessondesc *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->ownerview = static_cast<t_object *>(atom_getobj(argv));
    x->lessonwindow = static_cast<t_object *>(atom_getobj(argv + 1));
    x->step = static_cast<long>(atom_getlong(argv + 2));
    // Anything but a symbol becomes the empty symbol, so x->text->s_name can be read without a
    // test from here on.
    x->text = atom_gettype(argv + 3) == ATOM_SYMBOL ? atom_getsym(argv + 3) : S("");
    x->anchor = static_cast<long>(atom_getlong(argv + 4));
    read_intro();
    lessondesc_makepatcher(x);
    lessondesc_show(x);
    return x;
}

void lessondesc_free(t_lessondesc *x)
{
    // The view may outlive the popup while its window closes: it must not
    // report to a popup that is gone.
    if (x->view)
        object_attr_setobj(x->view, S("owner"), nullptr);
    x->view = nullptr;
    if (t_object *p = x->patcher) {
        // Cleared and detached before the free: otherwise the patcher's own "free" notice would
        // come back to lessondesc_notify and free the popup a second time.
        x->patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
}

void lessondesc_freedeferred(t_lessondesc *x)
{
    object_free(x);
}

// The call comes from the view while it is being hidden, so the popup is freed from the queue,
// after that call has returned.
void lessondesc_invis(t_lessondesc *x, t_object *)
{
    defer_low(x, M(lessondesc_freedeferred), nullptr, 0, nullptr);
}

long lessondesc_isvisible(t_lessondesc *x)
{
    return x->view ? object_attr_getlong(x->view, S("visible")) : 0;
}

// A fresh view in place of the one shown: the old one goes first, without
// telling the popup it was hidden (which would free the popup).
void lessondesc_vis(t_lessondesc *x)
{
    if (t_object *old = x->view) {
        x->view = nullptr;
        object_attr_setobj(old, S("owner"), nullptr);
        object_free(old);
    }
    lessondesc_show(x);
}

// This and the next two run from the queue and pass a button's click on to the lesson window.
void close_work(t_lessondesc *x)
{
    lessonwindow_closeworkpatcher(x->lessonwindow);
}

void save_work(t_lessondesc *x)
{
    lessonwindow_saveworkpatcher(x->lessonwindow);
}

void replay(t_lessondesc *x)
{
    lessonwindow_replaylessonvideo(x->lessonwindow);
}

// Handles two messages: "free" from the patcher and "mousedown" from the boxes given to attach().
// A button the card lacks has a null inner(), which does not match the object that sent the click.
void lessondesc_notify(t_lessondesc *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg == _sym_free && sender == x->patcher) {
        object_detach_byptr(x, x->patcher);
        // Set to null before the popup is freed, because lessondesc_free would otherwise free a
        // patcher that is already going away.
        x->patcher = nullptr;
        object_free(x);
        return;
    }
    if (msg != S("mousedown"))
        return;
    // Deferred: the popup's own boxes are still reporting the click.
    if (sender == inner(x->closebox))
        defer_low(x, M(lessondesc_freedeferred), nullptr, 0, nullptr);
    else if (sender == inner(x->closepatcherbutton))
        defer_low(x, M(close_work), nullptr, 0, nullptr);
    else if (sender == inner(x->savebutton))
        defer_low(x, M(save_work), nullptr, 0, nullptr);
    else if (sender == inner(x->replaybutton))
        defer_low(x, M(replay), nullptr, 0, nullptr);
}

} // namespace

extern "C" {

void lessondesc_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("lessondesc", M(lessondesc_new), M(lessondesc_free), sizeof(t_lessondesc), nullptr,
                           ATOM_VARARGS, 0);
    class_addmethod(c, M(lessondesc_vis), "vis", ATOM_PRIVATE, 0);
    class_addmethod(c, M(lessondesc_invis), "patcherview_invis", ATOM_PRIVATE, 0);
    class_addmethod(c, M(lessondesc_isvisible), "isvisible", ATOM_PRIVATE, 0);
    class_addmethod(c, M(lessondesc_notify), "notify", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("step", _sym_long, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_lessondesc, step))));
    class_addattr(c, attr_offset_new("view", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_lessondesc, view))));
    // card_move reads this attribute by name to measure the dragged card against the owner view.
    class_addattr(c, attr_offset_new("ownerview", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_lessondesc, ownerview))));
    class_register(_sym_nobox, c);
    s_class = c;
    lessondescui_initclass();
}

// Ordinary cards are 220 wide with a height that follows the wrapped text; the two special steps
// have sizes of their own. lessondesc_makepatcher uses the result for the patcher's rectangle as
// well as for the card.
void lessondesc_cardsize(long step, const char *text, double *width, double *height)
{
    if (step == 1000) {
        *width = 385;
        *height = 142;
        return;
    }
    if (step == -1) {
        // Read here too, so that the size is right even when no popup has been made yet. The
        // additions match the picture's place at 10, 36: 10 free on either side and 10 below.
        read_intro();
        *width = s_introwidth + 20;
        *height = s_introheight + 46;
        return;
    }
    t_jfont *font = jfont_create(systemfontsym()->s_name, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
    double w = 0, h = 0, lw = 0, lh = 0;
    long lines = 0;
    // The wrap width of 204 is the card's 220 less the text box's border of 8 on both sides. Empty
    // text skips the measuring and leaves lines at 0.
    if (text && text[0])
        jfont_text_measuretext_wrapped(font, text, 204, 0, &w, &h, &lines);
    // The height of one line, rounded, is the unit for the card: 3 lines of 14.6 give (3 + 1) * 15
    // + 32 = 92, and empty text gives 47.
    jfont_text_measure(font, "foo", &lw, &lh);
    jfont_destroy(font);
    *width = 220;
    *height = static_cast<double>(lines + 1) * std::round(lh) + 32;
}

}

void lessondesc_userorigin(double *x, double *y)
{
    *x = s_userorigin[0];
    *y = s_userorigin[1];
}

// card_move calls this for each movement, and lessondesc_makepatcherview reads the values when the
// next step card opens.
void lessondesc_setuserorigin(double x, double y)
{
    s_userorigin[0] = x;
    s_userorigin[1] = y;
}

void lessondesc_introsize(double *width, double *height)
{
    *width = s_introwidth;
    *height = s_introheight;
}
