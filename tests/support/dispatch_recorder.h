// Methods that record what they receive, classes to hold them and small
// atom and console helpers, shared by the dispatch tests.
#pragma once

#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zov_test {

// What the test methods saw, as text: "i5 d2.5 s:foo" and so on.
inline std::string g_got;
// The object passed to the latest recorded call, or null after a constructor form or a reset.
inline void *g_self = nullptr;
inline int g_calls = 0;

// A recognisable result to compare by address, showing that a method's return value came back
// through the dispatcher. It points at nothing and must not be dereferenced.
inline void *const kResult = reinterpret_cast<void *>(static_cast<uintptr_t>(0x5a5a));

inline std::string describe(t_atom_long v)
{
    return "i" + std::to_string(v);
}

inline std::string describe(double v)
{
    // Default stream formatting keeps six significant digits and drops trailing zeros: 3.0 gives
    // "d3", and a float 0.1 widened to double still gives "d0.1".
    std::ostringstream os;
    os << 'd' << v;
    return os.str();
}

inline std::string describe_atoms(long ac, const t_atom *av)
{
    std::string out;
    for (long i = 0; i < ac; ++i) {
        if (!out.empty())
            out += ' ';
        switch (av[i].a_type) {
        case ATOM_LONG:
            out += describe(av[i].a_w.w_long);
            break;
        case ATOM_FLOAT:
            out += describe(av[i].a_w.w_float);
            break;
        case ATOM_SYMBOL:
            out += std::string("s:") + av[i].a_w.w_sym->s_name;
            break;
        case ATOM_OBJECT:
            // Only the type is noted, since an address would change from run to run and could not
            // be written into an expected string.
            out += "o";
            break;
        default:
            out += "?" + std::to_string(av[i].a_type);
        }
    }
    return out;
}

// The recording methods all end here. Each call overwrites the previous object and text, so only
// g_calls shows that more than one arrived.
inline void record(void *x, std::string text)
{
    g_self = x;
    g_got = std::move(text);
    ++g_calls;
}

inline void reset()
{
    g_got.clear();
    g_self = nullptr;
    g_calls = 0;
}

// The overload of describe for each argument's type picks the letter, and the comma fold works
// from left to right: a long 5 and a double 2.5 give "i5 d2.5". No arguments give an empty string.
template <typename... A>
std::string join(A... a)
{
    std::string out;
    ((out += (out.empty() ? "" : " ") + describe(a)), ...);
    return out;
}

// A method with exactly these parameter types after the object.
template <typename... A>
void *typed_method(void *x, A... a)
{
    record(x, join(a...));
    return kResult;
}

// A constructor form: no object argument.
template <typename... A>
void *typed_ctor(A... a)
{
    record(nullptr, join(a...));
    return kResult;
}

inline void *no_arg_method(void *x)
{
    record(x, "none");
    return kResult;
}

inline void *varargs_method(void *x, t_symbol *s, long ac, t_atom *av)
{
    // Selector foo with atoms 1 and 2.5 records "foo:i1 d2.5"; without atoms the colon remains, as
    // "foo:".
    record(x, std::string(s->s_name) + ":" + describe_atoms(ac, av));
    return kResult;
}

inline t_zov_err varargs_result_method(void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    record(x, std::string(s->s_name) + ":" + describe_atoms(ac, av));
    // A caller may pass no result atom. The 77 stored here and the 9 returned differ, so a test
    // can tell the value from the error code.
    if (rv)
        atom_setlong(rv, 77);
    return 9;
}

inline void *private_method(void *x, void *a)
{
    // The argument is recorded as a decimal number and never dereferenced, so tests can pass small
    // integers cast to pointers; null gives "0".
    record(x, "private " + std::to_string(reinterpret_cast<uintptr_t>(a)));
    return kResult;
}

inline void *sym_method(void *x, t_symbol *s)
{
    record(x, std::string("s:") + s->s_name);
    return kResult;
}

inline void *eight_method(void *x, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6, void *p7, void *p8)
{
    // Every value is followed by a comma, the last included: 1 to 8 give "1,2,3,4,5,6,7,8,".
    std::string out;
    for (void *p : {p1, p2, p3, p4, p5, p6, p7, p8})
        out += std::to_string(reinterpret_cast<uintptr_t>(p)) + ",";
    record(x, out);
    return kResult;
}

inline int g_class_serial = 0;

// A fresh class with a unique name, the object header as its whole body.
inline t_class *make_class(const std::string &stem)
{
    // The serial keeps names distinct even when two tests use the same stem. The class comes back
    // unregistered, so methods can be added before it goes to registered().
    const std::string name = "dispatch_test_" + stem + "_" + std::to_string(++g_class_serial);
    return class_new(name.c_str(), nullptr, nullptr, sizeof(t_object), nullptr, 0);
}

inline t_class *registered(t_class *c)
{
    // A failed registration marks the test as failed but does not stop it; the class is returned
    // either way.
    EXPECT_EQ(class_register(gensym("nobox"), c), ERR_NONE);
    return c;
}

// A console row without its flags and name, so comparing two of these ignores both.
struct posted {
    long kind;
    void *object;
    std::string text;
    bool operator==(const posted &) const = default;
};

inline void PrintTo(const posted &p, std::ostream *os)
{
    *os << "{" << p.kind << ", " << p.object << ", \"" << p.text << "\"}";
}

inline std::vector<posted> posts(const console_capture &cap)
{
    std::vector<posted> out;
    for (const auto &r : cap.rows())
        out.push_back({r.kind, r.object, r.text});
    return out;
}

inline t_atom along(t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

inline t_atom afloat(double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}

inline t_atom asym(const char *s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

inline t_atom aobj(void *o)
{
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

// A live block that is not a valid object: its magic is broken.
struct broken_object {
    t_object ob{};
    // Runs after the header has been zeroed, so the magic is the one field set to something else.
    broken_object() { ob.o_magic = 0x1234; }
    void *ptr() { return &ob; }
};

inline std::string hex32(void *p)
{
    char buf[32];
    // Keeps the low 32 bits, without leading zeros: 0x7f0012345678 gives "12345678".
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)));
    return buf;
}

// A direct call with fewer than eight arguments: object_method itself reads
// all eight, passed or not.
inline void *direct(void *x, t_symbol *s, void *p1 = nullptr, void *p2 = nullptr)
{
    // The six trailing arguments are passed as explicit nulls, so every slot the callee reads has
    // a defined value.
    return object_method_imp(x, s, p1, p2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

class dispatch_fixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    // The recorder's globals outlive each test, so they are cleared before every one; the kernel
    // is set up once per suite.
    void SetUp() override { reset(); }
};

}
