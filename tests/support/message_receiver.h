// Named objects that record the messages they receive, and atom text for
// assertions, shared by the tests of message evaluation.
#pragma once

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace zov_test {

// One atom as the tests spell it: i5 d2.5 s:foo o ; , $1 $s:1-x none.
inline std::string atom_text_of(const t_atom &a)
{
    char buf[64];
    switch (a.a_type) {
    case ATOM_LONG:
        return "i" + std::to_string(a.a_w.w_long);
    case ATOM_FLOAT:
        std::snprintf(buf, sizeof buf, "d%g", a.a_w.w_float);
        return buf;
    case ATOM_SYMBOL:
        return std::string("s:") + a.a_w.w_sym->s_name;
    case ATOM_OBJECT:
        return "o";
    case ATOM_SEMICOLON:
        return ";";
    case ATOM_COMMA:
        return ",";
    case ATOM_DOLLAR:
        return "$" + std::to_string(a.a_w.w_long);
    case ATOM_DOLLAR_SYMBOL:
        return std::string("$s:") + a.a_w.w_sym->s_name;
    case ATOM_NONE:
        return "none";
    default:
        return "?" + std::to_string(a.a_type);
    }
}

inline std::string atoms_text_of(long ac, const t_atom *av)
{
    std::string out;
    for (long i = 0; i < ac; ++i)
        out += (i ? " " : "") + atom_text_of(av[i]);
    return out;
}

// Every message received, in order: "name selector atoms".
inline std::vector<std::string> g_received;

// Runs on the message "hook" before it is recorded.
inline std::function<void()> g_hook;

struct receiver_ob {
    t_object ob;
    const char *name;
};

inline void record_message(receiver_ob *x, const std::string &selector, long ac, const t_atom *av)
{
    std::string text = std::string(x->name) + " " + selector;
    if (ac > 0)
        text += " " + atoms_text_of(ac, av);
    g_received.push_back(text);
}

inline void *receiver_int(receiver_ob *x, t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    record_message(x, "int", 1, &a);
    return x;
}

inline void *receiver_float(receiver_ob *x, double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    record_message(x, "float", 1, &a);
    return x;
}

inline void *receiver_anything(receiver_ob *x, t_symbol *s, long ac, t_atom *av)
{
    if (std::string(s->s_name) == "hook" && g_hook)
        g_hook();
    record_message(x, s->s_name, ac, av);
    return x;
}

template <typename F>
inline method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// "int", "float", "list" and "anything"; with_anything false leaves out
// "anything" so that unknown selectors are not understood.
inline t_class *receiver_class(bool with_anything)
{
    static t_class *classes[2] = {nullptr, nullptr};
    t_class *&c = classes[with_anything ? 1 : 0];
    if (!c) {
        c = class_new(with_anything ? "h2_message_receiver" : "h2_message_receiver_strict", nullptr, nullptr,
                      sizeof(receiver_ob), nullptr, 0);
        class_addmethod(c, as_method(receiver_int), "int", ATOM_LONG, 0);
        class_addmethod(c, as_method(receiver_float), "float", ATOM_FLOAT, 0);
        class_addmethod(c, as_method(receiver_anything), "list", ATOM_VARARGS, 0);
        if (with_anything)
            class_addmethod(c, as_method(receiver_anything), "anything", ATOM_VARARGS, 0);
        class_register(gensym("nobox"), c);
    }
    return c;
}

// A receiver bound to its name for as long as it lives.
class named_receiver {
public:
    explicit named_receiver(const char *name, bool with_anything = true)
        : m_sym(gensym(name)), m_x(static_cast<receiver_ob *>(object_alloc(receiver_class(with_anything))))
    {
        m_x->name = m_sym->s_name;
        m_sym->s_thing = m_x;
    }
    named_receiver(const named_receiver &) = delete;
    named_receiver &operator=(const named_receiver &) = delete;
    ~named_receiver()
    {
        m_sym->s_thing = nullptr;
        object_free(m_x);
    }
    void *ptr() const { return m_x; }

private:
    t_symbol *m_sym;
    receiver_ob *m_x;
};

class evaluation_fixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_init(); }
    void SetUp() override
    {
        g_received.clear();
        g_hook = nullptr;
    }
    void TearDown() override { g_hook = nullptr; }
};

}
