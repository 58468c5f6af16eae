// Messages: named handlers an object declares as members. Each registers
// itself in its owner's table; a message of undefined thread safety runs
// on the main thread and defers calls from other threads through a small
// queue that never grows.
#pragma once

#include "min/object_base.h"

#include "zov/inlet.h"
#include "zov/sched.h"
#include "zov/systhread.h"

#include <readerwriterqueue/readerwriterqueue.h>

#include <atomic>
#include <functional>
#include <string>

namespace orv::min {

// A handler: the atoms and the inlet they came through; -1 asks the
// message to find the inlet itself.
using function = std::function<atoms(const atoms &, int)>;

// Method argument type of the framework's own: a message name, then
// zero-terminated strings up to a null pointer.
constexpr long k_ellipsis = 69;

class message_base {
public:
    message_base(object_base *owner, const std::string &name, const function &handler, const description &d,
                 long type);
    virtual atoms operator()(const atoms &args, int inlet) = 0;
    virtual atoms operator()(const atom &arg, int inlet) = 0;
    virtual ~message_base() = default;
    message_base(const message_base &) = delete;
    message_base &operator=(const message_base &) = delete;

    long type() const noexcept { return m_type; }
    t_symbol *name() const noexcept { return m_name; }
    const std::string &description_string() const noexcept { return m_description.text; }
    object_base *owner() const noexcept { return m_owner; }

protected:
    // -1 becomes the inlet the current message came through, once the
    // owner has an engine object.
    int resolve_inlet(int inlet) const;
    atoms call_handler(const atoms &args, int inlet) const { return m_handler(args, inlet); }

private:
    object_base *m_owner;
    function m_handler;
    long m_type;
    t_symbol *m_name;
    description m_description;
};

template <threadsafe ts = threadsafe::undefined> class message;

// A deferred call: the message, its atoms and inlet.
struct deferred_message {
    message_base *msg = nullptr;
    atoms args;
    int inlet = -1;
};

template <> class message<threadsafe::undefined> : public message_base {
public:
    message(object_base *owner, const std::string &name, const function &handler, const description &d = {},
            long type = ATOM_VARARGS)
        : message_base(owner, name, handler, d, type)
    {
    }
    message(object_base *owner, const std::string &name, const description &d, const function &handler)
        : message_base(owner, name, handler, d, ATOM_VARARGS)
    {
    }

    atoms operator()(const atoms &args, int inlet = -1) override
    {
        inlet = resolve_inlet(inlet);
        if (owner()->is_assumed_threadsafe() || systhread_ismainthread())
            return call_handler(args, inlet);
        push(deferred_message{this, args, inlet});
        return {};
    }
    atoms operator()(const atom &arg, int inlet = -1) override { return (*this)(atoms{arg}, inlet); }

    // Runs the oldest deferred call, on the main thread.
    static void defer_callback(t_object *, t_symbol *s, short, t_atom *)
    {
        auto *self = reinterpret_cast<message *>(s);
        deferred_message d;
        if (self->m_queue.try_dequeue(d))
            self->call_handler(d.args, d.inlet);
    }

private:
    // One producer is the contract; a second one loses its call as if the
    // queue were full. Each call queued is followed by one defer.
    void push(deferred_message &&d)
    {
        if (m_producing.test_and_set(std::memory_order_acquire))
            return;
        const bool queued = m_queue.try_enqueue(std::move(d));
        m_producing.clear(std::memory_order_release);
        if (queued)
            defer(owner()->engine_object(), as_method(&message::defer_callback),
                  reinterpret_cast<t_symbol *>(this), 0, nullptr);
    }

    // One block of 4 slots: 3 calls wait at most.
    moodycamel::ReaderWriterQueue<deferred_message, 512> m_queue{3};
    std::atomic_flag m_producing = ATOMIC_FLAG_INIT;
};

template <> class message<threadsafe::no> : public message<threadsafe::undefined> {
public:
    using message<threadsafe::undefined>::message;
};

template <> class message<threadsafe::yes> : public message_base {
public:
    message(object_base *owner, const std::string &name, const function &handler, const description &d = {},
            long type = ATOM_VARARGS)
        : message_base(owner, name, handler, d, type)
    {
    }
    message(object_base *owner, const std::string &name, const description &d, const function &handler)
        : message_base(owner, name, handler, d, ATOM_VARARGS)
    {
    }
    atoms operator()(const atoms &args, int inlet = -1) override { return call_handler(args, resolve_inlet(inlet)); }
    atoms operator()(const atom &arg, int inlet = -1) override { return call_handler(atoms{arg}, inlet); }
};

} // namespace orv::min
