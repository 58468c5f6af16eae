// The device's parameters and data references as attributes of the box,
// and the feedback timer that shows device values held back after a local
// set. Locks: `attr_mutex_` around a whole replacement, `param_mutex_`
// inside it for each change of the tables, never while the engine adds or
// deletes an attribute; senders take the link's prefix and outbound locks
// inside `param_mutex_`.
#include "remote.h"
#include "remote_method.h"

#include "param_visitors.h"
#include "out_packet.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"

#include <cmath>

namespace {

// Part of both the attribute's name and the key in data_refs_; the device's own name, without it,
// is kept in the record for building addresses.
const std::string data_ref_prefix = "data_ref/";

std::string attr_name(t_object *attr)
{
    auto *name = static_cast<t_symbol *>(object_method(attr, gensym("getname")));
    return name ? name->s_name : "";
}

// The device names its parameters and data references: one named like an
// attribute the box already has would replace it, and the engine frees the
// attribute replaced while the box's own record still points at it.
bool adds_attr(t_object *owner, const std::string &name, t_object *attr)
{
    if (object_attr_get(owner, gensym(name.c_str())) || object_addattr(owner, attr) != ERR_NONE) {
        object_free(attr);
        return false;
    }
    return true;
}

} // namespace

extern "C" {

// The engine calls plain C functions, so these four forward to the Remote behind the box; the
// attribute passed along tells the shared accessors which entry is meant.
ZOV_API t_zov_err remote_getattr_param_tramp(t_remote *x, t_object *attr, long *ac, t_atom **av)
{
    x->remote->getattr_param(attr, ac, av);
    return ERR_NONE;
}

ZOV_API t_zov_err remote_setattr_param_tramp(t_remote *x, t_object *attr, long ac, t_atom *av)
{
    x->remote->setattr_param(attr, ac, av);
    return -1;
}

ZOV_API t_zov_err remote_getattr_data_ref_tramp(t_remote *x, t_object *attr, long *ac, t_atom **av)
{
    x->remote->getattr_data_ref(attr, ac, av);
    return ERR_NONE;
}

ZOV_API t_zov_err remote_setattr_data_ref_tramp(t_remote *x, t_object *attr, long ac, t_atom *av)
{
    x->remote->setattr_data_ref(attr, ac, av);
    return -1;
}

} // extern "C"

// Parameters -----------------------------------------------------------------

void Remote::update_params(const ParamTable &params)
{
    {
        // Held only for the removals. add_param locks this same mutex for itself, and a std::mutex
        // cannot be locked twice by one thread, so the scope closes before the visiting starts.
        std::lock_guard<std::mutex> attrs(attr_mutex_);
        std::vector<std::string> names;
        {
            // The names are copied out first because remove_param locks param_mutex_ and erases
            // from the table being walked.
            std::lock_guard<std::mutex> lock(param_mutex_);
            for (const auto &entry : params_)
                names.push_back(entry.first);
        }
        for (const std::string &name : names)
            remove_param(name);
    }
    param_visitor visitor{*this};
    for (const auto &entry : params) {
        visitor.set_name(entry.first);
        std::visit(visitor, entry.second);
    }
}

// Called with attr_mutex_ held. The attribute joins the box first and the table second, so
// param_mutex_ is free while the engine works; a getter running in between finds no entry and
// returns without a value.
void Remote::insert_param(const std::string &name, t_object *attr, ParamRecord record)
{
    if (!adds_attr(owner_, name, attr))
        return;
    // Whichever kind of record it is, it keeps the attribute pointer, set only once the box has
    // accepted the attribute.
    std::visit([attr](auto &r) { r.attr = attr; }, record);
    std::lock_guard<std::mutex> lock(param_mutex_);
    params_.emplace(name, std::move(record));
}

void Remote::add_param(const std::string &name, ParamNum param)
{
    std::lock_guard<std::mutex> attrs(attr_mutex_);
    t_object *attr = attribute_new(name.c_str(), gensym("float64"), 0, as_method(remote_getattr_param_tramp),
                                   as_method(remote_setattr_param_tramp));
    if (attr)
        insert_param(name, attr, std::move(param));
}

void Remote::add_param(const std::string &name, ParamEnum param)
{
    std::lock_guard<std::mutex> attrs(attr_mutex_);
    t_object *attr = attribute_new(name.c_str(), gensym("symbol"), 0, as_method(remote_getattr_param_tramp),
                                   as_method(remote_setattr_param_tramp));
    if (!attr)
        return;
    // The values become one string separated by spaces: "off" and "low" give "off low".
    std::string joined;
    for (const std::string &v : param.enum_values)
        joined += (joined.empty() ? "" : " ") + v;
    // Style and menu are set before insert_param, which may free the attribute if its name is
    // taken.
    object_addattr_parse(attr, "style", gensym("symbol"), 0, "enum");
    object_addattr_parse(attr, "enumvals", gensym("atom"), 0, joined.c_str());
    insert_param(name, attr, std::move(param));
}

// The entry goes before the attribute, so no record is left pointing at an attribute the engine
// has deleted; the lock is released before the engine is called.
void Remote::remove_param(const std::string &name)
{
    {
        std::lock_guard<std::mutex> lock(param_mutex_);
        params_.erase(name);
    }
    object_deleteattr(owner_, gensym(name.c_str()));
}

void Remote::getattr_param(t_object *attr, long *ac, t_atom **av)
{
    std::string name = attr_name(attr);
    std::lock_guard<std::mutex> lock(param_mutex_);
    auto found = params_.find(name);
    // The atoms are allocated only after the name is found; for an unknown parameter ac and av are
    // left as they came.
    if (found == params_.end() || atom_alloc(ac, av, nullptr) != ERR_NONE)
        return;
    std::visit(param_value_get_visitor{*av}, found->second);
}

void Remote::setattr_param(t_object *attr, long ac, t_atom *av)
{
    if (ac != 1 || !av)
        return;
    // NaN would pass the clamp and always differ: every such set would
    // send the device a NaN.
    if (atom_gettype(av) == ATOM_FLOAT && std::isnan(atom_getfloat(av)))
        return;
    std::string name = attr_name(attr);
    std::lock_guard<std::mutex> lock(param_mutex_);
    auto found = params_.find(name);
    if (found == params_.end())
        return;
    std::string address = link_.instance_prefix() + "/params/" + name;
    // The visitor decides whether the set needs sending; an empty result means nothing goes out.
    // Queueing under the same lock keeps packets in the order in which the table changed.
    auto packet = std::visit(param_value_set_visitor{owner_, av, address}, found->second);
    if (packet)
        enqueue_out(std::move(*packet));
}

void Remote::update_param(const ParamUpdate &update)
{
    double now = gettime_forobject(owner_);
    std::lock_guard<std::mutex> lock(param_mutex_);
    // An update for a name the box does not have is ignored, for instance one arriving between
    // removal and re-adding.
    auto found = params_.find(update.name);
    if (found != params_.end())
        std::visit(param_remote_update_visitor{owner_, update.value, now, fdbkdel_ms_}, found->second);
}

// The timer runs from creation to destruction: re-armed at half the delay.
void Remote::pending_clock()
{
    // With a delay of 100 ms this fires every 50 ms. The clock only re-arms itself and sets the
    // qelem, which leaves the walk through the table to the main thread.
    clock_fdelay(feedback_clock_, fdbkdel_ms_ * 0.5);
    qelem_set(feedback_qelem_);
}

void Remote::pending_qelem()
{
    // One time is read for the whole walk, so all parameters are judged against the same moment.
    double now = gettime_forobject(owner_);
    std::lock_guard<std::mutex> lock(param_mutex_);
    param_pending_update_visitor visitor{owner_, now, fdbkdel_ms_};
    for (auto &entry : params_)
        std::visit(visitor, entry.second);
}

// Data references ------------------------------------------------------------

void Remote::update_data_refs(const DataRefMap &refs)
{
    // Unlike in update_params, the lock can span removal and adding, because nothing called below
    // takes it again.
    std::lock_guard<std::mutex> attrs(attr_mutex_);
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> lock(param_mutex_);
        for (const auto &entry : data_refs_)
            names.push_back(entry.first);
    }
    for (const std::string &name : names) {
        {
            std::lock_guard<std::mutex> lock(param_mutex_);
            data_refs_.erase(name);
        }
        object_deleteattr(owner_, gensym(name.c_str()));
    }
    for (const auto &entry : refs.refs) {
        // Within the loop this local hides the function attr_name. A reference "kick" becomes the
        // attribute "data_ref/kick".
        std::string attr_name = data_ref_prefix + entry.first;
        t_object *attr = attribute_new(attr_name.c_str(), gensym("symbol"), 0,
                                       as_method(remote_getattr_data_ref_tramp),
                                       as_method(remote_setattr_data_ref_tramp));
        if (!attr)
            continue;
        if (!adds_attr(owner_, attr_name, attr))
            continue;
        std::lock_guard<std::mutex> lock(param_mutex_);
        data_refs_.emplace(attr_name, DataRefAttr{attr, entry.first, entry.second});
    }
}

void Remote::update_data_ref(const std::string &name, const std::string &value)
{
    // The pointer is carried out of the locked block because a notification can lead to a read of
    // the attribute, and getattr_data_ref takes param_mutex_ itself.
    t_object *changed = nullptr;
    {
        std::lock_guard<std::mutex> lock(param_mutex_);
        auto found = data_refs_.find(data_ref_prefix + name);
        // An unchanged value ends here without a notification, so the device repeating what
        // setattr_data_ref has just stored causes no second change.
        if (found == data_refs_.end() || found->second.value == value)
            return;
        found->second.value = value;
        changed = found->second.attr;
    }
    notify_attr(changed);
}

void Remote::getattr_data_ref(t_object *attr, long *ac, t_atom **av)
{
    std::string name = attr_name(attr);
    std::lock_guard<std::mutex> lock(param_mutex_);
    auto found = data_refs_.find(name);
    if (found == data_refs_.end() || atom_alloc(ac, av, nullptr) != ERR_NONE)
        return;
    atom_setsym(*av, gensym(found->second.value.c_str()));
}

void Remote::setattr_data_ref(t_object *attr, long ac, t_atom *av)
{
    if (ac != 1 || !av || atom_gettype(av) != ATOM_SYMBOL)
        return;
    std::string name = attr_name(attr);
    std::lock_guard<std::mutex> lock(param_mutex_);
    auto found = data_refs_.find(name);
    if (found == data_refs_.end())
        return;
    std::string text = atom_getsym(av)->s_name;
    // The address uses the device's own name from the record, not the attribute's prefixed one.
    auto packet = pexo::out_packet(owner_, link_.instance_prefix() + "/data_refs/" + found->second.name, {text});
    if (!packet)
        return;
    // Stored only once the packet exists; if it could not be made, the attribute keeps showing the
    // old value.
    found->second.value = text;
    enqueue_out(std::move(*packet));
}
