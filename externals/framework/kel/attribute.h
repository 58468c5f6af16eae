// Queued device parameters (switches, integers, enumerations, lists): an
// engine attribute whose setter hands the value with the device setter to
// the wrapper's queue, so the block hears of it on the audio thread.
#pragma once

#include "kel/info.h"
#include "kel/queue.h"
#include "min/attribute.h"

#include "zov/attr_args.h"
#include "zov/post.h"

#include <any>
#include <cmath>
#include <atomic>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace orv::kel {

/// Whether an enumerated parameter refuses values outside its names, or
/// hands every value to its setter, which decides.
enum class enum_check { names, none };

// What the wrapper needs of every queued parameter.
class attribute_base {
public:
    virtual ~attribute_base() = default;
    // Greys or restores the attribute in the engine.
    virtual void disable(bool flag) = 0;
    // The engine attribute's own value, as the kind's value type.
    virtual std::any get() const = 0;
    // Replaces the cache; with propagate also sets the engine attribute,
    // which queues the value. A value of another type throws bad_any_cast.
    virtual void set_value(const std::any &value, bool propagate) = 0;
};

namespace detail {

template <typename T> struct parameter_kind {
    using device_setter = setter<int32_t>; // integers and enumerations
    using cache = std::atomic<T>;
};
template <> struct parameter_kind<bool> {
    using device_setter = setter<bool>;
    using cache = std::atomic<bool>;
};
// Lists are set and read on the main thread (their attribute defers).
template <> struct parameter_kind<list> {
    using device_setter = list_setter;
    using cache = list;
};

} // namespace detail

template <typename T, orv::min::threadsafe ts, orv::min::limit L> class attribute : public attribute_base {
public:
    using device_setter = typename detail::parameter_kind<T>::device_setter;
    using engine_attribute = orv::min::attribute<T, ts, L, orv::min::allow_repetitions::yes>;

    // A switch.
    attribute(orv::min::object_base *owner, info i, T default_value, device_setter fn, queue &q)
        requires std::is_same_v<T, bool>
        : m_cache(default_value), m_setter(std::move(fn)), m_queue(q)
    {
        make(owner, i, default_value);
    }
    // An integer: its range clamps it.
    attribute(orv::min::object_base *owner, info i, T default_value, std::pair<int32_t, int32_t> r,
              device_setter fn, queue &q)
        requires std::is_same_v<T, int>
        : m_cache(default_value), m_setter(std::move(fn)), m_queue(q)
    {
        make(owner, i, default_value, orv::min::range{r.first, r.second});
    }
    // An enumeration, with one name per value.
    attribute(orv::min::object_base *owner, info i, T default_value, std::vector<std::string> names,
              enum_check check, device_setter fn, queue &q)
        requires std::is_enum_v<T>
        : m_cache(default_value), m_setter(std::move(fn)), m_queue(q), m_count(static_cast<long>(names.size())),
          m_checked(check == enum_check::names)
    {
        orv::min::enum_names n{};
        n.names = std::move(names);
        make(owner, i, default_value, n);
    }
    // A list: each element is clamped into the range before the block gets
    // it (not a number gives the low end, as a ramped double's does); one
    // shorter than minimum is refused before it is queued.
    attribute(orv::min::object_base *owner, info i, T default_value, std::pair<double, double> r,
              std::size_t minimum, device_setter fn, queue &q)
        requires std::is_same_v<T, list>
        : m_cache(default_value), m_setter(std::move(fn)), m_queue(q), m_low(r.first), m_high(r.second),
          m_minimum(minimum)
    {
        make(owner, i, default_value);
    }
    attribute(orv::min::object_base *owner, info i, T default_value, std::pair<double, double> r,
              device_setter fn, queue &q)
        requires std::is_same_v<T, list>
        : attribute(owner, std::move(i), std::move(default_value), r, 0, std::move(fn), q)
    {
    }

    void disable(bool flag) override
    {
        if (t_object *host = m_owner->engine_object())
            object_attr_setdisabled(host, m_attribute->name(), flag ? 1 : 0);
    }
    std::any get() const override { return std::any(m_attribute->get()); }
    void set_value(const std::any &value, bool propagate) override
    {
        const T v = std::any_cast<T>(value);
        if constexpr (std::is_same_v<T, list>) {
            if (refuses(v.size()))
                return;
        }
        store(v);
        if (propagate)
            *m_attribute = engine_attribute::to_atoms(v);
    }

private:
    template <typename... Options> void make(orv::min::object_base *owner, const info &i, const T &d, Options... o)
    {
        namespace min = orv::min;
        m_owner = owner;
        m_attribute = std::make_unique<engine_attribute>(
            owner, i.name, d, o..., min::title{i.title}, min::description{i.description}, i.category,
            min::setter{[this](const min::atoms &as, int) { return apply(as); }},
            min::getter{[this] { return engine_attribute::to_atoms(load()); }});
        owner->attributes()[i.name] = m_attribute.get();
    }

    // The hand-over comes first, then the cache.
    orv::min::atoms apply(const orv::min::atoms &as)
    {
        namespace min = orv::min;
        if constexpr (std::is_same_v<T, list>) {
            if (refuses(as.size()))
                return engine_attribute::to_atoms(load());
            list clamped;
            clamped.reserve(as.size());
            for (const min::atom &a : as) {
                const double x = atom_getfloat(&a);
                clamped.push_back(x < m_low || std::isnan(x) ? m_low : (x > m_high ? m_high : x));
            }
            m_queue.enqueue<list>(m_setter, clamped);
            m_cache = std::move(clamped);
            return as;
        } else if constexpr (std::is_same_v<T, bool>) {
            const bool v = min::first_long(as) != 0;
            m_queue.enqueue<bool>(m_setter, v);
            store(v);
            return min::atoms{min::make_atom(v)};
        } else {
            // The framework attribute has turned a value name into its index.
            const t_atom_long i = min::first_long(as);
            // An enumerated value outside the names is ignored: the
            // current one stays in the cache, the attribute and the block.
            if constexpr (std::is_enum_v<T>) {
                if (m_checked && (i < 0 || i >= m_count))
                    return engine_attribute::to_atoms(load());
            }
            m_queue.enqueue<int32_t>(m_setter, static_cast<int32_t>(i));
            store(static_cast<T>(i));
            return min::atoms{min::make_atom(static_cast<t_atom_long>(i))};
        }
    }

    // A list too short for its setter stays out of the cache and the queue.
    bool refuses(std::size_t count) const
    {
        if (count >= m_minimum)
            return false;
        object_error(m_owner->engine_object(), "%s: %zu values expected", m_attribute->name()->s_name, m_minimum);
        return true;
    }

    T load() const
    {
        if constexpr (std::is_same_v<T, list>)
            return m_cache;
        else
            return m_cache.load(std::memory_order_relaxed);
    }
    void store(const T &v)
    {
        if constexpr (std::is_same_v<T, list>)
            m_cache = v;
        else
            m_cache.store(v, std::memory_order_relaxed);
    }

    typename detail::parameter_kind<T>::cache m_cache;
    std::unique_ptr<engine_attribute> m_attribute;
    device_setter m_setter;
    queue &m_queue;
    orv::min::object_base *m_owner = nullptr;
    long m_count = 0;
    bool m_checked = true;
    double m_low = 0.0;
    double m_high = 0.0;
    std::size_t m_minimum = 0;
};

} // namespace orv::kel
