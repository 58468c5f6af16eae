/*
 * Applies local and device values to records that hold both a shown `value` and the device's
 * `remote`. A device update goes into `remote` first and reaches `value` once more than `delay`
 * has passed since `last_local`; until then the pending visitor has to copy it later. A local set
 * writes both and restarts the delay. Notifications read the shared symbol table, so
 * common_symbols_init() must run before them.
 */
#include "param_visitors.h"

#include "out_packet.h"
#include "queue_visitor.h"

#include "zov/registration.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cmath>

namespace pexo {

namespace {
t_common_symbols_table *s_common_symbols = nullptr;
} // namespace

void common_symbols_init()
{
    if (!s_common_symbols)
        s_common_symbols = common_symbols_gettable();
}

t_common_symbols_table *common_symbols()
{
    return s_common_symbols;
}

} // namespace pexo

namespace {

void notify_modified(t_object *owner, t_object *attr)
{
    if (attr)
        object_notify(owner, pexo::common_symbols()->s_attr_modified, attr);
}

} // namespace

bool param_remote_update_visitor::operator()(ParamNum &p) const
{
    const double *d = std::get_if<double>(&value);
    // A NaN is refused like a value of the wrong kind: it never equals
    // itself, so once held the feedback timer would show it for ever.
    if (!d || std::isnan(*d))
        return p.value != p.remote;
    // Clamped before the comparison: with a range of 0 to 1, a device value of 1.5 is held as 1,
    // and a second 1.5 changes nothing.
    double b = param_clamp(*d, p.lower, p.upper);
    if (b == p.remote)
        return p.value != p.remote;
    p.remote = b;
    // The comparison is strict: with last_local 1000 and delay 100, an update at 1100 is held back
    // and one at 1101 is shown.
    if (now > p.last_local + delay && b != p.value) {
        p.value = b;
        notify_modified(owner, p.attr);
    }
    return p.value != p.remote;
}

bool param_remote_update_visitor::operator()(ParamEnum &p) const
{
    const std::string *s = std::get_if<std::string>(&value);
    if (!s || *s == p.remote)
        return p.value != p.remote;
    if (std::find(p.enum_values.begin(), p.enum_values.end(), *s) == p.enum_values.end())
        return p.value != p.remote;
    p.remote = *s;
    attr_should_update_notify(p.value, p.remote, p.last_local, owner, now, delay, p.attr);
    return p.value != p.remote;
}

void param_pending_update_visitor::operator()(ParamNum &p) const
{
    if (now > p.last_local + delay && p.value != p.remote) {
        p.value = p.remote;
        notify_modified(owner, p.attr);
    }
}

void param_pending_update_visitor::operator()(ParamEnum &p) const
{
    attr_should_update_notify(p.value, p.remote, p.last_local, owner, now, delay, p.attr);
}

bool attr_should_update_notify(std::string &value, const std::string &remote, double last_local, t_object *owner,
                               double now, double delay, t_object *attr)
{
    if (value == remote || !(now > last_local + delay))
        return false;
    value = remote;
    notify_modified(owner, attr);
    return true;
}

std::optional<ParamPacket> param_value_set_visitor::operator()(ParamNum &p) const
{
    double d = param_clamp(atom_getfloat(atom), p.lower, p.upper);
    // The device's value is assumed to follow, so an echo of the same number compares equal and is
    // ignored.
    p.remote = d;
    double old = p.value;
    p.value = d;
    // Refreshed even when the value is unchanged, so repeating a set prolongs the hold on device
    // updates.
    p.last_local = gettime_forobject(owner);
    if (d == old)
        return std::nullopt;
    return pexo::out_packet(owner, address, {d});
}

std::optional<ParamPacket> param_value_set_visitor::operator()(ParamEnum &p) const
{
    std::string s;
    if (atom_gettype(atom) == ATOM_SYMBOL) {
        s = atom_getsym(atom)->s_name;
    } else {
        double i = std::floor(atom_getfloat(atom));
        // Written as a negation so that NaN is refused too. With three entries, 2.9 picks index 2
        // and 3 is refused.
        if (!(i >= 0) || i >= static_cast<double>(p.enum_values.size()))
            return std::nullopt;
        s = p.enum_values[static_cast<std::size_t>(i)];
    }
    bool changed = s != p.value;
    p.remote = s;
    p.value = p.remote;
    p.last_local = gettime_forobject(owner);
    if (!changed)
        return std::nullopt;
    return pexo::out_packet(owner, address, {s});
}

void param_value_get_visitor::operator()(const ParamNum &p) const
{
    atom_setfloat(atom, p.value);
}

void param_value_get_visitor::operator()(const ParamEnum &p) const
{
    atom_setsym(atom, gensym(p.value.c_str()));
}
