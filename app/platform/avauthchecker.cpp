/*
 * Keeps one process-wide permission state and answers from it. The two queries only read the
 * state; a request first settles an undecided one and then sends the outcome to the wrapper
 * through a deferred call of answer. The class has to be registered by avauthchecker_init before
 * avauthchecker_new can make an object. The denial warning does not look at the state: it reports
 * in the console window, or through error when there is none.
 */
#include "app/platform/avauthchecker.h"

#include "core/object/interfaces/zovcore_interface.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher_obtrusive.h"
#include "ui/console/viewer/zovwindowcontroller.h"

#include "zov/atom.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <atomic>

// The console window comes with the toolkit.
#pragma weak zovwindowcontroller_getstandalonepatcher

namespace {

constexpr long kAuthorised = 3;

std::atomic<long> s_state{kAuthorised};
t_class *s_class = nullptr;

struct t_avauthchecker {
    t_object ob;
};

void answer(t_object *wrapper, t_symbol *, long, t_atom *argv)
{
    object_method(wrapper, gensym("audiocaptureauth"), reinterpret_cast<void *>(atom_getlong(argv)));
}

}

extern "C" {

void avauthchecker_init(void)
{
    if (s_class)
        return;
    t_class *c = class_new("avauthchecker", fn_cast<method>(avauthchecker_new), fn_cast<method>(avauthchecker_free),
                           sizeof(t_avauthchecker), nullptr, 0);
    class_register(gensym("nobox"), c);
    s_class = c;
}

void *avauthchecker_new(void)
{
    return s_class ? object_alloc(s_class) : nullptr;
}

void avauthchecker_free(void *)
{
}

long avauthchecker_hasaudioauthorization(void)
{
    return s_state.load() == kAuthorised ? 1 : 0;
}

long avauthchecker_hasrequestedaudioauthorization(void)
{
    return s_state.load() != 0 ? 1 : 0;
}

void avauthchecker_requestaudioauthorization(t_object *wrapper)
{
    // The exchange below takes effect only while the state is still 0, so a value set by another
    // thread in between survives and is the one answered.
    long state = s_state.load();
    // Nobody is asked here: an undecided state is granted.
    if (state == 0)
        s_state.compare_exchange_strong(state, kAuthorised), state = s_state.load();
    // Tested after the state is settled, so a request without a wrapper still decides it.
    if (!wrapper)
        return;
    t_atom granted;
    atom_setlong(&granted, state == kAuthorised ? 1 : 0);
    // Always from the queue, as the platform's answer would come.
    defer_low(wrapper, fn_cast<method>(answer), nullptr, 1, &granted);
}

void avauthchecker_warnaudiocapturedenied(void)
{
    zovcore_zovwindowcontroller_showstandalone();
    // A weak function that was not linked has a null address, so it is tested before the call.
    t_object *console = zovwindowcontroller_getstandalonepatcher ? zovwindowcontroller_getstandalonepatcher() : nullptr;
    if (!console) {
        error("audio capture not authorized");
        return;
    }
    // The desktop here has no settings page for microphone access: the
    // button is shown without a link.
    jpatcher_error_obtrusive(console, nullptr, "audio capture not authorized", "authorize", nullptr,
                             gensym("authaudiocapture"));
}

void avauthchecker_setstate(long state)
{
    s_state.store(state);
}

}
