/*
 * Implements the ostra.frame box: its class and attributes, making and freeing a box, and the
 * animations that turn, zoom and fade the drawn device. Attribute setters store a value and refit
 * both of the box's rectangles. Server notices arrive in frame_notify, which keeps the client list
 * and may start a turn. An animation runs from the clock through the qelem to ostra_frame_step,
 * which writes the animated fields, calls the callback of a finished animation and asks for a
 * redraw; the callbacks chain the stages. ostra_frame_initclass must run before frame_new, which
 * allocates from the class it stores.
 */
#include "ostra_frame.h"

#include "halyx_global.h"
#include "halyx_initialize.h"
#include "halyx_patchers.h"
#include "halyx_tables.h"
#include "halyx_usb.h"
#include "ostra_frame_geometry.h"
#include "ostra_frame_paint.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/fileusage.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/scheduler.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

// The application's: absent from a host of the kernel alone.
#pragma weak fileusage_addpackage

namespace {

t_class *s_class = nullptr;

// Drops the signature by way of void (*)(). The compiler checks nothing after that, so the
// argument types given to class_addmethod must match the function's real parameters.
template <typename F> method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_object *ob(t_ostra_frame *x)
{
    return &x->box.b_ob;
}

// The optional web bridge: made by name for each call, when it exists.
void tell_web_bridge(t_ostra_frame *x, const char *msg, void *arg)
{
    auto *ws = static_cast<t_object *>(object_new(sym("nobox"), sym("ostra_ws")));
    if (!ws)
        return;
    object_method(ws, sym(msg), arg ? arg : x);
    object_free(ws);
}

// Gives both rectangles the current aspect and orientation: with aspect 0 (128:91), a 256 x 182
// box changed to orientation 0 becomes 182 x 256. A free aspect leaves them alone, yet both
// attributes are still touched.
void refit_rects(t_ostra_frame *x)
{
    for (t_symbol *name : {sym("patching_rect"), sym("presentation_rect")}) {
        t_rect r{};
        const bool patching = name == sym("patching_rect");
        if (patching ? jbox_get_patching_rect(ob(x), &r) : jbox_get_presentation_rect(ob(x), &r))
            continue;
        if (x->aspect != OSTRA_ASPECT_FREE) {
            ostra_frame_refit(x->aspect, x->orientation, x->ostraweb_aspect, &r);
            patching ? jbox_set_patching_rect(ob(x), &r) : jbox_set_presentation_rect(ob(x), &r);
        }
    }
    object_attr_touch(ob(x), sym("patching_rect"));
    object_attr_touch(ob(x), sym("presentation_rect"));
}

// Uses the drawn tablet's measures, not the aspect attribute. Each rectangle is judged on its own
// and written only when it changed.
void refit_for_device(t_ostra_frame *x, long orientation)
{
    t_rect r{};
    if (!jbox_get_patching_rect(ob(x), &r) && ostra_frame_refit_device(orientation, &r))
        jbox_set_patching_rect(ob(x), &r);
    if (!jbox_get_presentation_rect(ob(x), &r) && ostra_frame_refit_device(orientation, &r))
        jbox_set_presentation_rect(ob(x), &r);
}

double now()
{
    return (double)gettime();
}

// Starts or replaces the animation in one slot. It begins from the target's present value, so an
// interrupted fade goes on without a jump, and the replaced animation's callback is not called.
// Times are milliseconds on the clock that now() reads.
void animate(t_ostra_frame *x, int which, double to, double duration, double delay, ostra_frame_done done)
{
    ostra_frame_anim &a = x->anims[which];
    a.active = true;
    a.start = now();
    a.delay = delay;
    a.duration = duration;
    a.from = *a.target;
    a.to = to;
    a.done = done;
    clock_delay(x->clock, 0);
}

void zoomed_in(t_ostra_frame *, double) {}

// The duration shrinks with what is left to fade: 250 ms from opacity 1, 100 ms from 0.4. The
// delay holds the turned outline in view first.
void zoom_back_in(t_ostra_frame *x, double)
{
    const double duration = x->opacity * 250;
    animate(x, OSTRA_ANIM_OPACITY, 0, duration, 200, &zoomed_in);
    animate(x, OSTRA_ANIM_ZOOM, 1, duration, 200, &zoomed_in);
}

void turned(t_ostra_frame *x, double)
{
    refit_for_device(x, x->device_orientation);
    zoom_back_in(x, 0);
}

// Turns the short way round at 1500 ms for a full turn. From 0 to orientation 4 (0.75) the end is
// -0.25, which takes 375 ms; ostra_frame_step wraps the values below 0 back into range.
void start_turn(t_ostra_frame *x)
{
    const double from = x->ip_rotation;
    const double to = ostra_frame_turn_end(from, ostra_frame_target_turn(x->device_orientation));
    animate(x, OSTRA_ANIM_ROTATION, to, std::abs(to - from) * 1500, 0, &turned);
}

// Reads device_orientation only now, through start_turn, so an orientation that came during the
// zoom is the one turned to.
void zoomed_out(t_ostra_frame *x, double)
{
    start_turn(x);
}

void frame_tick(t_ostra_frame *x)
{
    qelem_set(x->qelem);
}

void frame_animate(t_ostra_frame *x)
{
    if (ostra_frame_step(x, now()))
        clock_delay(x->clock, 35);
}

// The first listed client's reported orientation.
void follow_device(t_ostra_frame *x)
{
    if (x->connections->empty())
        return;
    t_symbol *value = halyx_get_client_data(x->connections->front(), sym("halyx_orientation"));
    // Text without a number gives 0, which ostra_frame_target_turn maps to no turn, like 1.
    if (value)
        ostra_frame_rotate_to(x, std::strtol(value->s_name, nullptr, 10));
}

// Server notices are handled here and go no further; the rest pass to jbox_notify. For connection
// notices, data is not a pointer to follow but the client's id carried as a number.
void *frame_notify(t_ostra_frame *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    if (sender == halyx_get_global_singleton()) {
        const auto uid = static_cast<int64_t>(reinterpret_cast<intptr_t>(data));
        const bool counted = msg == sym("halyx_add_connection") || msg == sym("halyx_remove_connection") ||
                             msg == sym("halyx_orientation");
        if (msg == sym("halyx_add_connection"))
            x->connections->push_back(uid);
        else if (msg == sym("halyx_remove_connection"))
            x->connections->erase(std::remove(x->connections->begin(), x->connections->end(), uid),
                                  x->connections->end());
        // Orientation 2 follows the device. The three counted notices turn it only when exactly
        // one client is listed: with 7 listed, adding 9 does nothing, and removing 9 reads 7's
        // orientation again.
        if (x->orientation == 2 && (!counted || x->connections->size() == 1))
            follow_device(x);
        jbox_redraw(&x->box);
        return nullptr;
    }
    return jbox_notify(&x->box, s, msg, sender, data);
}

long frame_oksize(t_ostra_frame *x, t_rect *r)
{
    ostra_frame_oksize(x->aspect, x->orientation, x->ostraweb_aspect, r);
    return 1;
}

void frame_assist(t_ostra_frame *, void *, long io, long index, char *text)
{
    snprintf(text, 256, io == 1 ? "I am inlet %ld" : "I am outlet %ld", index);
}

void frame_fileusage(t_ostra_frame *, void *collector)
{
    if (!fileusage_addpackage)
        return;
    fileusage_addpackage(collector, "Ostra", nullptr);
    // Making the object is the test for whether its class exists, so it is freed at once.
    if (t_object *ws = static_cast<t_object *>(object_new(sym("nobox"), sym("ostra_ws")))) {
        object_free(ws);
        fileusage_addpackage(collector, "Ostraweb", nullptr);
    }
}

// The object browser's category functions, bound by the application; taken once.
long frame_testdragoverfeedback(t_ostra_frame *, t_symbol *classname)
{
    using member_fn = long (*)(t_symbol *, t_symbol *);
    // The static keeps the first lookup, null included: if nothing was bound by then, later calls
    // go on answering 0.
    static auto member = reinterpret_cast<member_fn>(sym("objdata_ismemberofcategory")->s_thing);
    return member ? member(classname, sym("Ostra")) : 0;
}

void *frame_drawdragoverfeedback(t_ostra_frame *)
{
    using badge_fn = void *(*)(t_symbol *);
    static auto badge = reinterpret_cast<badge_fn>(sym("objdata_getcategorybadge")->s_thing);
    return badge ? badge(sym("Ostra")) : nullptr;
}

void frame_notifypreview(t_ostra_frame *x, void *arg)
{
    tell_web_bridge(x, "ostra_ws_notifypreview", arg);
}

// Sets a flag on the server's endpoint, which is shared, so it is not a setting of this box alone.
// Without a server the line is posted but nothing is stored.
void frame_sendpings(t_ostra_frame *, long on)
{
    post("sendpings: %d\n", (int)on);
    if (t_halyx_global *g = halyx_get_global_singleton())
        g->endpoint->sendpings = (int)on;
}

void frame_echopings(t_ostra_frame *, long on)
{
    post("echopings: %d\n", (int)on);
    if (t_halyx_global *g = halyx_get_global_singleton())
        g->endpoint->echopings = (int)on;
}

void frame_berude(t_ostra_frame *, long on)
{
    post("rude: %d\n", (int)on);
    if (t_halyx_global *g = halyx_get_global_singleton())
        g->endpoint->rude = (int)on;
}

void frame_clear(t_ostra_frame *)
{
    if (t_halyx_global *g = halyx_get_global_singleton())
        HLXEndpoint_ClearAllConnections(g->endpoint);
}

void frame_focus(t_ostra_frame *x)
{
    object_attr_setlong(ob(x), sym("ostra_focus"), 1);
}

// Looks the function up at each call, so one bound later is found. The result is null when nothing
// is bound, and callers test for that.
template <typename F> F bound(const char *name)
{
    return reinterpret_cast<F>(sym(name)->s_thing);
}

void frame_class_is_ostra_aware(t_ostra_frame *, t_symbol *classname)
{
    auto aware = bound<long (*)(t_symbol *)>("class_is_ostra_aware");
    post(aware && aware(classname) ? "Class %s is ostra aware" : "Class %s is not ostra aware", classname->s_name);
}

void frame_ostra_is_active(t_ostra_frame *x)
{
    auto active = bound<long (*)(t_object *)>("ostra_is_active");
    post(active && active(halyx_patcher_of(ob(x))) ? "Patcher is ostra active" : "Patcher is not ostra active");
}

void frame_ostra_has_session(t_ostra_frame *)
{
    auto session = bound<long (*)()>("ostra_has_session");
    post(session && session() ? "Ostra has a current session" : "Ostra does not have a current session");
}

t_zov_err taborder_get(t_ostra_frame *x, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    if (x->has_taborder)
        atom_setlong(*av, x->taborder);
    else
        atom_setsym(*av, sym("<none>"));
    return ERR_NONE;
}

t_zov_err taborder_set(t_ostra_frame *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av) {
        x->has_taborder = 0;
        return ERR_NONE;
    }
    switch (atom_gettype(av)) {
    case ATOM_LONG:
    case ATOM_FLOAT:
        x->taborder = std::max<t_atom_long>(0, atom_getlong(av));
        x->has_taborder = 1;
        break;
    case ATOM_SYMBOL:
        if (atom_getsym(av) == sym("<none>") || atom_getsym(av) == sym(""))
            x->has_taborder = 0;
        break;
    default:
        break;
    }
    return ERR_NONE;
}

t_zov_err orientation_set(t_ostra_frame *x, t_object *, long ac, t_atom *av)
{
    if (ac > 0 && av && atom_getlong(av) != x->orientation) {
        x->orientation = atom_getlong(av);
        refit_rects(x);
    }
    return ERR_NONE;
}

// Refits even when the value is the same, so choosing the current aspect again restores its
// proportions.
t_zov_err aspect_set(t_ostra_frame *x, t_object *, long ac, t_atom *av)
{
    if (ac > 0 && av) {
        x->aspect = atom_getlong(av);
        refit_rects(x);
    }
    return ERR_NONE;
}

t_zov_err ostraweb_set(t_ostra_frame *x, t_object *, long ac, t_atom *av)
{
    if (ac > 0 && av && atom_getlong(av) != x->ostraweb_aspect) {
        x->ostraweb_aspect = atom_getlong(av);
        refit_rects(x);
    }
    return ERR_NONE;
}

// The focus request is read once by the clients' getter, without a notification.
long take_focus(t_object *frame)
{
    auto *x = reinterpret_cast<t_ostra_frame *>(frame);
    const long wanted = x->ostra_focus != 0;
    x->ostra_focus = 0;
    return wanted;
}

// The order matters: the server side first, then the jbox, the default fields, the saved
// attributes, and last the link to the server's notices. A failure in initialising, allocating or
// jbox_new answers null.
void *frame_new(t_symbol *, long argc, t_atom *argv)
{
    // The patcher, then the box dictionary.
    t_dictionary *d = argc > 1 ? object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    if (halyx_initialize(d) != 0)
        return nullptr;
    if (!halyx_usb_is_setup())
        halyx_usb_setup();
    auto *x = static_cast<t_ostra_frame *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Read before jbox_new because the flags are passed there; a nonzero entry sets the lowest
    // bit, turning 718 into 719.
    t_atom_long inlet = 0;
    if (d)
        dictionary_getlong(d, sym("inlet"), &inlet);
    if (jbox_new(&x->box, 718 | (inlet ? 1 : 0), argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = ob(x);
    x->orientation = 1;
    x->aspect = 0;
    x->ostraweb_aspect = 1;
    // The defaults a saved box without these entries keeps.
    x->draw_tab_name = 1;
    x->tabname = sym("");
    const double color[4] = {0.75, 0.75, 0.75, 0.3};
    std::copy(color, color + 4, x->color);
    x->connections = new std::vector<int64_t>;
    halyx_tables *t = halyx_tables_get();
    t->take_focus = &take_focus;
    // Counts the box in its patcher; frame_free takes the count back.
    if (t_object *patcher = halyx_patcher_of(ob(x)))
        halyx_patcher_increment(t, patcher);
    halyx_object_name(ob(x));
    x->clock = clock_new(x, as_method(frame_tick));
    x->qelem = qelem_new(x, as_method(frame_animate));
    x->opacity = 1;
    x->zoom = 0;
    x->ip_rotation = 0;
    // animate reads through these pointers, so they must be set before the first animation. They
    // point into the box itself.
    x->anims[OSTRA_ANIM_OPACITY].target = &x->opacity;
    x->anims[OSTRA_ANIM_ROTATION].target = &x->ip_rotation;
    x->anims[OSTRA_ANIM_ZOOM].target = &x->zoom;
    x->first_paint = 1;
    // Saved attributes come after the defaults, which would otherwise overwrite them.
    if (d)
        attr_dictionary_process(x, d);
    jbox_set_background(ob(x), 1);
    jbox_set_ignoreclick(ob(x), 1);
    jbox_ready(&x->box);
    // Clients already connected are taken from the table; from here on frame_notify keeps the list
    // up to date.
    t_halyx_global *server = halyx_get_global_singleton();
    object_attach_byptr(x, server);
    *x->connections = t->connections;
    tell_web_bridge(x, "ostra_ws_inc_frame", nullptr);
    return x;
}

// The box leaves the server's notices before the list is deleted, because frame_notify uses the
// list without a null test. The clock goes before the qelem, which a tick would otherwise set
// after it was freed.
void frame_free(t_ostra_frame *x)
{
    tell_web_bridge(x, "ostra_ws_dec_frame", nullptr);
    if (t_halyx_global *server = halyx_get_global_singleton())
        object_detach_byptr(x, server);
    if (halyx_tables *t = halyx_tables_get())
        if (t_object *patcher = halyx_patcher_of(ob(x)))
            halyx_patcher_decrement(t, patcher);
    delete x->connections;
    x->connections = nullptr;
    if (x->clock)
        object_free(x->clock);
    if (x->qelem)
        qelem_free(x->qelem);
    jbox_free(&x->box);
}

// With no setter the value goes straight into the field at offset; a setter given here has to
// store it itself.
void add_attr(t_class *c, const char *name, t_symbol *type, size_t offset, method set = nullptr)
{
    class_addattr(c, attr_offset_new(name, type, 0, nullptr, set, (long)offset));
    class_attr_addattr_parse(c, sym(name), "save", _sym_long, 0, "1");
    class_attr_addattr_parse(c, sym(name), "paint", _sym_long, 0, "1");
}

void label(t_class *c, const char *name, const char *style, const char *text)
{
    if (style)
        class_attr_addattr_parse(c, sym(name), "style", _sym_symbol, 0, style);
    // Passed as one ready-made symbol rather than parsed text, so the spaces in a label such as
    // "Tab Name" do not split it.
    t_atom a;
    atom_setsym(&a, sym(text));
    class_attr_addattr_atoms(c, sym(name), "label", _sym_symbol, 0, 1, &a);
}

} // namespace

// Stages a turn: outline in and zoom out, then the turn, the refit and the zoom back. The
// orientation is stored first because start_turn and turned read it from the box.
void ostra_frame_rotate_to(t_ostra_frame *x, long orientation)
{
    x->device_orientation = orientation;
    if (x->ip_rotation == ostra_frame_target_turn(orientation))
        return;
    // In mid-turn only the turn restarts, from the present angle towards the new end.
    if (x->anims[OSTRA_ANIM_ROTATION].active) {
        start_turn(x);
        return;
    }
    // A fully faded outline takes 250 ms to come back; one already shown takes 0, so the first
    // step ends the zoom and starts the turn.
    const double duration = std::abs(1 - x->opacity) * 250;
    animate(x, OSTRA_ANIM_OPACITY, 1, duration, 0, &zoomed_in);
    animate(x, OSTRA_ANIM_ZOOM, 0, duration, 0, &zoomed_out);
}

void ostra_frame_fade_in(t_ostra_frame *x)
{
    animate(x, OSTRA_ANIM_OPACITY, 0, 250, 1000, &zoomed_in);
    animate(x, OSTRA_ANIM_ZOOM, 1, 250, 1000, &zoomed_in);
}

// Example: an opacity fade from 1 to 0, started at 1000 with delay 200 and duration 250, has t =
// 0.5 at time 1325 and writes 0.5.
bool ostra_frame_step(t_ostra_frame *x, double time)
{
    bool running = false;
    for (ostra_frame_anim &a : x->anims) {
        if (!a.active)
            continue;
        // During the delay t is negative and the smoothstep holds the start value. A duration of 0
        // counts as finished at once, delay or not, and is never divided by.
        const double t = a.duration > 0 ? (time - a.start - a.delay) / a.duration : 1.0;
        const double value = ostra_frame_wrap(a.from + (a.to - a.from) * ostra_frame_smoothstep(t));
        *a.target = value;
        // Cleared before the callback, which may start the same slot again; clearing it afterwards
        // would cancel the new animation.
        a.active = t < 1;
        if (!a.active && a.done)
            a.done(x, value);
    }
    // Checked after the callbacks, because they can start a slot the loop has already passed: the
    // end of the zoom starts the turn, which sits before it.
    for (const ostra_frame_anim &a : x->anims)
        running = running || a.active;
    jbox_redraw(&x->box);
    return running;
}

t_class *ostra_frame_initclass()
{
    if (s_class)
        return s_class;
    t_class *c = class_new("ostra.frame", as_method(frame_new), as_method(frame_free), sizeof(t_ostra_frame),
                           nullptr, ATOM_VARARGS, 0);
    jbox_initclass(c, JBOX_COLOR);
    class_addmethod(c, as_method(ostra_frame_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(frame_oksize), "oksize", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(frame_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(frame_notifypreview), "notifypreview", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(frame_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(frame_fileusage), "fileusage", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(frame_testdragoverfeedback), "testdragoverfeedback", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(frame_drawdragoverfeedback), "drawdragoverfeedback", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(frame_focus), "focus", 0);
    // Methods added from here to class_sticky_clear are marked undocumented, so the place where a
    // new method is added decides its marking.
    class_sticky(c, _sym_sticky_method, sym("undocumented"), attribute_new_long("undocumented", _sym_long, 0, 1));
    class_addmethod(c, as_method(frame_sendpings), "sendpings", ATOM_LONG, 0);
    class_addmethod(c, as_method(frame_echopings), "echopings", ATOM_LONG, 0);
    class_addmethod(c, as_method(frame_berude), "berude", ATOM_LONG, 0);
    class_addmethod(c, as_method(frame_clear), "clear", 0);
    class_addmethod(c, as_method(frame_class_is_ostra_aware), "class_is_ostra_aware", ATOM_SYMBOL, 0);
    class_addmethod(c, as_method(frame_ostra_is_active), "ostra_is_active", 0);
    class_addmethod(c, as_method(frame_ostra_has_session), "ostra_has_session", 0);
    class_sticky_clear(c, _sym_sticky_method, sym("undocumented"));

    class_addattr(c, attr_offset_array_new("color", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           (long)offsetof(t_ostra_frame, color)));
    class_attr_addattr_parse(c, sym("color"), "save", _sym_long, 0, "1");
    class_attr_addattr_parse(c, sym("color"), "paint", _sym_long, 0, "1");
    class_attr_addattr_parse(c, sym("color"), "default", _sym_float64, 0, "0.75 0.75 0.75 0.3");
    label(c, "color", "rgba", "Color");
    // 256 x 182 is 128:91 in landscape, the shape that frame_new's default aspect and orientation
    // ask for.
    class_attr_addattr_format(c, sym("patching_rect"), "default", _sym_float64, 0, "0. 0. %f %f", 256.0, 182.0);
    class_attr_addattr_parse(c, sym("patching_rect"), "minimum", _sym_float64, 0, "20. 20.");
    class_attr_addattr_parse(c, sym("patching_rect"), "maximum", _sym_float64, 0, "2048. 2048.");

    class_addattr(c, attribute_new("taborder", _sym_atom, 0, as_method(taborder_get), as_method(taborder_set)));
    class_attr_addattr_parse(c, sym("taborder"), "save", _sym_long, 0, "1");
    class_attr_addattr_parse(c, sym("taborder"), "basic", _sym_long, 0, "1");
    class_attr_addattr_parse(c, sym("taborder"), "order", _sym_long, 0, "1");
    class_attr_addattr_parse(c, sym("taborder"), "default", _sym_symbol, 0, "<none>");
    label(c, "taborder", nullptr, "Tab Index");
    add_attr(c, "tabname", _sym_symbol, offsetof(t_ostra_frame, tabname));
    label(c, "tabname", "text", "Tab Name");
    add_attr(c, "draw_tab_name", _sym_long, offsetof(t_ostra_frame, draw_tab_name));
    class_attr_addattr_parse(c, sym("draw_tab_name"), "default", _sym_long, 0, "1");
    label(c, "draw_tab_name", "onoff", "Draw Tab Name");
    class_addattr(c, attr_offset_new("ostra_focus", _sym_long, 768, nullptr, nullptr,
                                     (long)offsetof(t_ostra_frame, ostra_focus)));
    class_attr_addattr_parse(c, sym("ostra_focus"), "invisible", _sym_long, 0, "1");
    add_attr(c, "orientation", _sym_long, offsetof(t_ostra_frame, orientation), as_method(orientation_set));
    // The index is the stored value; the geometry functions take 0 as portrait and 1 as landscape.
    class_attr_addattr_parse(c, sym("orientation"), "enumvals", _sym_atom, 0, "Portrait Landscape");
    label(c, "orientation", "enumindex", "Orientation");
    add_attr(c, "aspect", _sym_long, offsetof(t_ostra_frame, aspect), as_method(aspect_set));
    // The order must match the ratios table in ostra_frame_ratio: 4:3 is entry 1, and Free comes
    // to 6, the value of OSTRA_ASPECT_FREE.
    class_attr_addattr_parse(c, sym("aspect"), "enumvals", _sym_atom, 0,
                             "\"Ostra App\" 4:3 3:2 16:10 17:10 16:9 Free");
    label(c, "aspect", "enumindex", "Device Aspect Ratio");
    add_attr(c, "ostraweb_aspect", _sym_long, offsetof(t_ostra_frame, ostraweb_aspect), as_method(ostraweb_set));
    class_attr_addattr_parse(c, sym("ostraweb_aspect"), "default", _sym_long, 0, "1");
    label(c, "ostraweb_aspect", "onoff", "Adjust Aspect Ratio for Ostraweb");
    add_attr(c, "ip_rotation", _sym_float64, offsetof(t_ostra_frame, ip_rotation));
    attr_addfilter_clip(class_attr_get(c, sym("ip_rotation")), 1, 1, 0, 1);
    class_attr_addattr_parse(c, sym("ip_rotation"), "invisible", _sym_long, 0, "1");
    class_attr_addattr_parse(c, sym("ip_rotation"), "default", _sym_float64, 0, "0.25");
    label(c, "ip_rotation", nullptr, "iPad Rotation (0-1)");
    class_register(sym("box"), c);
    s_class = c;
    return c;
}
