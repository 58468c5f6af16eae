// What the hub offers the host's device: automation and modulation values
// by host index, the tick that applies them, gestures and automation
// events, and the update that follows a record's value change.
#include "parameters/flow/param_state.h"
#include "parameters/hub/param_hub.h"
#include "zov/param_global.h"
#include "parameters/record/param_object.h"
#include "core/object/messages/dispatch.h"
#include "zov/parameter_map.h"
#include "zov/parameter.h"

#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/sched.h"
#include "zov/symbol.h"

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The five words the record's clients receive with a value message.
struct value_block {
    // The block is sent by address, so the receiver reads it by layout: moving or retyping a field
    // changes what clients get.
    double time;
    t_atom_long index;
    double value;
    double ramp;
    double further;
};

t_param_object *valid_record(t_param_hub *x, long index)
{
    t_param_object *r = param_hub_record_at(x, index);
    return r && object_valid(r) ? r : nullptr;
}

t_zov_err write_event(t_param_hub *x, t_atom_long index, double value)
{
    t_object *out = static_cast<t_object *>(object_method(x->plug_interface, sym("automationoutput")));
    if (!out)
        return ERR_FAILED;
    // Zeroed, so the event carries time 0 when no audio buffer or clock method is found.
    t_param_automation_event event{};
    // The clock returns a double, so its method is fetched and called by its real signature;
    // object_method's result is read as a pointer here.
    if (t_object *buffer = static_cast<t_object *>(object_method(x->plug_interface, sym("audiobuffer"))))
        if (method m = zgetfn(buffer, sym("server_getschedtime")))
            event.time = fn_cast<double (*)(t_object *)>(m)(buffer);
    event.index = index;
    event.value = static_cast<float>(value);
    if (!object_method(out, sym("write"), reinterpret_cast<void *>(1), reinterpret_cast<void *>(1), &event)) {
        cpost("create_param_automation: parambuffer is full!");
        return ERR_FAILED;
    }
    return ERR_NONE;
}

t_zov_err hub_setautomationvalue(t_param_hub *x, long index, double value, double time, double ramp,
                                 double further)
{
    if (t_param_object *r = valid_record(x, index))
        param_hub_set_automation_value_imp(x, r, value, time, ramp, further, 0);
    return ERR_NONE;
}

// Clip and param modulation differ just in the value, the ramp and the message chosen by clip; the
// path is the same. Nothing is stored or queued while the hub is collecting.
void set_modulation(t_param_hub *x, long index, double value, double time, double ramp, double further, bool clip)
{
    t_param_object *r = valid_record(x, index);
    if (!r || param_hub_collecting(x))
        return;
    double *v = clip ? &r->parameter_clipmodulation_value : &r->parameter_parammodulation_value;
    t_param_ramp *state = clip ? &r->clipmodulation_ramp : &r->parammodulation_ramp;
    double now = param_object_now(r);
    param_utils_set_rampstate(state, *v, value, time, ramp);
    // A value without a ramp that is not late yet applies at once. A ramp, or a time already past,
    // waits for hub_tick through the queue at the end.
    if (ramp == 0 && time >= now)
        param_object_tick(r, 0, time);
    value_block block{time, index, value, ramp, further};
    object_method(r, sym(clip ? "param_clipmodulate" : "param_parammodulate"), &block);
    param_hub_queue(x, r);
}

t_zov_err hub_setclipmodulationvalue(t_param_hub *x, long index, double value, double time, double ramp,
                                     double further)
{
    set_modulation(x, index, value, time, ramp, further, true);
    return ERR_NONE;
}

t_zov_err hub_setparammodulationvalue(t_param_hub *x, long index, double value, double time, double ramp,
                                      double further)
{
    set_modulation(x, index, value, time, ramp, further, false);
    return ERR_NONE;
}

bool ramping(const t_param_object *r)
{
    return r->automation_ramp.increment != 0 || r->clipmodulation_ramp.increment != 0 ||
           r->parammodulation_ramp.increment != 0;
}

// Two sets take turns: one is applied here while param_hub_queue fills the other. With tick_a
// taken, a record still ramping is queued into tick_b and comes up at the next tick.
t_zov_err hub_tick(t_param_hub *x)
{
    if (!x->current || x->current->count == 0)
        return ERR_NONE;
    systhread_mutex_lock(x->tick_mutex);
    t_param_tick_set *taken = x->tick_current;
    if (!taken || taken->tick_count == 0) {
        systhread_mutex_unlock(x->tick_mutex);
        return ERR_NONE;
    }
    // Swapped before the loop; otherwise a record queued again from inside it would find its own
    // slot still filled and be dropped.
    x->tick_current = taken == x->tick_a ? x->tick_b : x->tick_a;
    static t_symbol *const modified = gensym("parameter_valuemodified");
    double now = 0;
    // Slots are addressed by each record's tick_slot and may have gaps, so the walk covers the
    // capacity and not tick_count.
    for (long i = 0; i < taken->tick_capacity; ++i) {
        t_param_tick_slot slot = taken->tick_slots[i];
        if (!slot.record || !object_valid(slot.record))
            continue;
        // One clock reading serves the whole pass, so its records advance to the same time; only a
        // reading of 0 is taken again.
        if (now == 0)
            now = param_object_now(slot.record);
        long code = slot.report ? PARAM_STATE_HOST | PARAM_STATE_REPORT : PARAM_STATE_HOST;
        param_state_scope state(slot.record, code);
        param_object_tick(slot.record, 0, now);
        // tick_mutex is still held and param_hub_queue locks it again, so the mutex has to admit
        // the same thread twice.
        if (ramping(slot.record))
            param_hub_queue(x, slot.record);
        object_notify(x, modified, slot.record->parameter_longname);
        parameter_map_valueof_set(x->patcher, slot.record->parameter_longname);
    }
    // Slots of invalid records are emptied too: a filled slot would keep param_hub_queue from
    // using it.
    for (long i = 0; i < taken->tick_capacity; ++i)
        taken->tick_slots[i] = t_param_tick_slot{};
    taken->tick_count = 0;
    systhread_mutex_unlock(x->tick_mutex);
    return ERR_NONE;
}

// Start and end go out under the same index and differ by value, 1 or 0. Outside a host there is
// nothing to write, which is no error.
t_zov_err gesture_mark(t_param_hub *x, double value)
{
    if (!x->plug_interface || !param_hub_in_host(x))
        return ERR_NONE;
    return write_event(x, 999999, value);
}

t_zov_err hub_begingesture(t_param_hub *x)
{
    return gesture_mark(x, 1);
}

t_zov_err hub_endgesture(t_param_hub *x)
{
    return gesture_mark(x, 0);
}

t_zov_err hub_getparamcount(t_param_hub *x, t_atom_long *out)
{
    if (out)
        *out = 0;
    // A negative count asks for a gather first; 0 is a real answer and starts none.
    if (!x->current || x->current->count < 0)
        param_hub_gatherandswap(x);
    if (out && x->current)
        *out = x->current->count;
    return ERR_NONE;
}

void automation_states_qfn(t_param_hub *x)
{
    if (!object_valid(x) || !x->current || x->current->count <= 0 || !x->plug_device)
        return;
    for (t_atom_long i = 0; i < x->current->count; ++i) {
        t_param_object *r = x->current->index_table ? x->current->index_table[i] : nullptr;
        if (!r || !object_valid(r) || !object_valid(x->plug_device))
            return;
        r->parameter_automation_state = static_cast<int32_t>(
            reinterpret_cast<t_atom_long>(object_method(x->plug_device, sym("getparameterstate"),
                                                        reinterpret_cast<void *>(i))));
    }
}

void add_direct(t_class *c, method m, const char *name)
{
    class_addmethod(c, m, name, ATOM_PRIVATE, 0);
}

} // namespace

void param_hub_host_methods(t_class *c)
{
    add_direct(c, fn_cast<method>(hub_setautomationvalue), "setautomationvalue");
    add_direct(c, fn_cast<method>(hub_setclipmodulationvalue), "setclipmodulationvalue");
    add_direct(c, fn_cast<method>(hub_setparammodulationvalue), "setparammodulationvalue");
    add_direct(c, fn_cast<method>(hub_tick), "tick");
    add_direct(c, fn_cast<method>(hub_begingesture), "begingesture");
    add_direct(c, fn_cast<method>(hub_endgesture), "endgesture");
    add_direct(c, fn_cast<method>(hub_getparamcount), "getparamcount");
}

void param_hub_defer_automation_states(t_param_hub *x)
{
    defer_low(x, fn_cast<method>(automation_states_qfn), nullptr, 0, nullptr);
}

// A record waits once per set: if its slot is filled, the first entry and its report flag stay and
// the count does not grow. A record without a tick_slot in range is not queued.
void param_hub_queue(t_param_hub *x, t_param_object *r)
{
    long report = param_get_notify_state(r);
    systhread_mutex_lock(x->tick_mutex);
    t_param_tick_set *s = x->tick_current;
    if (s && r->tick_slot >= 0 && r->tick_slot < s->tick_capacity && !s->tick_slots[r->tick_slot].record) {
        s->tick_slots[r->tick_slot] = t_param_tick_slot{r, report};
        ++s->tick_count;
    }
    systhread_mutex_unlock(x->tick_mutex);
}

// kind picks the origin the record sees during the immediate tick: 0 for the host, other values
// for the patcher.
void param_hub_set_automation_value_imp(t_param_hub *x, t_param_object *r, double value, double time, double ramp,
                                        double further, long kind)
{
    if (!r || !object_valid(r))
        return;
    value = param_object_clip_and_step(r, value);
    // Tested and stored under tick_mutex: the main thread may be moving
    // or freeing pending at the same time.
    t_atom a;
    atom_setfloat(&a, value);
    // Once the value is stored as pending, nothing else happens here: no ramp, no message, no
    // queue.
    if (param_hub_pending_store(x, r->parameter_longname, 1, &a))
        return;
    param_utils_set_rampstate(&r->automation_ramp, r->parameter_automation_value, value, time, ramp);
    if (ramp == 0 && time >= param_object_now(r)) {
        long code = kind == 0 ? PARAM_STATE_HOST : PARAM_STATE_PATCHER;
        param_state_scope state(r, param_get_notify_state(r) ? code | PARAM_STATE_REPORT : code);
        param_object_tick(r, 0, time);
    }
    if (r->autoclients) {
        value_block block{time, r->parameter_index, value, ramp, further};
        object_method(r, sym("param_automate"), &block);
    }
    param_hub_queue(x, r);
}

// Writes an event just for a visible record within the gathered count, in a hub that is its own
// device hub, and not while applying is set.
void param_hub_create_param_automation(t_param_hub *x, t_param_object *r)
{
    if (!x || r->parameter_index < 0 || x->applying || !x->current || r->parameter_index >= x->current->count ||
        !param_object_is_visible(r) || !x->plug_interface || param_hub_get_device_hub(&x->ob) != &x->ob)
        return;
    write_event(x, r->parameter_index, r->parameter_automation_value);
}

void param_hub_update_values_for_param(t_object *hub, t_param_object *r)
{
    if (!param_hub_is(hub))
        return;
    auto *x = reinterpret_cast<t_param_hub *>(hub);
    if (!param_finishing(r))
        param_hub_create_param_automation(x, r);
    if (param_object_is_stored_only(r) && !x->pending && !x->applying && r->report_change && x->plug_device &&
        !x->in_setblob)
        qelem_set(x->blob_changed_qelem);
    object_notify(x, sym("parameter_valuemodified"), r->parameter_longname);
    parameter_map_valueof_set(x->patcher, r->parameter_longname);
    if (x->value_changed_qelem) {
        // This path sets the flag but does not clear it, so a hidden record's change cannot undo a
        // visible one's before the qelem runs.
        if (param_object_is_visible(r))
            x->value_changed_visible = 1;
        qelem_set(x->value_changed_qelem);
    }
}

void param_object_set_automation_value(t_param_object *r, double value)
{
    t_object *hub = param_object_get_hub(r);
    if (!param_hub_is(hub))
        return;
    auto *x = reinterpret_cast<t_param_hub *>(hub);
    // While the hub has pending values or is applying, a value for a record not yet restored is
    // dropped, unless that record is hidden.
    if ((x->pending || x->applying) && !r->restored && r->parameter_invisible != PARAM_VISIBILITY_HIDDEN)
        return;
    value = param_object_clip_and_step(r, value);
    double now = param_object_now(r);
    // Without a host index there is nothing to queue: the value is stored directly, and the ramp
    // is stopped so the tick cannot carry on an old one.
    if (r->parameter_index < 0) {
        r->parameter_automation_value = value;
        r->automation_ramp.increment = 0;
        r->automation_ramp.remaining = 0;
        param_object_tick(r, 1, now);
    } else {
        param_hub_set_automation_value_imp(x, r, value, now, 0, 0, 1);
        // The setter ticks only if the clock has not passed now by the time it looks; this tick
        // does not depend on that.
        param_object_tick(r, 0, now);
    }
    // Comes after the value is set, since the event reads parameter_automation_value from the
    // record and not the argument.
    param_hub_create_param_automation(x, r);
    parameter_map_valueof_set(x->patcher, r->parameter_longname);
}
