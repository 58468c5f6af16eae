/*
 * Takes touches and gestures in through attribute setters, puts their atoms into outlet order and
 * schedules output, which sends them and asks for a redraw. Presses and releases arrive at
 * touch_set and moves at moved_set; both update the slot that the drawing code reads, while
 * gestures leave the touch table alone. A source gets its record on its first press, and moves and
 * releases need that record to exist. Class setup declares the saved settings and the hidden input
 * attributes that lead to these setters.
 */
#include "ostra_multitouch.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/boxcolor.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace {

// Every output fits six atoms: a gesture of more than eight atoms, or of
// fewer than three, is dropped.
constexpr long kMaxOutput = 6;
// A touch carries, in order: its id, the source key, a symbol that is sent out last, the touch
// number, the phase, one atom passed on as it is, then x and y.
constexpr long kTouchAtoms = 8;

t_class *s_class = nullptr;

template <typename F> method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Compares symbol pointers, which works because gensym gives one symbol per name. The caller must
// hold the table's lock, since a press may grow the list. Null means that the source has not
// pressed yet.
ostra_touch_record *find_record(t_ostra_multitouch *x, t_symbol *key)
{
    for (auto &[k, record] : x->touches->sources)
        if (k == key)
            return record.get();
    return nullptr;
}

// Runs as the scheduled callback for touches and gestures alike. A swipe arrives with a number as
// its first atom, which is replaced in place by a word: 4 goes out as "up", while a sum such as 3
// goes out as "unknown". Other messages pass unchanged.
void output(t_ostra_multitouch *x, t_symbol *s, short ac, t_atom *av)
{
    if (s == sym("swipe") && ac > 0) {
        const t_atom_long code = atom_getlong(av);
        atom_setsym(av, sym(code == 1 ? "right" : code == 2 ? "left" : code == 4 ? "up" : code == 8 ? "down"
                                                                                                    : "unknown"));
    }
    outlet_anything(x->outlet, s, ac, av);
    jbox_redraw(&x->box);
}

// Sends x, y, number, state, the passed-on atom and the name, which fills the six atoms exactly.
// The state is 1 for a press, 0 for a release and 2 for a move. It reads up to av[5], so the
// callers check the atom count first.
void send_touch(t_ostra_multitouch *x, const ostra_touch_slot &slot, long number, long state, t_atom *av)
{
    t_atom out[kMaxOutput];
    atom_setfloat(&out[0], slot.x);
    atom_setfloat(&out[1], slot.y);
    atom_setlong(&out[2], number);
    atom_setlong(&out[3], state);
    out[4] = av[5];
    atom_setsym(&out[5], atom_getsym(&av[2]));
    schedule_delay(x, as_method(output), 0, sym("touch"), kMaxOutput, out);
}

// Reads atoms 6 and 7, so the caller must have checked for kTouchAtoms. The drawing code
// multiplies both by the box's size, so 0.5, 0.5 is the middle of the box.
void place(ostra_touch_slot &slot, t_atom *av)
{
    slot.x = (float)atom_getfloat(&av[6]);
    slot.y = (float)atom_getfloat(&av[7]);
}

// Phase 0 is a press and phase 1 is left to moved_set; other phases count as a release. A release
// frees the slot by setting its id to 0, yet still stores and sends the last position.
t_zov_err touch_set(t_ostra_multitouch *x, t_object *, long ac, t_atom *av)
{
    if (ac < kTouchAtoms || !av)
        return ERR_NONE;
    t_symbol *key = atom_getsym(&av[1]);
    const t_atom_long number = atom_getlong(&av[3]), phase = atom_getlong(&av[4]);
    ostra_touch_record *record = nullptr;
    {
        std::lock_guard<std::mutex> hold(x->touches->lock);
        record = find_record(x, key);
        // A press alone creates a record; a release from an unknown source falls out at the check
        // below. The table holds records through unique_ptr, so the raw pointer stays valid after
        // the lock is let go, even when the vector grows and moves its pairs.
        if (!record && phase == 0) {
            x->touches->sources.emplace_back(key, std::make_unique<ostra_touch_record>());
            record = x->touches->sources.back().second.get();
        }
    }
    // Touch numbers count from 1 and the array from 0, so number 12 uses slot 11 and 13 must be
    // turned away.
    if (!record || number < 1 || number > 12 || phase == 1)
        return ERR_NONE;
    ostra_touch_slot &slot = (*record)[number - 1];
    slot.id = phase == 0 ? atom_getlong(&av[0]) : 0;
    place(slot, av);
    send_touch(x, slot, (long)number, phase == 0 ? 1 : 0, av);
    return ERR_NONE;
}

// Accepts phase 1 alone and never creates a record, so a move from a source without an earlier
// press is dropped.
t_zov_err moved_set(t_ostra_multitouch *x, t_object *, long ac, t_atom *av)
{
    if (ac < kTouchAtoms || !av)
        return ERR_NONE;
    ostra_touch_record *record = nullptr;
    {
        std::lock_guard<std::mutex> hold(x->touches->lock);
        record = find_record(x, atom_getsym(&av[1]));
    }
    const t_atom_long number = atom_getlong(&av[3]);
    if (!record || number < 1 || number > 12 || atom_getlong(&av[4]) != 1)
        return ERR_NONE;
    ostra_touch_slot &slot = (*record)[number - 1];
    // The id ties the move to the press that filled the slot. After a release the slot's id is 0,
    // so a late move with a nonzero id neither shifts the freed slot nor reaches the outlet.
    if (slot.id != atom_getlong(&av[0]))
        return ERR_NONE;
    place(slot, av);
    send_touch(x, slot, (long)number, 2, av);
    return ERR_NONE;
}

// Serves five attributes and asks the attribute object for its name, which becomes the outlet
// selector. The first two atoms are dropped and the third goes last: with ac = 5, av[3] and av[4]
// lead, av[2] follows, and three atoms go out. With ac = 3 the name goes alone.
t_zov_err gesture_set(t_ostra_multitouch *x, t_object *attr, long ac, t_atom *av)
{
    if (ac < 3 || ac - 2 > kMaxOutput || !av)
        return ERR_NONE;
    auto *name = static_cast<t_symbol *>(object_method(attr, sym("getname")));
    if (!name)
        return ERR_NONE;
    t_atom out[kMaxOutput];
    for (long i = 3; i < ac; ++i)
        out[i - 3] = av[i];
    atom_setsym(&out[ac - 3], atom_getsym(&av[2]));
    schedule_delay(x, as_method(output), 0, name, (short)(ac - 2), out);
    return ERR_NONE;
}

// The input attributes are not read back.
t_zov_err input_get(t_ostra_multitouch *, t_object *, long *ac, t_atom **)
{
    // A count of zero reports no values; the caller's atom pointer is left as it was.
    if (ac)
        *ac = 0;
    return ERR_NONE;
}

// Passes on the rectangle's size but not its position, as the drawing code works from a corner at
// 0, 0. Without a graphics context or a rectangle nothing is drawn.
void multitouch_paint(t_ostra_multitouch *x, t_object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r{};
    if (g && jbox_get_rect_for_view(&x->box.b_ob, view, &r) == ERR_NONE)
        ostra_multitouch_draw(x, g, r.width, r.height);
}

void *multitouch_notify(t_ostra_multitouch *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    return jbox_notify(&x->box, s, msg, sender, data);
}

// Needs the box's dictionary, looked for in the arguments after the first; without it no box is
// made and null is returned.
void *multitouch_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = argc > 1 ? object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    if (!d)
        return nullptr;
    auto *x = static_cast<t_ostra_multitouch *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->box, 0x1006F, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    x->outlet = outlet_new(x, nullptr);
    x->touches = new ostra_touch_table;
    // The defaults a saved box without these entries keeps.
    const double color[4] = {0.75, 0.75, 0.75, 0.2};
    std::copy(color, color + 4, x->color);
    x->local_circles = x->remote_circles = x->remote_gestures = 1;
    x->hsegments = x->vsegments = 1;
    // Must follow the defaults above, so that entries in the dictionary overwrite them; the other
    // way round, saved settings would be lost.
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

// The pointer is cleared after the delete because the drawing code tests it for null before it
// reads any touches.
void multitouch_free(t_ostra_multitouch *x)
{
    delete x->touches;
    x->touches = nullptr;
    jbox_free(&x->box);
}

// The label goes in as one symbol atom, which keeps its spaces together; style and category are
// single words and are parsed from text. A null style or category is left out. The attribute must
// already be on the class, as it is found by name.
void attr_label(t_class *c, const char *name, const char *label, const char *style, const char *category)
{
    t_atom a;
    atom_setsym(&a, sym(label));
    class_attr_addattr_atoms(c, sym(name), "label", _sym_symbol, 0, 1, &a);
    if (style)
        class_attr_addattr_parse(c, sym(name), "style", _sym_symbol, 0, style);
    if (category)
        class_attr_addattr_parse(c, sym(name), "category", _sym_symbol, 0, category);
    class_attr_addattr_parse(c, sym(name), "save", _sym_long, 0, "1");
}

// Ties an attribute to the field at the given byte offset, which must be a t_atom_long. The
// attribute is added first, since the calls after it look it up by name. The fallback is text,
// such as "1", and is parsed into the default.
void long_attr(t_class *c, const char *name, size_t offset, const char *fallback, const char *label,
               const char *style, const char *category, bool paint)
{
    class_addattr(c, attr_offset_new(name, _sym_long, 0, nullptr, nullptr, (long)offset));
    class_attr_addattr_parse(c, sym(name), "default", _sym_long, 0, fallback);
    attr_label(c, name, label, style, category);
    if (paint)
        class_attr_addattr_parse(c, sym(name), "paint", _sym_long, 0, "1");
}

} // namespace

t_class *ostra_multitouch_initclass()
{
    if (s_class)
        return s_class;
    t_class *c = class_new("ostra.multitouch", as_method(multitouch_new), as_method(multitouch_free),
                           sizeof(t_ostra_multitouch), nullptr, ATOM_VARARGS, 0);
    jbox_initclass(c, 0x82000);
    class_addmethod(c, as_method(multitouch_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(multitouch_notify), "notify", ATOM_PRIVATE, 0);
    class_attr_addattr_parse(c, sym("patching_rect"), "default", _sym_float64, 0, "0. 0. 200. 150.");

    class_addattr(c, attr_offset_array_new("color", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           (long)offsetof(t_ostra_multitouch, color)));
    // multitouch_new sets the same four numbers on a new box, so the two places must be changed
    // together.
    class_attr_addattr_parse(c, sym("color"), "default", _sym_float64, 0, "0.75 0.75 0.75 0.2");
    class_attr_addattr_parse(c, sym("color"), "defaultname", _sym_float64, 0, "0. 0. 0. 1.");
    class_attr_addattr_parse(c, sym("color"), "paint", _sym_long, 0, "1");
    attr_label(c, "color", "Color", "rgba", "Appearance");
    long_attr(c, "local_circles", offsetof(t_ostra_multitouch, local_circles), "1", "Draw Touches in Patcher", "onoff",
              "Appearance", true);
    long_attr(c, "remote_circles", offsetof(t_ostra_multitouch, remote_circles), "1", "Draw Touches on Device", "onoff",
              "Appearance", true);
    long_attr(c, "remote_gestures", offsetof(t_ostra_multitouch, remote_gestures), "1", "Draw Remote Gestures",
              "onoff", "Appearance", false);
    long_attr(c, "hsegments", offsetof(t_ostra_multitouch, hsegments), "1", "Horizontal Regions", nullptr, nullptr, true);
    class_attr_addattr_parse(c, sym("hsegments"), "min", _sym_long, 0, "1");
    // Clips from below at 1 with no upper limit, so a value of 0 is stored as 1 and a box has at
    // least one region.
    attr_addfilter_clip(class_attr_get(c, sym("hsegments")), 1, 0, 1, 0);
    long_attr(c, "vsegments", offsetof(t_ostra_multitouch, vsegments), "1", "Vertical Regions", nullptr, nullptr, true);
    class_attr_addattr_parse(c, sym("vsegments"), "min", _sym_long, 0, "1");
    attr_addfilter_clip(class_attr_get(c, sym("vsegments")), 1, 0, 1, 0);
    struct gesture_attr {
        const char *name;
        size_t offset;
        const char *label, *style;
    };
    const gesture_attr gestures[] = {
        {"swipe_enabled", offsetof(t_ostra_multitouch, swipe_enabled), "Detect Swipe Gestures", "onoff"},
        {"swipe_touch_count", offsetof(t_ostra_multitouch, swipe_touch_count), "Touches Required for Swipe", "enumindex"},
        {"tap_enabled", offsetof(t_ostra_multitouch, tap_enabled), "Detect Tap Gestures", "onoff"},
        {"tap_touch_count", offsetof(t_ostra_multitouch, tap_touch_count), "Touches Required for Tap", "enumindex"},
        {"tap_tap_count", offsetof(t_ostra_multitouch, tap_tap_count), "Taps Required for Tap", "enumindex"},
        {"rotate_enabled", offsetof(t_ostra_multitouch, rotate_enabled), "Detect Rotation Gestures", "onoff"},
        {"pinch_enabled", offsetof(t_ostra_multitouch, pinch_enabled), "Detect Pinch Gestures", "onoff"},
    };
    for (const gesture_attr &a : gestures) {
        long_attr(c, a.name, a.offset, "0", a.label, a.style, "Gestures", false);
        // Wrapping the style in a string_view compares the text; comparing two char pointers would
        // depend on whether equal literals share storage.
        if (std::string_view(a.style) == "enumindex")
            class_attr_addattr_parse(c, sym(a.name), "enumvals", _sym_atom, 0, "1 2 3 4");
    }
    // The device's input: set by the server only, never read back.
    auto input = [&](const char *name, method set) {
        class_addattr(c, attribute_new(name, _sym_float64, 768, as_method(input_get), set));
        class_attr_addattr_parse(c, sym(name), "invisible", _sym_long, 0, "1");
    };
    input("up_down_cancelled_touch", as_method(touch_set));
    input("moved_touch", as_method(moved_set));
    for (const char *name : {"region", "tap", "swipe", "rotate", "pinch"})
        input(name, as_method(gesture_set));
    class_register(sym("box"), c);
    s_class = c;
    return c;
}
