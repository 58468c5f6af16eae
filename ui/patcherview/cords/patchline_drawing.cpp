// What the cord class gets from the view: the paint methods by cord type,
// the drawing attributes and methods, and the "Curved Patch Cords"
// preference. The paths and painters are in patchline_paths.cpp and
// patchline_paint.cpp.
#include "ui/patcherview/cords/patchline_drawing.h"

#include "app/prefs/preferences.h"
#include "core/object/messages/dispatch.h"
#include "core/object/messages/inlet.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/record/jpatcher_internal.h"
#include "ui/patchcords/patchline_edit.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/hashtab.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/qelem.h"
#include "zov/quittask.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

// The patchers shown in patcher views now (the change-over redraws their cords).
std::vector<t_object *> patchline_patchers_in_view();

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Maps a type symbol to its paint entry. It stays null until the first jpatchline_addpaintmethod
// call, and lookups before then answer null.
hashtab *s_paintmethods = nullptr;
// Entries replaced in the table: cords still point at them until they look
// their painter up again, so they live as long as the table (never freed).
std::vector<t_jpatchline_paintmethod *> s_retired;

t_zov_err answer_rgba(long *ac, t_atom **av, const t_jrgba &c)
{
    if (jbox_answer_atoms(ac, av, 4) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setfloat(*av, c.red);
    atom_setfloat(*av + 1, c.green);
    atom_setfloat(*av + 2, c.blue);
    atom_setfloat(*av + 3, c.alpha);
    return ERR_NONE;
}

// Reports the colour as red, green, blue and alpha. A cord's own colour wins; otherwise a signal
// cord reports its patcher's default for its kind.
t_zov_err paintcolor_get(t_jpatchline *x, t_object *, long *ac, t_atom **av)
{
    t_jrgba c;
    jpatchline_getcolor(x, &c);
    if (!x->l_owncolor)
        if (t_jpatcher *p = jpatcher_cast(x->l_patcher)) {
            // Multichannel is tested first because jpatchline_issignaltype is also true for
            // multichannel cords; the other order would give them the plain signal colour.
            if (jpatchline_ismultichannelsignal(x))
                c = p->p_default_multichannelplcolor;
            else if (jpatchline_issignaltype(x))
                c = p->p_default_sigplcolor;
        }
    return answer_rgba(ac, av, c);
}

// A type without an entry leaves the painter null, and jpatchline_paint then draws the cord as a
// message cord.
void set_paintmethod(t_jpatchline *x, t_symbol *type)
{
    x->l_paintmethod = type ? jpatchline_paintmethod_lookup(type) : nullptr;
}

// Stores the fallback type and picks the painter again at once. Being called without a value
// clears the fallback.
t_zov_err defpaintmethod_set(t_jpatchline *x, t_object *, long ac, t_atom *av)
{
    x->l_defpaintmethod = ac > 0 && av ? atom_getsym(av) : nullptr;
    if (x->l_defpaintmethod == S(""))
        x->l_defpaintmethod = nullptr;
    // The ports' type first, as a new lookup would find it.
    t_symbol *type = jpatchline_gettype(x);
    set_paintmethod(x, type ? type : x->l_defpaintmethod);
    return ERR_NONE;
}

void getbounds_method(t_jpatchline *x, t_rect *r)
{
    jpatchline_getbounds(x, r);
}

/* The curved-cords preference. */

long s_curved = 1;

// The setting is one global value, so neither object argument is used.
t_zov_err curved_get(t_object *, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setlong(*av, s_curved);
    *ac = 1;
    return ERR_NONE;
}

t_zov_err curved_set(t_object *, t_object *, long ac, t_atom *av)
{
    // A missing value counts as 0, which means straight cords. Going through the setter gives the
    // preference its animation.
    jpatchline_set_curved(ac > 0 && av ? static_cast<long>(atom_getlong(av)) : 0);
    return ERR_NONE;
}

}

t_jpatchline_paintmethod *jpatchline_paintmethod_lookup(t_symbol *type)
{
    void *value = nullptr;
    if (!s_paintmethods || !type || hashtab_lookup(s_paintmethods, type, &value) != ERR_NONE)
        return nullptr;
    return static_cast<t_jpatchline_paintmethod *>(value);
}

bool jpatchline_curved()
{
    return s_curved != 0;
}

/* The change-over between straight and curved cords. */

namespace {

double now_ms()
{
    return juce::Time::getMillisecondCounterHiRes();
}

struct jpatchlineanimator;
void animator_dorepaint(jpatchlineanimator *x);

// Bridges the timer to the plain struct that owns it. The back pointer is not owned here, so the
// struct has to outlive the timer, which animator_free sees to by deleting the timer itself.
class JPatchlineAnimator final : public juce::Timer {
public:
    explicit JPatchlineAnimator(jpatchlineanimator *owner) : owner(owner) {}
    void timerCallback() override;

private:
    jpatchlineanimator *owner;
};

// State of the one change-over. The timer writes progress, the qelem redraws the cords, and path
// building reads progress through jpatchline_changeover_running. The t_object stays first so that
// a pointer to the struct also serves as an object pointer.
struct jpatchlineanimator {
    t_object ob;
    JPatchlineAnimator *timer;
    t_qelem *repaint;
    // Milliseconds on the clock of now_ms; 0 means that no change-over is running.
    double start;
    double duration;
    double progress;
};

t_class *s_animator_class = nullptr;
jpatchlineanimator *s_animator = nullptr;

// The timer goes first, since a tick after the qelem was freed would set a dead qelem.
void animator_free(jpatchlineanimator *x)
{
    delete x->timer;
    x->timer = nullptr;
    if (x->repaint)
        qelem_free(x->repaint);
    x->repaint = nullptr;
}

void animator_quit(void *)
{
    if (s_animator)
        object_free(s_animator);
    s_animator = nullptr;
}

// Creates the animator on first use and returns the same one afterwards, so the quit task is
// installed once. Answers null when the object can't be allocated.
jpatchlineanimator *animator()
{
    if (s_animator)
        return s_animator;
    if (!s_animator_class) {
        s_animator_class = class_new("jpatchlineanimator", nullptr, fn_cast<method>(animator_free),
                                     sizeof(jpatchlineanimator), nullptr, 0);
        class_register(S("nobox"), s_animator_class);
    }
    auto *x = static_cast<jpatchlineanimator *>(object_alloc(s_animator_class));
    if (!x)
        return nullptr;
    x->timer = new JPatchlineAnimator(x);
    x->repaint = qelem_new(x, fn_cast<method>(animator_dorepaint));
    x->start = x->duration = x->progress = 0;
    s_animator = x;
    quittask_install(fn_cast<method>(animator_quit), nullptr);
    return x;
}

// Each tick stops the timer and restarts it only while time is left. With a duration of 1000, a
// tick at 250 ms sets progress to 0.25 and asks for another in about 20 ms; a tick at 1000 ms or
// later ends the run.
void JPatchlineAnimator::timerCallback()
{
    stopTimer();
    const double elapsed = now_ms() - owner->start;
    // A negative elapsed time, as after a clock step, also ends the run rather than giving a
    // negative progress.
    if (elapsed >= 0 && elapsed < owner->duration) {
        owner->progress = elapsed / owner->duration;
        startTimerHz(50);
    } else {
        owner->progress = 1;
        owner->start = 0;
    }
    // Set after the last tick too, so the cords get a redraw once the change-over no longer counts
    // as running.
    qelem_set(owner->repaint);
}

// Marks each cord of the viewed patchers as changed, following the linked list from the patcher's
// first cord.
void animator_dorepaint(jpatchlineanimator *)
{
    for (t_object *p : patchline_patchers_in_view())
        for (t_object *c = jpatcher_get_firstline(p); c; c = jpatchline_get_nextline(c))
            jpatchline_notifychanged(reinterpret_cast<t_jpatchline *>(c));
}

}

// Stores the setting, then starts the animation: 1000 ms towards curved, 500 ms towards straight,
// 2500 ms with Shift held. A call during a run starts over from progress 0.
void jpatchline_set_curved(long v)
{
    double duration = v ? 1000 : 500;
    if (juce::ModifierKeys::currentModifiers.isShiftDown())
        duration = 2500;
    s_curved = v != 0;
    t_eventcontext *ec = eventcontext_get();
    // The setting is already stored here, so a preference loaded at start-up takes effect without
    // creating the animator.
    if (ec && ec->ec_class == EVENTCONTEXT_CLASS_STARTUP)
        return;
    jpatchlineanimator *x = animator();
    if (!x)
        return;
    x->start = now_ms();
    // Progress 0 with a start time above 0 already counts as running, so the first redraw uses the
    // animated shape before any tick.
    x->progress = 0;
    x->duration = duration;
    x->timer->startTimerHz(50);
    qelem_set(x->repaint);
}

// Never creates the animator. The argument may be null, and it is left untouched when the answer
// is false.
bool jpatchline_changeover_running(double *progress)
{
    if (!s_animator || s_animator->start <= 0 || s_animator->progress < 0 || s_animator->progress >= 1)
        return false;
    if (progress)
        *progress = s_animator->progress;
    return true;
}

/* Registration. */

extern "C" long jpatchline_addpaintmethod(t_symbol *type, t_jpatchline_paintfn paint, double a, double b)
{
    if (!type)
        return ERR_FAILED;
    if (!s_paintmethods)
        s_paintmethods = hashtab_new(0);
    if (!s_paintmethods)
        return ERR_NO_MEMORY;
    // The old entry leaves the table but is kept in s_retired, because cords hold raw pointers to
    // entries.
    if (t_jpatchline_paintmethod *old = jpatchline_paintmethod_lookup(type)) {
        hashtab_chuckkey(s_paintmethods, type);
        s_retired.push_back(old);
    }
    auto *entry = static_cast<t_jpatchline_paintmethod *>(sysmem_newptr(sizeof(t_jpatchline_paintmethod)));
    if (!entry)
        return ERR_NO_MEMORY;
    *entry = {paint, a, b};
    // Flag 4: a plain block, freed with the table.
    return hashtab_storeflags(s_paintmethods, type, entry, 4);
}

// The type found at the ports takes precedence over the cord's defpaintmethod, which counts only
// when the ports give none.
void jpatchline_initpaintmethod_gui(t_jpatchline *x)
{
    x->l_paintmethod = nullptr;
    t_symbol *type = jpatchline_gettype(x);
    set_paintmethod(x, type ? type : x->l_defpaintmethod);
}

void jpatchline_register_gui(t_class *c)
{
    // Registration runs once; a second pass would add the attributes and methods again.
    static bool done = false;
    if (done)
        return;
    done = true;
    jpatchline_drawing_free = jpatchline_freedrawing;
    class_addattr(c, attr_offset_new("defpaintmethod", S("symbol"), 0, nullptr, fn_cast<method>(defpaintmethod_set),
                                     offsetof(t_jpatchline, l_defpaintmethod)));
    class_addattr(c, attr_offset_array_new("paintcolor", S("float64"), 4, 0x202, fn_cast<method>(paintcolor_get),
                                           nullptr, 0, 0));
    class_replacemethod(c, fn_cast<method>(jpatchline_initpaintmethod_gui), "initpaintmethod", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(getbounds_method), "getbounds", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatchline_paint), "paint", ATOM_PRIVATE, 0);
    jpatchline_edit_register(c);
    jpatchline_animation_register(c);
    jpatchline_probe_register(c);

    // Table entries share one function type, so the painters are cast here.
    // jpatchline_issignaltype compares against the same cast, so a wrapper registered in place of
    // a signal painter would no longer be recognised.
    const auto painter = [](void (*p)(t_jpatchline *, t_object *, long, long)) {
        return reinterpret_cast<t_jpatchline_paintfn>(p);
    };
    jpatchline_addpaintmethod(S("signal"), painter(jpatchline_paint_signal), 3, 3);
    jpatchline_addpaintmethod(S("vdr_matrix"), painter(jpatchline_paint_vdr_matrix), 3, 3);
    jpatchline_addpaintmethod(S("vdr_gl_texture"), painter(jpatchline_paint_vdr_gl_texture), 3, 3);
    jpatchline_addpaintmethod(S("vdr_geometry"), painter(jpatchline_paint_vdr_geometry), 3, 3);
    jpatchline_addpaintmethod(S("multichannelsignal"), painter(jpatchline_paint_multichannelsignal), 3, 3);

    preferences_define("patchline_curved", "long", "Curved Patch Cords", "onoff", "Patching", 0,
                       fn_cast<method>(curved_get), fn_cast<method>(curved_set), 0);
    for (const char *s : {"default_matrixplcolor", "default_multichannelplcolor", "default_sigplcolor",
                          "watchpoint_flags", "watchpoint_gotmessage", "watchpoint_id"})
        gensym(s);
}

/* Types. */

namespace {

// The type of a cord's destination inlet: the one selector it takes.
t_symbol *inlet_type(void *inlet)
{
    auto *in = static_cast<t_inlet *>(inlet);
    return in && inlet_isinlet(in) ? in->i_sym : nullptr;
}

}

// The outlet decides first, and the inlet is asked only when the outlet is missing or names no
// type. Null means that neither end gives one.
t_symbol *jpatchline_gettype(t_jpatchline *x)
{
    if (!x)
        return nullptr;
    if (x->l_outlet)
        if (t_symbol *s = outlet_gets2(x->l_outlet, nullptr, nullptr))
            return s;
    return x->l_inlet ? inlet_type(x->l_inlet) : nullptr;
}

long jpatchline_istype(t_jpatchline *x, t_symbol *type)
{
    if (!x || !type)
        return 0;
    // An outlet fed through an inlet (an abstraction's) carries each feeder's type.
    if (x->l_outlet) {
        // The feeders are counted up until one has no type. With feeders of signal and then
        // vdr_matrix, asking for vdr_matrix matches at n = 1. The inlet isn't consulted when there
        // is an outlet.
        for (long n = 0;; ++n) {
            t_symbol *t = nullptr;
            outlet_gets2_nth(x->l_outlet, n, nullptr, &t, nullptr, 0);
            if (!t)
                return 0;
            if (t == type)
                return 1;
        }
    }
    return x->l_inlet && inlet_type(x->l_inlet) == type ? 1 : 0;
}

// Judged by the chosen painter, not by the ports, so a cord that is a signal only through
// defpaintmethod counts too. The answer is 0 until a painter has been picked.
long jpatchline_issignaltype(t_jpatchline *x)
{
    auto *m = x ? static_cast<t_jpatchline_paintmethod *>(x->l_paintmethod) : nullptr;
    return m && (m->paint == reinterpret_cast<t_jpatchline_paintfn>(jpatchline_paint_signal) ||
                 m->paint == reinterpret_cast<t_jpatchline_paintfn>(jpatchline_paint_multichannelsignal))
               ? 1
               : 0;
}

long jpatchline_ismultichannelsignal(t_jpatchline *x)
{
    auto *m = x ? static_cast<t_jpatchline_paintmethod *>(x->l_paintmethod) : nullptr;
    return m && m->paint == reinterpret_cast<t_jpatchline_paintfn>(jpatchline_paint_multichannelsignal) ? 1 : 0;
}
