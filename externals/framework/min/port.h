// Inlets and outlets: members that list themselves with their owner in
// declaration order. The creator makes the engine outlets from the list;
// descriptions answer the box's assistance.
#pragma once

#include "min/object_base.h"

#include "zov/outlet.h"
#include "zov/qelem.h"

#include <string>

namespace orv::min {

class attribute_base;

class inlet_base {
public:
    inlet_base(object_base *owner, const std::string &description, const std::string &type = "")
        : m_owner(owner), m_description(description), m_type(type)
    {
        owner->inlets().push_back(this);
    }
    // An inlet bound to an attribute: numbers or signals into it address it.
    inlet_base(object_base *owner, const std::string &description, attribute_base &bound, const std::string &type)
        : inlet_base(owner, description, type)
    {
        m_attribute = &bound;
    }
    virtual ~inlet_base() = default;
    inlet_base(const inlet_base &) = delete;
    inlet_base &operator=(const inlet_base &) = delete;
    virtual bool has_attribute_mapping() const { return m_attribute != nullptr; }
    virtual attribute_base *attribute() const { return m_attribute; }

    const std::string &description_string() const noexcept { return m_description; }
    const std::string &type() const noexcept { return m_type; }
    bool has_signal_connection() const noexcept { return m_signal_connection; }
    void update_signal_connection(bool connected) noexcept { m_signal_connection = connected; }

private:
    object_base *m_owner;
    std::string m_description;
    std::string m_type;
    bool m_signal_connection = false;
    void *m_engine_inlet = nullptr;
    attribute_base *m_attribute = nullptr;
};

template <int placeholder = 0> class inlet : public inlet_base {
public:
    using inlet_base::inlet_base;
};

// Runs a trigger's callback from its qelem on the main thread.
class thread_trigger {
public:
    thread_trigger() : m_qelem(qelem_new(this, as_method(&thread_trigger_callback))) {}
    virtual ~thread_trigger() { qelem_free(m_qelem); }
    thread_trigger(const thread_trigger &) = delete;
    thread_trigger &operator=(const thread_trigger &) = delete;
    virtual void callback() = 0;
    static void thread_trigger_callback(thread_trigger *self) { self->callback(); }

protected:
    t_qelem *m_qelem;
};

// The queue of an outlet that sends on the calling thread: nothing waits.
class outlet_queue : public thread_trigger {
public:
    void callback() override {}
    virtual void push(t_symbol *, const atoms &) {}
    void *m_outlet = nullptr;
};

class outlet_base {
public:
    outlet_base(object_base *owner, const std::string &description, const std::string &type = "",
                size_t atom_count = 1)
        : m_owner(owner), m_description(description), m_type(type)
    {
        owner->outlets().push_back(this);
        m_pending.reserve(atom_count);
    }
    virtual ~outlet_base() = default;
    outlet_base(const outlet_base &) = delete;
    outlet_base &operator=(const outlet_base &) = delete;

    // Makes the engine outlet at the front of the host's outlets.
    virtual void create()
    {
        m_outlet = outlet_new(m_owner->engine_object(), m_type.empty() ? nullptr : m_type.c_str());
        m_queue.m_outlet = m_outlet;
    }

    const std::string &description_string() const noexcept { return m_description; }
    const std::string &type() const noexcept { return m_type; }
    bool has_signal_connection() const noexcept { return m_signal_connection; }
    void update_signal_connection(bool connected) noexcept { m_signal_connection = connected; }
    void *engine_outlet() const noexcept { return m_outlet; }
    const atoms &pending() const noexcept { return m_pending; }

    // Sends the values as one message: a list when the first is a number,
    // else a message whose selector is the first symbol.
    template <typename... Values> void send(Values... values)
    {
        (queue_argument(values), ...);
        flush();
    }
    void send(const atoms &as)
    {
        m_pending.insert(m_pending.end(), as.begin(), as.end());
        flush();
    }

protected:
    void queue_argument(const std::string &text) { m_pending.push_back(make_atom(text.c_str())); }
    template <typename V> void queue_argument(V v) { m_pending.push_back(make_atom(v)); }
    void flush();

private:
    object_base *m_owner;
    std::string m_description;
    std::string m_type;
    bool m_signal_connection = false;
    void *m_outlet = nullptr;
    atoms m_pending;
    outlet_queue m_queue;
};

template <int thread_check = 3, int thread_action = 0> class outlet : public outlet_base {
public:
    using outlet_base::outlet_base;
};

} // namespace orv::min
