/*
 * Carries an output's two flags, report and from_host, across a delay or a change of thread. The
 * sender packs them into the carrier's 16-bit word and then sets its clock or qelem; when that
 * timer runs, fire unpacks the word and hands a copy to the callback together with the owner.
 * param_dataclock_initclass has to run before a carrier can be made, since make gives null without
 * a class. A record's own qelem is made on first use, under one lock shared by all records.
 */
#include "parameters/flow/param_dataclock.h"

#include "parameters/record/param_object.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/clock.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/qelem.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

// One layout for both classes. The data is kept as one 16-bit word so that
// a thread setting it and the timer reading it never see half of it.
struct t_param_datatimer {
    // Has to stay the first member: the functions below hand out &x->ob and cast it back to the
    // whole struct.
    t_object ob;
    t_param_object *owner;
    param_data_callback callback;
    uint16_t data;
    void *timer; // t_clock or t_qelem, made with the object
};

t_class *s_clock_class = nullptr;
t_class *s_qelem_class = nullptr;
std::mutex s_make_qelem;

uint16_t pack(const t_param_output_data *d)
{
    // report takes the low byte and from_host the high one, so 1 and 1 give 0x0101. The unsigned
    // casts keep a negative char from spreading its sign bits into the other byte.
    return static_cast<uint16_t>(static_cast<unsigned char>(d->report) |
                                 (static_cast<unsigned char>(d->from_host) << 8));
}

void fire(t_param_datatimer *x)
{
    uint16_t packed = std::atomic_ref<uint16_t>(x->data).load();
    t_param_output_data d{static_cast<char>(packed & 0xff), static_cast<char>(packed >> 8)};
    if (x->callback)
        x->callback(x->owner, &d);
}

void clock_free_fn(t_param_datatimer *x)
{
    if (x->timer)
        object_free(x->timer);
}

void qelem_free_fn(t_param_datatimer *x)
{
    if (x->timer)
        qelem_free(static_cast<t_qelem *>(x->timer));
}

t_param_datatimer *make(t_class *c, t_param_object *owner, param_data_callback callback)
{
    auto *x = c ? static_cast<t_param_datatimer *>(object_alloc(c)) : nullptr;
    if (x) {
        x->owner = owner;
        x->callback = callback;
    }
    return x;
}

} // namespace

void param_dataclock_initclass()
{
    if (s_clock_class)
        return;
    s_clock_class = class_new("dataclock", nullptr, fn_cast<method>(clock_free_fn), sizeof(t_param_datatimer),
                              nullptr, 0);
    class_register(_sym_nobox, s_clock_class);
    s_qelem_class = class_new("dataqelem", nullptr, fn_cast<method>(qelem_free_fn), sizeof(t_param_datatimer),
                              nullptr, 0);
    class_register(_sym_nobox, s_qelem_class);
}

t_object *param_dataclock_new(t_param_object *owner, param_data_callback callback, t_object *scheduler)
{
    t_param_datatimer *x = make(s_clock_class, owner, callback);
    if (x)
        x->timer = scheduler ? clock_new_withscheduler(x, fn_cast<method>(fire), scheduler)
                             : clock_new(x, fn_cast<method>(fire));
    return x ? &x->ob : nullptr;
}

t_object *param_dataqelem_new(t_param_object *owner, param_data_callback callback)
{
    t_param_datatimer *x = make(s_qelem_class, owner, callback);
    if (x)
        x->timer = qelem_new(x, fn_cast<method>(fire));
    return x ? &x->ob : nullptr;
}

void param_dataclock_schedule(t_object *clock, const t_param_output_data *data, double delay)
{
    auto *x = reinterpret_cast<t_param_datatimer *>(clock);
    // The flags are stored before the clock is set, or a short delay could run fire with the old
    // ones. A second call before the clock runs replaces the flags of the first.
    std::atomic_ref<uint16_t>(x->data).store(pack(data));
    clock_fdelay(static_cast<t_clock *>(x->timer), delay);
}

void param_dataclock_unset(t_object *clock)
{
    clock_unset(static_cast<t_clock *>(reinterpret_cast<t_param_datatimer *>(clock)->timer));
}

void param_dataqelem_set(t_object *qelem, const t_param_output_data *data)
{
    if (!qelem)
        return;
    auto *x = reinterpret_cast<t_param_datatimer *>(qelem);
    std::atomic_ref<uint16_t>(x->data).store(pack(data));
    qelem_set(static_cast<t_qelem *>(x->timer));
}

t_object *param_object_defer_qelem(t_param_object *x)
{
    std::atomic_ref<t_object *> slot(x->defer_qelem);
    if (t_object *q = slot.load(std::memory_order_acquire))
        return q;
    // Threads that found the slot empty queue here, and the second look keeps them from making
    // another qelem. The release store pairs with the acquire load above, which takes no lock. If
    // creation fails the slot stays null and the next call tries again.
    std::lock_guard<std::mutex> guard(s_make_qelem);
    if (!slot.load(std::memory_order_relaxed))
        slot.store(param_dataqelem_new(x, param_object_defer_qfn), std::memory_order_release);
    return slot.load(std::memory_order_relaxed);
}
