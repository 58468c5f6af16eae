// A built-in object made by class name in "box", with every outlet
// connected to a recording receiver named "o0", "o1"... (or another prefix)
// from the left, for
// the tests of the control objects (what arrives lands in g_received).
#pragma once

#include "support/atom_builders.h"
#include "support/message_receiver.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/outlet.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace zov_test {

inline void *control_box_bang(receiver_ob *x)
{
    record_message(x, "bang", 0, nullptr);
    return x;
}

// The message receiver with a "bang" method, so that outlets declared
// "bang" reach it.
inline t_class *control_box_receiver_class()
{
    static t_class *c = [] {
        t_class *made = class_new("control_box_receiver", nullptr, nullptr, sizeof(receiver_ob), nullptr, 0);
        class_addmethod(made, as_method(receiver_int), "int", ATOM_LONG, 0);
        class_addmethod(made, as_method(receiver_float), "float", ATOM_FLOAT, 0);
        class_addmethod(made, as_method(control_box_bang), "bang", 0);
        class_addmethod(made, as_method(receiver_anything), "list", ATOM_VARARGS, 0);
        class_addmethod(made, as_method(receiver_anything), "anything", ATOM_VARARGS, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

class control_box {
public:
    control_box(const char *classname, std::vector<t_atom> args = {}, const char *prefix = "o")
    {
        m_x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym(classname),
                                                       static_cast<long>(args.size()), args.data()));
        if (!m_x)
            return;
        const long n = outlet_count(m_x);
        for (long i = 0; i < n; ++i) {
            auto *r = static_cast<receiver_ob *>(object_alloc(control_box_receiver_class()));
            m_names.push_back(prefix + std::to_string(i));
            m_receivers.push_back(r);
            outlet_add(outlet_nth(m_x, i), r);
        }
        for (size_t i = 0; i < m_receivers.size(); ++i)
            m_receivers[i]->name = m_names[i].c_str();
    }
    ~control_box()
    {
        if (m_x)
            object_free(m_x);
        for (receiver_ob *r : m_receivers)
            object_free(r);
    }
    control_box(const control_box &) = delete;
    control_box &operator=(const control_box &) = delete;

    t_object *get() const { return m_x; }
    explicit operator bool() const { return m_x != nullptr; }

    // The message at inlet n (0 is the object itself).
    void send(long inlet, const char *selector, std::vector<t_atom> args = {}) const
    {
        void *to = inlet == 0 ? static_cast<void *>(m_x) : inlet_nth(m_x, inlet);
        typedmess(to, gensym(selector), static_cast<short>(args.size()), args.data());
    }
    void send(const char *selector, std::vector<t_atom> args = {}) const { send(0, selector, std::move(args)); }

    // What the receivers got since the last call, then cleared.
    static std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(g_received);
        return out;
    }

private:
    t_object *m_x = nullptr;
    std::vector<receiver_ob *> m_receivers;
    std::vector<std::string> m_names;
};

using lines = std::vector<std::string>;

}
