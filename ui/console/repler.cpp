/*
 * Runs a command line inside a patcher box: a text field with a prompt, shortcut buttons and a
 * history. The class is registered once; after a box is built, its init message fills the target
 * table and makes the buttons from it. Return puts the line into the history and sends it to
 * listeners as a notification. The repl message brings words back in, as a documentation lookup or
 * a message to the box itself. Saved shortcuts pass through the box's dictionary and are restored
 * at init. The text field, where there is one, holds the current line, with the box's own copy as
 * fallback.
 */
#include "ui/console/repler.h"

#include "ui/console/repler_box.h"

#include "ui/console/repler_history.h"
#include "ui/console/repler_shortcut_class.h"
#include "ui/console/repler_shortcuts.h"
#include "ui/console/viewer/repler_geometry.h"
#include "ui/console/viewer/repler_paint.h"

#include "app/prefs/simple_prefs.h"
#include "core/object/messages/dispatch.h"
#include "database/help_open.h"
#include "database/refpage.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/jtextfield_api.h"
#include "zov/linklist.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/sched.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr long kBoxFlags = 0x094B;
// The text field and colour bits, with the font attributes.
constexpr long kClassFlags = JBOX_TEXTFIELD | JBOX_COLOR | JBOX_FONTATTR;
constexpr long kShift = 0x02;
constexpr long kReturn = 13;
constexpr long kHistoryUp = 30;
constexpr long kHistoryDown = 31;
constexpr unsigned kFlagHost = 0x08;
// Name parts fit a 1,024-byte buffer; a longer one names no target.
constexpr size_t kNameBytes = 1024;

// Null until the class is registered; repler_getshortcuts relies on that to turn down early calls.
t_class *s_repler_class = nullptr;

// gensym gives one symbol per text, which is why names in this code are compared by pointer.
t_symbol *S(const char *s)
{
    return gensym(s);
}

t_object *textfield(t_repler *x)
{
    return jbox_get_textfield(&x->box.b_ob);
}

// The measures come from the toolkit; a run without it counts a line as
// 1.2 sizes high and a character as 0.6 sizes wide.
#pragma weak repler_lineheight
#pragma weak repler_textwidth

double line_height(const char *family, double size)
{
    return repler_lineheight ? repler_lineheight(family, size) : 1.2 * size;
}

// The fallback counts bytes, not glyphs: five ASCII letters at size 10 come to 0.6 * 10 * 5 = 30.
double text_width(const char *family, double size, const char *text)
{
    return repler_textwidth ? repler_textwidth(family, size, text) : 0.6 * size * static_cast<double>(std::strlen(text));
}

const char *box_font(t_repler *x)
{
    t_symbol *f = jbox_get_fontname(&x->box.b_ob);
    return f && *f->s_name ? f->s_name : "Arial";
}

// A size of zero or less becomes 12, so the measures built on it stay above zero.
double box_size(t_repler *x)
{
    const double size = jbox_get_fontsize(&x->box.b_ob);
    return size > 0 ? size : 12;
}

// Margins leave room for the prompt at the left and the buttons above.
void relayout(t_repler *x)
{
    // Buttons and prompt are measured in Lato, whatever font the box itself uses. With the
    // fallback measures, size 12 and the prompt ">", the left margin is 2.75 * 0.6 * 15.6 = 25.74
    // and the top margin 14.4 + 20 = 34.4. It has to run again after a change to the shortcuts or
    // the font.
    const double size = box_size(x);
    const double em_w = text_width("Lato", size, "M");
    const double em_h = line_height("Lato", size);
    repler_shortcuts_layout(*x->shortcuts, em_w, em_h,
                            [size](const std::string &t) { return text_width("Lato", size, t.c_str()); });
    if (t_object *tf = textfield(x))
        textfield_set_textmargins(tf, 2.75 * text_width("Lato", 1.3 * size, x->prompt->s_name), em_h + 20, 7, 12);
    jbox_redraw(&x->box);
}

}

namespace zov_repler {

// The table shared by all boxes hangs on a symbol and is null while nothing is bound there, so
// callers test it or pass it to lookup, which accepts null.
t_hashtab *global_targets()
{
    return static_cast<t_hashtab *>(S("##repler_globaltargets##")->s_thing);
}

t_object *lookup(t_hashtab *table, t_symbol *name)
{
    void *found = nullptr;
    if (table && name && hashtab_lookup(table, name, &found) == 0)
        return static_cast<t_object *>(found);
    return nullptr;
}

// The field wins over x->text, which lags behind while the user types and catches up on Return or
// in set_line. The result is a copy, so it stays good when the field changes.
std::string field_text(t_repler *x)
{
    t_object *tf = textfield(x);
    if (!tf)
        return *x->text;
    char *text = nullptr;
    object_method(tf, S("gettextptr"), &text, nullptr);
    return text ? text : "";
}

// Writes both the box's copy and the field; changing just one would let field_text and x->text
// disagree.
void set_line(t_repler *x, const std::string &line)
{
    *x->text = line;
    if (t_object *tf = textfield(x))
        object_method(tf, S("settext"), line.c_str());
    jbox_redraw(&x->box);
}

void insert_prefix(t_repler *x, const std::string &prefix)
{
    set_line(x, repler_prefix_insert(field_text(x), prefix));
}

void remove_prefix(t_repler *x, const std::string &prefix)
{
    set_line(x, repler_prefix_remove(field_text(x), prefix));
}

// The result points into the shortcut list: fetch it again after adding or deleting shortcuts. An
// index of -1 means none is highlighted.
repler_shortcut *highlighted(t_repler *x)
{
    const long h = x->shortcuts->highlighted;
    return h >= 0 ? &x->shortcuts->list[static_cast<size_t>(h)] : nullptr;
}

long add_shortcut(t_repler *x, const std::string &name, const std::string &text, const std::string &icon,
                  const std::string &label, bool fixed, bool saved)
{
    const long i = repler_shortcuts_add(*x->shortcuts, name, text, icon, label, fixed, saved);
    relayout(x);
    return i;
}

// A name that is not in the list changes no widths, so the layout is left alone.
void delete_shortcut(t_repler *x, const std::string &name)
{
    if (repler_shortcuts_delete(*x->shortcuts, name))
        relayout(x);
}

// Makes a button only for a target that answers getshortcutinfo. The outputs are preset because a
// target may leave them untouched: this box does so for "man", which then gets "man" as text and
// label, no icon and fixed 0. The button is marked as not saved, since init builds it again from
// the targets.
void target_button(t_repler *x, t_symbol *key, t_object *target)
{
    if (!target || !zgetfn(target, S("getshortcutinfo")))
        return;
    t_symbol *text = key;
    t_symbol *icon = _sym_nothing;
    t_symbol *label = nullptr;
    long fixed = 0;
    object_method(target, S("getshortcutinfo"), key, &text, &icon, &label, &fixed);
    const char *shown = label && *label->s_name ? label->s_name : key->s_name;
    add_shortcut(x, key->s_name, text ? text->s_name : key->s_name, icon ? icon->s_name : "", shown, fixed != 0,
                 false);
}

// The table refers to its targets: replacing or dropping one frees nothing.
void make_targets(t_repler *x)
{
    // Both init and addtarget come here, in either order, so a table that already holds targets is
    // kept.
    if (x->targets)
        return;
    x->targets = hashtab_new(13);
    hashtab_flags(x->targets, CONTAINER_FLAG_REF);
}

}

namespace {

using namespace zov_repler;

void default_buttons(t_repler *x)
{
    // The box's own targets come before the shared ones. A null table leaves n at 0 and adds no
    // buttons.
    for (t_hashtab *table : {x->targets, global_targets()}) {
        long n = 0;
        t_symbol **keys = nullptr;
        if (table)
            hashtab_getkeys(table, &n, &keys);
        // The table's own order follows symbol addresses, which differ from
        // run to run: by name, the buttons stand in the same order every time.
        if (keys)
            std::sort(keys, keys + n, [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
        for (long i = 0; i < n; ++i)
            target_button(x, keys[i], lookup(table, keys[i]));
        sysmem_freeptr(keys);
    }
    // Added after both tables, outside the sorting by name, so it follows the target buttons.
    add_shortcut(x, "+", "", "", "Add Shortcut Menu", true, false);
}

void restore_state(t_repler *x, t_dictionary *d)
{
    long ac = 0;
    t_atom *av = nullptr;
    // The shortcuts have to be back in the list before the highlighted one is looked up below.
    // Each saved string serves as name, text and label alike.
    if (dictionary_getatoms(d, S("shortcuts"), &ac, &av) == 0)
        for (long i = 0; i < ac; ++i)
            if (atom_gettype(av + i) == ATOM_SYMBOL) {
                const char *s = atom_getsym(av + i)->s_name;
                add_shortcut(x, s, s, "", s, false, true);
            }
    t_symbol *hilited = nullptr;
    if (dictionary_getsym(d, S("hilitedshortcut"), &hilited) == 0 && hilited) {
        const long i = repler_shortcuts_find(*x->shortcuts, hilited->s_name);
        // A saved highlight without a matching button is dropped. Otherwise its text is also put
        // in front of the line, as the highlight and the prefix go together.
        if (i >= 0) {
            x->shortcuts->highlighted = i;
            insert_prefix(x, x->shortcuts->list[static_cast<size_t>(i)].text);
        }
    }
}

// ---- documentation

void post_entry(t_repler *x, t_dictionary *info, t_symbol *cls, t_symbol *term)
{
    // Methods are tried before attributes and the first entry with text ends the search, so a term
    // documented as both is posted once, as a method. A method entry without text lets the
    // attribute have its turn.
    const struct {
        const char *group;
        const char *kind;
    } groups[] = {{"methods", "method"}, {"attributes", "attribute"}};
    for (const auto &g : groups) {
        t_object *table = nullptr;
        if (dictionary_getdictionary(info, S(g.group), &table) != 0 || !table)
            continue;
        t_object *entry = nullptr;
        if (dictionary_getdictionary(reinterpret_cast<t_dictionary *>(table), term, &entry) != 0 || !entry)
            continue;
        const char *text = nullptr;
        auto *e = reinterpret_cast<t_dictionary *>(entry);
        // An empty description counts as missing and gives way to the digest. When that fails too,
        // text is nulled, so a leftover empty description is not taken for a result.
        if (dictionary_getstring(e, S("description"), &text) != 0 || !text || !*text)
            if (dictionary_getstring(e, S("digest"), &text) != 0)
                text = nullptr;
        if (text && *text) {
            object_post(x, "%s - %s (%s): %s", cls->s_name, term->s_name, str_tr(g.kind), text);
            return;
        }
    }
}

// Without further arguments this posts the class's own description; with them, it posts one entry
// for each symbol that has documentation and skips the other atoms.
void doc_lookup(t_repler *x, t_symbol *cls, long ac, t_atom *av)
{
    if (zov_target_flags_get() & kFlagHost) {
        object_post(x, "Zov documentation is not available within Dova");
        return;
    }
    // The controllee decides in which namespace the class name is looked up; without one it is the
    // box namespace.
    t_symbol *space = x->controllee ? object_attr_getsym(x->controllee, S("classnamespace")) : _sym_box;
    t_dictionary *info = object_refpage_get_class_info_fromclassname_ex(space, cls);
    if (!info) {
        object_post(x, "no documentation available for %s", cls->s_name);
        return;
    }
    if (ac > 0) {
        for (long i = 0; i < ac; ++i)
            if (atom_gettype(av + i) == ATOM_SYMBOL)
                post_entry(x, info, cls, atom_getsym(av + i));
        return;
    }
    const char *text = nullptr;
    if (dictionary_getstring(info, S("description"), &text) != 0 || !text || !*text)
        if (dictionary_getstring(info, S("digest"), &text) != 0)
            text = nullptr;
    if (text && *text)
        object_post(x, "%s: %s", cls->s_name, text);
}

// Answers null past the end as well as for a number, so callers can test the word instead of
// counting arguments. The index must not be negative.
t_symbol *symbol_at(long ac, t_atom *av, long i)
{
    return i < ac && atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(av + i) : nullptr;
}

// ---- messages

void *repler_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = static_cast<t_repler *>(object_alloc(s_repler_class));

    if (!x)
        return nullptr;
    // These must exist before attributes are processed or a message arrives: field_text and
    // relayout use them without a null test.
    x->text = new std::string;
    x->shortcuts = new repler_shortcuts;
    x->emptytext = _sym_nothing;
    x->prompt = S(">");
    // All colours start as opaque white, and the box's dictionary overrides them further down.
    for (t_jrgba *c : {&x->textcolor, &x->bgcolor, &x->hilitecolor, &x->buttoncolor, &x->framecolor})
        *c = {1, 1, 1, 1};
    if (jbox_new(&x->box, kBoxFlags, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    if (t_object *tf = textfield(x)) {
        textfield_set_autoscroll(tf, 1);
        textfield_set_wantsreturn(tf, 1);
        textfield_set_selectallonedit(tf, 0);
        // Starting margins only; relayout replaces them with measured ones, for instance when init
        // adds the first button.
        textfield_set_textmargins(tf, 32, 35, 7, 12);
    }
    // Runs after the defaults are set and the field exists, so that saved values win and the
    // setters can pass them on to the field.
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    // The box listens to itself, so the notification sent on Return also reaches its own notify
    // method. Both attachments made here are undone in repler_free.
    object_attach_byptr_register(x, x, _sym_box);
    if (t_hashtab *g = global_targets())
        object_attach_byptr_register(x, g, _sym_nobox);
    return x;
}

void repler_free(t_repler *x)
{
    // The history belongs to all boxes together, each box keeping just its position in it;
    // whichever box is freed while there are unsaved lines writes them out.
    if (repler_history_dirty())
        repler_history_save(simpleprefs_dictionary());
    if (x->targets) {
        long n = 0;
        t_symbol **keys = nullptr;
        hashtab_getkeys(x->targets, &n, &keys);
        // Targets are told while x->controllee is still set, as it is the argument they get. The
        // box is skipped because it stands in its own table, under "_", "?" and "man". Shared
        // targets are not told, since they outlive the box.
        for (long i = 0; i < n; ++i)
            if (t_object *t = lookup(x->targets, keys[i]))
                if (t != &x->box.b_ob && zgetfn(t, S("freerepl")))
                    object_method(t, S("freerepl"), x->controllee);
        sysmem_freeptr(keys);
    }
    // Leaving the controllee takes its names out of the targets: before they go.
    controllee_leave(x);
    if (x->targets) {
        hashtab_chuck(x->targets);
        x->targets = nullptr;
    }
    object_detach_byptr(x, x);
    if (t_hashtab *g = global_targets())
        object_detach_byptr(x, g);
    // The text and shortcuts are deleted after the box part, so a method reached while that is
    // torn down still finds them.
    jbox_free(&x->box);
    delete x->text;
    delete x->shortcuts;
    x->text = nullptr;
    x->shortcuts = nullptr;
}

// The targets must be stored first, because default_buttons builds the buttons from the table. The
// saved state comes last, adding to those buttons.
void repler_init(t_repler *x, t_object *, long, t_dictionary *state)
{
    make_targets(x);
    hashtab_store(x->targets, S("_"), x);
    hashtab_store(x->targets, S("?"), x);
    hashtab_store(x->targets, S("man"), x);
    // The application becomes a target only when something is bound to its symbol.
    if (t_object *app = static_cast<t_object *>(S("zov")->s_thing))
        hashtab_store(x->targets, S("zov"), app);
    // Clearing the list keeps a second init from doubling the buttons, and the highlight is reset
    // with it because its index would no longer fit.
    x->shortcuts->list.clear();
    x->shortcuts->highlighted = -1;
    default_buttons(x);
    if (state)
        restore_state(x, state);
}

// For a dotted name the part before the first dot is tried first, in the box's table and then in
// the shared one: "zov.quit" finds the target "zov". If neither has it, the whole name is tried in
// the same order.
t_object *repler_target(t_repler *x, t_symbol *name)
{
    if (!name)
        return nullptr;
    const char *dot = std::strchr(name->s_name, '.');
    if (dot) {
        const size_t n = static_cast<size_t>(dot - name->s_name);
        // A first part of 1,023 bytes still passes; from 1,024 on the search ends here, without
        // trying the whole name.
        if (n >= kNameBytes)
            return nullptr;
        t_symbol *part = gensym(std::string(name->s_name, n).c_str());
        if (t_object *t = lookup(x->targets, part))
            return t;
        if (t_object *t = lookup(global_targets(), part))
            return t;
    }
    if (t_object *t = lookup(x->targets, name))
        return t;
    return lookup(global_targets(), name);
}

// Stores the target but adds no button: buttons come from the table at init, so a later target can
// be addressed without having one.
void repler_addtarget(t_repler *x, t_object *, t_symbol *name, t_object *target)
{
    make_targets(x);
    if (name)
        hashtab_store(x->targets, name, target);
}

void repler_getshortcutinfo(t_repler *, t_symbol *key, t_symbol **name, t_symbol **icon, t_symbol **label,
                            long *fixed)
{
    // Keys other than these two leave the outputs untouched, and the caller's presets stand. Each
    // output pointer may be null.
    const char *text = key == S("?") ? "Documentation" : key == S("_") ? "REPL" : nullptr;
    if (!text)
        return;
    if (name)
        *name = key;
    if (icon)
        *icon = _sym_nothing;
    if (label)
        *label = S(text);
    if (fixed)
        *fixed = 1;
}

// Takes the first word of the line as the receiver: "dial 5" highlights the button "dial", adding
// a saved one if it is new. A line that starts with a number, or is empty, leaves the highlight as
// it was.
void receiver_button(t_repler *x, const std::string &line)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, line.c_str());
    if (t_symbol *s = symbol_at(ac, av, 0)) {
        long i = repler_shortcuts_find(*x->shortcuts, s->s_name);
        if (i < 0)
            i = add_shortcut(x, s->s_name, s->s_name, "", s->s_name, false, true);
        x->shortcuts->highlighted = i;
    }
    sysmem_freeptr(av);
}

// Gives the select message the argument list that defer_low calls with.
void select_deferred(t_repler *x, t_symbol *, long, t_atom *)
{
    object_method(x, S("select"));
}

void step_history(t_repler *x, bool up)
{
    std::string line = field_text(x);
    const bool changed = up ? repler_history_up(&x->historypos, line) : repler_history_down(&x->historypos, line);
    if (!changed)
        return;
    set_line(x, line);
    // The selection is deferred because this runs inside the key filter, while the key is still
    // being handled.
    defer_low(x, fn_cast<method>(select_deferred), nullptr, 0, nullptr);
}

// Return is the one key answered with 0; the others, history keys included, answer 1. The line
// stays in the field after Return, as clearing it is a separate message.
long repler_keyfilter(t_repler *x, t_object *, long *, long *modifiers, long *character)
{
    const long c = character ? *character : 0;
    if (c == kReturn) {
        // A new line starts the walk through the history afresh.
        x->historypos = 0;
        *x->text = field_text(x);
        repler_history_add(x->text->c_str());
        if (modifiers && (*modifiers & kShift))
            receiver_button(x, *x->text);
        // The string is freed as soon as the notification returns, so a listener must copy what it
        // wants to keep.
        t_string *s = string_new(x->text->c_str());
        object_notify(x, S("repler_enter"), s);
        object_free(s);
        jbox_redraw(&x->box);
        return 0;
    }
    if (c == kHistoryUp)
        step_history(x, true);
    else if (c == kHistoryDown)
        step_history(x, false);
    return 1;
}

void repler_clear(t_repler *x)
{
    set_line(x, "");
}

void repler_postname(t_repler *x, t_symbol **out)
{
    if (out)
        *out = x->prompt;
}

// Puts the given text into the line and selects the box; a null string empties the line.
long repler_revealaction(t_repler *x, t_string *s)
{
    const char *text = s ? string_getptr(s) : nullptr;
    set_line(x, text ? text : "");
    object_method(x, S("select"));
    return 0;
}

void repler_inserthilitedshortcut(t_repler *x)
{
    if (repler_shortcut *h = highlighted(x))
        insert_prefix(x, h->text);
}

void repler_select(t_repler *x)
{
    t_object *patcher = jbox_get_patcher(&x->box.b_ob);
    // The length is in bytes and comes from the field's live text, so it includes what was typed
    // since the last Return.
    if (patcher)
        object_method(patcher, S("selectbox"), x, static_cast<long>(field_text(x).size()), 0L);
}

void repler_selectall(t_repler *x)
{
    t_object *patcher = jbox_get_patcher(&x->box.b_ob);
    t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
    // Without a patcher, or with a patcher that has no view open, there is no edit region to set.
    if (!view)
        return;
    t_atom region[2];
    atom_setlong(region, 0);
    atom_setlong(region + 1, -1);
    object_method_typed(view, S("seteditboxhighlightedregion"), 2, region, nullptr);
}

// Drawing is the toolkit's; a run without it draws nothing.
#pragma weak repler_paint_box

void repler_paint(t_repler *x, t_object *view)
{
    auto *g = view ? static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics)) : nullptr;
    t_rect r{};
    // The painter is weak and may be null. Drawing also needs a graphics context and the box's
    // rectangle in this view.
    if (!repler_paint_box || !g || jbox_get_rect_for_view(&x->box.b_ob, view, &r) != 0)
        return;
    const repler_look look{x->bgcolor, x->textcolor, x->buttoncolor, x->framecolor,
                           x->prompt ? x->prompt->s_name : "", box_size(x), x->shortcuts};
    repler_paint_box(g, &look, r.width, r.height);
}

void repler_help(t_repler *x, t_symbol *, long, t_atom *)
{
    object_post(x, "commands are: add <button> or del <button>");
}

// Unlike Return with Shift, this leaves the highlight alone. The shortcut is marked as saved, so
// it goes into the dictionary.
void repler_add(t_repler *x, t_symbol *, long ac, t_atom *av)
{
    if (t_symbol *s = symbol_at(ac, av, 0))
        add_shortcut(x, s->s_name, s->s_name, "", s->s_name, false, true);
}

void repler_del(t_repler *x, t_symbol *, long ac, t_atom *av)
{
    t_symbol *s = symbol_at(ac, av, 0);
    repler_shortcut *h = highlighted(x);
    if (!s || !h)
        return;
    // Order matters here: the prefix is removed while h still points to a live shortcut, and the
    // highlight is cleared before the entry goes, as its index would then mean another one.
    if (h->text == s->s_name) {
        remove_prefix(x, h->text);
        x->shortcuts->highlighted = -1;
        delete_shortcut(x, s->s_name);
        object_method(x, S("select"));
        return;
    }
    delete_shortcut(x, s->s_name);
}

// Takes "doc dial", "doc whatis dial size", "doc what is dial size" and "doc what dial". A single
// word is always a class name, even "whatis". Several words that start otherwise do nothing.
void repler_doc(t_repler *x, t_symbol *, long ac, t_atom *av)
{
    t_symbol *first = symbol_at(ac, av, 0);
    if (!first)
        return;
    if (ac == 1) {
        doc_lookup(x, first, 0, nullptr);
    } else if (first == S("whatis")) {
        if (t_symbol *cls = symbol_at(ac, av, 1))
            doc_lookup(x, cls, ac - 2, av + 2);
    } else if (first == S("what")) {
        t_symbol *second = symbol_at(ac, av, 1);
        t_symbol *third = symbol_at(ac, av, 2);
        // A third symbol proves that ac is at least 3, so the count passed on is never negative;
        // in "what is dial size" it is 4 - 3 = 1, for "size".
        if (second == S("is") && third)
            doc_lookup(x, third, ac - 3, av + 3);
        else if (second)
            doc_lookup(x, second, 0, nullptr);
    }
}

void repler_repl(t_repler *x, t_object *, t_symbol *name, t_object *, t_object *, t_object *, const char *, long ac,
                 t_atom *av, t_object *, t_symbol *, t_object *)
{
    if (ac < 2)
        return;
    if (name == S("?") || name == S("man")) {
        // The first atom is passed over, and "whatis" too when a word follows. "? whatis dial
        // size" has 4 atoms: at is 2, the class is "dial" and 4 - 2 - 1 = 1 term is left. "?
        // whatis" alone looks up "whatis" itself.
        long at = 1;
        if (ac >= 3 && symbol_at(ac, av, 1) == S("whatis"))
            at = 2;
        if (t_symbol *cls = symbol_at(ac, av, at))
            doc_lookup(x, cls, ac - at - 1, av + at + 1);
        return;
    }
    // Under other names the second word is sent to the box as a message, which makes add, del, doc
    // and help work as typed commands: "_ add dial" calls add with one argument.
    if (t_symbol *msg = symbol_at(ac, av, 1))
        object_method_typed(x, msg, ac - 2, av + 2, nullptr);
}

// Writes the two keys that restore_state reads. With no saved shortcuts or no highlight, the key
// is left out.
void repler_appendtodictionary(t_repler *x, t_dictionary *d)
{
    if (!d)
        return;
    const std::vector<std::string> saved = repler_shortcuts_savedtexts(*x->shortcuts);
    if (!saved.empty()) {
        std::vector<t_atom> atoms(saved.size());
        for (size_t i = 0; i < saved.size(); ++i)
            atom_setsym(&atoms[i], gensym(saved[i].c_str()));
        dictionary_appendatoms(d, S("shortcuts"), static_cast<long>(atoms.size()), atoms.data());
    }
    if (repler_shortcut *h = highlighted(x))
        dictionary_appendsym(d, S("hilitedshortcut"), gensym(h->text.c_str()));
}

// One text line in the box's font, one button line in Lato, and 32 of spacing: with the fallback
// measures at size 12, 14.4 + 10 + 14.4 + 10 + 12 = 60.8.
void repler_getheight(t_repler *x, double *out)
{
    const double size = box_size(x);
    if (out)
        *out = line_height(box_font(x), size) + 10 + line_height("Lato", size) + 10 + 12;
}

// An empty name or a size of zero or less keeps the present value. The layout comes last because
// it reads the size back from the box.
void repler_setfont(t_repler *x, t_symbol *name, double size)
{
    if (name && *name->s_name)
        object_attr_setsym(x, S("fontname"), name);
    if (size > 0)
        object_attr_setfloat(x, S("fontsize"), size);
    relayout(x);
}

// Lets the box accept the field's messages without acting: Return is handled in the key filter,
// and the text is read when it is needed.
void repler_nothing(t_repler *) {}

// Anything but a symbol clears the hint. The setter is needed because the field has to be given
// the new text too.
t_zov_err emptytext_set(t_repler *x, t_object *, long ac, t_atom *av)
{
    x->emptytext = ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : _sym_nothing;
    if (t_object *tf = textfield(x))
        textfield_set_emptytext(tf, x->emptytext);
    jbox_redraw(&x->box);
    return 0;
}

// Colours repaint; the text colour is the text field's too.
template <t_jrgba t_repler::*Field>
t_zov_err colour_set(t_repler *x, t_object *, long ac, t_atom *av)
{
    if (atoms_to_jrgba(ac, av, &(x->*Field)) != 0)
        return -1;
    // Field is fixed for each instantiation, so only the setter for textcolor touches the field.
    if (Field == &t_repler::textcolor)
        if (t_object *tf = textfield(x))
            textfield_set_textcolor(tf, &x->textcolor);
    jbox_redraw(&x->box);
    return 0;
}

// The colour is exposed as four doubles at the offset, while the setter writes through Field: both
// must name the same member, or reading and setting would reach different colours.
template <t_jrgba t_repler::*Field>
void add_colour(t_class *c, const char *name, size_t offset)
{
    class_addattr(c, attr_offset_array_new(name, _sym_float64, 4, 0, nullptr, fn_cast<method>(colour_set<Field>), 0,
                                           static_cast<long>(offset)));
}

}

extern "C" {

void repler_initclass(void)
{
    // Later calls return here, so the class is registered and the history read just once.
    if (s_repler_class)
        return;
    t_class *c = class_new("repler", fn_cast<method>(repler_new), fn_cast<method>(repler_free), sizeof(t_repler),
                           nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, kClassFlags);
    class_addmethod(c, fn_cast<method>(repler_nothing), "enter", 0);
    class_addmethod(c, fn_cast<method>(repler_nothing), "entertext", 0);
    class_addmethod(c, fn_cast<method>(repler_nothing), "textchanged", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(repler_clear), "clear", 0);
    class_addmethod(c, fn_cast<method>(repler_keyfilter), "keyfilter", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(repler_select), "select", 0);
    class_addmethod(c, fn_cast<method>(repler_selectall), "selectall", 0);
    class_addmethod(c, fn_cast<method>(repler_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(mouse_hint), "mouseenter", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(mouse_hint), "mouseleave", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(mouse_hint), "mousemove", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(zov_repler::notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(repler_postname), "postname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(repler_revealaction), "revealaction", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(repler_inserthilitedshortcut), "inserthilitedshortcut", 0);
    class_addmethod(c, fn_cast<method>(repler_appendtodictionary), "appendtodictionary", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(repler_init), "init", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(repler_target), "target", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(repler_addtarget), "addtarget", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(repler_getshortcutinfo), "getshortcutinfo", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(repler_repl), "repl", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(repler_getheight), "getheight", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(repler_setfont), "setfont", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(relayout), "resized", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(repler_help), "help", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(repler_add), "add", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(repler_del), "del", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(repler_doc), "doc", ATOM_VARARGS, 0);
    class_addattr(c, attr_offset_new("emptytext", _sym_symbol, 0, nullptr, fn_cast<method>(emptytext_set),
                                     offsetof(t_repler, emptytext)));
    class_addattr(c, attr_offset_new("controllee", _sym_object, 0, nullptr, fn_cast<method>(controllee_set),
                                     offsetof(t_repler, controllee)));
    // The prompt has no setter: a new one is stored as it is, and the left margin follows at the
    // next relayout.
    class_addattr(c, attr_offset_new("prompt", _sym_symbol, 0, nullptr, nullptr, offsetof(t_repler, prompt)));
    add_colour<&t_repler::textcolor>(c, "textcolor", offsetof(t_repler, textcolor));
    add_colour<&t_repler::bgcolor>(c, "bgcolor", offsetof(t_repler, bgcolor));
    add_colour<&t_repler::hilitecolor>(c, "hilitecolor", offsetof(t_repler, hilitecolor));
    add_colour<&t_repler::buttoncolor>(c, "buttoncolor", offsetof(t_repler, buttoncolor));
    add_colour<&t_repler::framecolor>(c, "framecolor", offsetof(t_repler, framecolor));
    class_register(_sym_box, c);
    s_repler_class = c;
    repler_shortcut_initclass();
    // Read from the same preferences dictionary that repler_free saves to.
    repler_history_read(simpleprefs_dictionary());
}

}

// The class name is checked before the cast, so another kind of object gives null. The list still
// belongs to the box and is gone once the box is freed.
const repler_shortcuts *repler_getshortcuts(t_object *x)
{
    if (!x || !s_repler_class || object_classname(x) != gensym("repler"))
        return nullptr;
    return reinterpret_cast<t_repler *>(x)->shortcuts;
}
