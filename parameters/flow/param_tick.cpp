// The record's tick: ramps, the speed limit, deferral to the main thread
// and the finishing steps that write the output into the owner.
#include "parameters/flow/param_dataclock.h"
#include "parameters/flow/param_state.h"
#include "parameters/hub/param_hub.h"
#include "parameters/record/param_object.h"

#include "core/object/messages/dispatch.h"
#include "zov/object.h"
#include "zov/systhread.h"

#include <algorithm>
#include <cmath>

namespace {

double clampv(double v, double lo, double hi)
{
    // The lower limit is applied last, so it wins if lo is above hi.
    return std::max(lo, std::min(v, hi));
}

bool advance(double *value, t_param_ramp *ramp, double now)
{
    // An increment of 0 marks an idle ramp; its value is left as it is and does not count as
    // moved.
    if (ramp->increment == 0)
        return false;
    param_utils_update_value_from_rampstate(value, ramp, now);
    return true;
}

void finish(t_param_object *x, double now, double v)
{
    // The time is stamped and ramp_moved cleared even when there is no owner or the record is not
    // loaded, so the next tick measures its speed limit from here.
    x->last_output_time = now;
    {
        param_finishing_scope counting(x);
        if (x->owner && x->loaded)
            param_object_parameter_dovaval_setter(x, v);
    }
    x->ramp_moved = 0;
}

// Runs an output that was delayed by the speed limit or moved to the main
// thread, in the state the tick had.
void run_output(t_param_object *x, const t_param_output_data *data)
{
    double now = param_object_now(x);
    // The timer runs outside the state the tick was in, so the state is rebuilt from the two flags
    // before the output is finished.
    long code = data->from_host ? PARAM_STATE_HOST : PARAM_STATE_PATCHER;
    param_state_scope state(x, data->report ? code | PARAM_STATE_REPORT : code);
    x->tick_finish(x, now);
}

} // namespace

double param_object_now(t_param_object *x)
{
    double now = 0;
    object_getftime(&x->ob, &now);
    return now;
}

long param_object_tick(t_param_object *x, long forced, double now)
{
    if (!x->loaded || param_finishing(x))
        return 0;
    double elapsed = now - x->last_output_time;
    // Truncation lets a step back of less than one unit pass: -0.4 becomes 0 and is kept, while -3
    // resets the count.
    if (std::trunc(elapsed) < 0) {
        // A clock that went back (a new scheduler, a transport jump): count
        // from its start again.
        x->last_output_time = 0;
        elapsed = now;
    }
    if (x->speedlim_clock)
        param_dataclock_unset(x->speedlim_clock);
    // Each ramp is advanced in its own statement; joining the calls with || would skip the later
    // ramps once one had moved.
    bool automation = advance(&x->parameter_automation_value, &x->automation_ramp, now);
    bool parammod = advance(&x->parameter_parammodulation_value, &x->parammodulation_ramp, now);
    bool clipmod = advance(&x->parameter_clipmodulation_value, &x->clipmodulation_ramp, now);
    if (automation || parammod || clipmod)
        x->ramp_moved = 1;
    // ramp_moved stays set until finish clears it, so a move whose output was put off still gets
    // out on a later tick with idle ramps.
    if (!clipmod && !forced && !automation && !parammod && !x->ramp_moved)
        return 0;
    const t_eventcontext *state = param_find_setting_state(x);
    // A state without the report bit is finished at once, past both speed limit and deferral. The
    // data built below can therefore set report to 1 without checking.
    if (state && !(state->ec_flags & PARAM_STATE_REPORT)) {
        x->tick_finish(x, now);
        return 0;
    }
    t_param_output_data data{1, static_cast<char>(param_state_code(state) == PARAM_STATE_HOST)};
    if (elapsed != 0) {
        // With a limit of 10 and 4 elapsed, the clock is set for the remaining 6. An elapsed time
        // of exactly 0 skips both this and the deferral.
        if (elapsed < x->parameter_speedlim && x->speedlim_clock) {
            param_dataclock_schedule(x->speedlim_clock, &data, x->parameter_speedlim - elapsed);
            return 0;
        }
        if (!systhread_ismainthread() && x->parameter_defer) {
            param_object_defer_set(x, &data);
            return 0;
        }
    }
    x->tick_finish(x, now);
    return 0;
}

void param_object_tick_finish_apply_modulation(t_param_object *x, double now)
{
    double v = x->parameter_automation_value + x->parameter_parammodulation_value;
    double m = x->parameter_clipmodulation_value;
    double lo = x->parameter_lmin, hi = x->parameter_lmax;
    switch (x->parameter_modmode) {
    case PARAM_MOD_UNIPOLAR:
        // Scales between lo and v: m = 1 gives v, m = -1 gives lo, and with lo = 20, v = 80 and m
        // = 0 the result is 50.
        v = v * (0.5 * m + 0.5) + lo * (0.5 - 0.5 * m);
        break;
    case PARAM_MOD_BIPOLAR:
        // The swing is the distance to the nearer limit: in 0 to 100 with m = 0.5, 30 goes to 45
        // and 80 goes to 90.
        v = v <= (lo + hi) / 2 ? v + m * (v - lo) : v + m * (hi - v);
        v = clampv(v, lo, hi);
        break;
    case PARAM_MOD_ADDITIVE:
        // m = 1 shifts by half the range, so in 0 to 100 with m = 0.5, 30 goes to 55.
        v = clampv(v + m * (hi - lo) * 0.5, lo, hi);
        break;
    case PARAM_MOD_ABSOLUTE:
        v = clampv(v + m, lo, hi);
        break;
    default:
        break;
    }
    finish(x, now, v);
}

void param_object_tick_finish_do_not_apply_modulation(t_param_object *x, double now)
{
    // Nothing is mixed here: a modulated parameter puts out its clip modulation value alone, any
    // other its automation value.
    bool modulated = x->parameter_index >= 0 && x->parameter_modmode != PARAM_MOD_NONE;
    finish(x, now, modulated ? x->parameter_clipmodulation_value : x->parameter_automation_value);
}

void param_object_defer_set(t_param_object *x, const t_param_output_data *data)
{
    param_dataqelem_set(param_object_defer_qelem(x), data);
}

void param_object_speedlim_cfn(t_param_object *x, t_param_output_data *data)
{
    // The clock's callback makes a second hop when deferral is on, passing the same flags on to
    // the qelem.
    if (x->parameter_defer) {
        param_object_defer_set(x, data);
        return;
    }
    run_output(x, data);
}

void param_object_defer_qfn(t_param_object *x, t_param_output_data *data)
{
    run_output(x, data);
}
