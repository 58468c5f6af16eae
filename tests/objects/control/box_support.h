// A control object made by class name in "box" from its box text, with
// every outlet connected to a recorder, for the tests of the objects.
#pragma once

#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dataobj.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/legacy.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zov_test {

// "bang" reaches the recorders as "anything"; give them a method of its own.
inline void *receiver_bang(receiver_ob *x)
{
    record_message(x, "bang", 0, nullptr);
    return x;
}

inline t_class *recorder_class()
{
    static t_class *c = [] {
        t_class *k = receiver_class(true);
        class_addmethod(k, as_method(receiver_bang), "bang", 0);
        return k;
    }();
    return c;
}

class box_object {
public:
    // text is parsed into the creation atoms. A legacy object is made by
    // the new-object receiver's constructor of that name instead. Outlet n
    // records as prefix followed by n.
    enum class road { box_class, legacy };
    box_object(const char *classname, const char *text, road how = road::box_class, const char *prefix = "out")
    {
        long ac = 0;
        t_atom *av = nullptr;
        if (text && *text)
            atom_setparse(&ac, &av, text);
        if (how == road::legacy)
            x_ = static_cast<t_object *>(newinstance(gensym(classname), static_cast<short>(ac), av));
        else
            x_ = static_cast<t_object *>(object_new_typed(gensym("box"), gensym(classname), ac, av));
        if (av)
            sysmem_freeptr(av);
        if (!x_)
            return;
        const long n = outlet_count(x_);
        names_.reserve(static_cast<size_t>(n));
        for (long i = 0; i < n; ++i) {
            names_.push_back(prefix + std::to_string(i));
            auto *r = static_cast<receiver_ob *>(object_alloc(recorder_class()));
            r->name = names_.back().c_str();
            recorders_.push_back(r);
        }
        for (long i = 0; i < static_cast<long>(recorders_.size()); ++i)
            outlet_add(outlet_nth(x_, i), recorders_[i]);
    }
    ~box_object()
    {
        if (x_)
            object_free(x_);
        for (receiver_ob *r : recorders_)
            object_free(r);
    }
    box_object(const box_object &) = delete;
    box_object &operator=(const box_object &) = delete;

    t_object *get() const { return x_; }
    long inlets() const { return inlet_count(x_); }
    long outlets() const { return outlet_count(x_); }

    // A message into inlet n (0: the object itself).
    void send(long n, const char *selector, std::vector<t_atom> atoms = {}) const
    {
        void *target = n == 0 ? static_cast<void *>(x_) : inlet_nth(x_, n);
        typedmess(target, gensym(selector), static_cast<short>(atoms.size()), atoms.data());
    }

    // What reached the outlets since the last call, "outN selector atoms".
    static std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(g_received);
        return out;
    }

private:
    t_object *x_ = nullptr;
    std::vector<std::string> names_;
    std::vector<receiver_ob *> recorders_;
};

}

namespace zov_test {

// Counts the notifications an object sends to its listeners, by message.
class notification_counter {
public:
    explicit notification_counter(void *watched) : watched_(watched)
    {
        static t_class *c = [] {
            t_class *k = class_new("control_test_listener", nullptr, nullptr, sizeof(listener_ob), nullptr, 0);
            class_addmethod(k, as_method(listener_notify), "notify", ATOM_PRIVATE, 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        x_ = static_cast<listener_ob *>(object_alloc(c));
        x_->owner = this;
        object_attach_byptr_register(x_, watched_, gensym("box"));
    }
    ~notification_counter()
    {
        object_detach_byptr(x_, watched_);
        object_free(x_);
    }
    notification_counter(const notification_counter &) = delete;
    notification_counter &operator=(const notification_counter &) = delete;

    // How often msg arrived since the last call.
    long take(const char *msg)
    {
        long n = 0;
        std::vector<std::string> rest;
        for (const std::string &m : messages_)
            (m == msg ? ++n : (rest.push_back(m), n));
        messages_.swap(rest);
        return n;
    }

private:
    struct listener_ob {
        t_object ob;
        notification_counter *owner;
    };
    static void *listener_notify(listener_ob *x, t_symbol *, t_symbol *msg, void *, void *)
    {
        x->owner->messages_.push_back(msg->s_name);
        return nullptr;
    }

    void *watched_;
    listener_ob *x_;
    std::vector<std::string> messages_;
};

}

namespace zov_test {

// The open path of a gate or switch, as its bang reports it; -1 when it
// does not answer with one int.
inline t_atom_long open_of(const box_object &x)
{
    box_object::take();
    x.send(0, "bang");
    const std::vector<std::string> got = box_object::take();
    return got.size() == 1 ? std::stoll(got[0].substr(got[0].rfind(" i") + 2)) : -1;
}

}

namespace zov_test {

// An array registered under a generated name while the object lives.
class named_array {
public:
    explicit named_array(std::vector<t_atom> values)
        : array_(atomarray_new(static_cast<long>(values.size()), values.data()))
    {
        arrayobj_register(reinterpret_cast<t_object *>(array_), &name_);
    }
    ~named_array()
    {
        arrayobj_unregister(reinterpret_cast<t_object *>(array_));
        object_free(array_);
    }
    named_array(const named_array &) = delete;
    named_array &operator=(const named_array &) = delete;

    t_symbol *name() const { return name_; }

private:
    t_atomarray *array_;
    t_symbol *name_ = nullptr;
};

}
