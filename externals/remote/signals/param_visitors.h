#pragma once
// The rules of the two parameter records as the main thread applies them:
// a local set (clamp, remember, the packet to send), a device update held
// back for the feedback delay after a local set, the deferred application
// of a held-back value, and the read-out into an atom. They notify through
// the engine, so they live apart from the kernel-free signal types.

#include "input_signal.h"

#include "zov/atom.h"
#include "zov/common_symbols.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pexo {

/// Keeps the engine's common-symbol table once; the visitors read it.
void common_symbols_init();
t_common_symbols_table *common_symbols();

} // namespace pexo

using ParamValue = std::variant<double, std::string>;
using ParamPacket = std::vector<std::uint8_t>;

/// A device value for one record. True while the shown value still differs
/// from the device's.
struct param_remote_update_visitor {
    t_object *owner;
    ParamValue value;
    double now;
    double delay;

    bool operator()(ParamNum &p) const;
    bool operator()(ParamEnum &p) const;
};

/// Shows a held-back device value once the feedback delay has passed.
struct param_pending_update_visitor {
    t_object *owner;
    double now;
    double delay;

    void operator()(ParamNum &p) const;
    void operator()(ParamEnum &p) const;
};

/// Adopts `remote` into `value` and notifies `attr` once the delay after
/// `last_local` has passed; true when it adopted.
bool attr_should_update_notify(std::string &value, const std::string &remote, double last_local, t_object *owner,
                               double now, double delay, t_object *attr);

/// A local set from the patch: the packet to send, or none when the shown
/// value did not change, the value is refused or the packet does not fit.
struct param_value_set_visitor {
    t_object *owner;
    const t_atom *atom;
    std::string address;

    std::optional<ParamPacket> operator()(ParamNum &p) const;
    std::optional<ParamPacket> operator()(ParamEnum &p) const;
};

/// The shown value as one atom: a float, or the symbol of the text.
struct param_value_get_visitor {
    t_atom *atom;

    void operator()(const ParamNum &p) const;
    void operator()(const ParamEnum &p) const;
};

/// Hands one record with its name to the core, which makes the attribute.
template <typename Core>
struct param_visitor {
    Core &core;
    std::string name{};

    void set_name(std::string n) { name = std::move(n); }
    void operator()(const ParamNum &p) const { core.add_param(name, p); }
    void operator()(const ParamEnum &p) const { core.add_param(name, p); }
};

template <typename Core>
param_visitor(Core &) -> param_visitor<Core>;
