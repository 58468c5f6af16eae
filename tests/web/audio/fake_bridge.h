// An audio bridge of the test's own: it answers the sizes it is given and
// records the calls the web view makes, so the box's audio rules can be
// checked without the engine.
#pragma once

#include "web/audio/cweb_audiobridge.h"

#include "support/kernel_fixture.h"

#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <functional>
#include <string>
#include <vector>

namespace zov_test {

// What the fake answers and what it has recorded. Tests change the fields directly, and the next
// fake_bridge resets them all.
struct fake_bridge_state {
    t_atom_long ioblksize = 2048; // 0: no answer
    t_atom_long blksize = 64;
    double sr = 48000;
    std::vector<std::string> calls;
    std::function<void()> on_freebox;
};

// The bridge functions receive no pointer to the test, so they reach its settings through this one
// shared object.
inline fake_bridge_state g_bridge;

template <typename F>
inline method fake_bridge_method(F f)
{
    // The step through void (*)() keeps compilers from warning about a cast between unlike
    // function types. The function must still be called with its real signature.
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// For 0 it leaves *v untouched, so the caller keeps whatever it put there before asking. That is
// how a test plays a bridge that gives no answer.
inline void fake_bridge_ioblksize(t_object *, t_atom_long *v)
{
    if (g_bridge.ioblksize)
        *v = g_bridge.ioblksize;
}
inline void fake_bridge_blksize(t_object *, t_atom_long *v)
{
    if (g_bridge.blksize)
        *v = g_bridge.blksize;
}
inline void fake_bridge_sr(t_object *, double *v)
{
    *v = g_bridge.sr;
}
inline void fake_bridge_add(t_object *, t_object *, t_object *, void *)
{
    g_bridge.calls.push_back("add");
}
inline void fake_bridge_freebox(t_object *, t_object *)
{
    g_bridge.calls.push_back("freebox");
    // The hook runs inside the "freebox" call, so it sees the state at that moment, before the
    // caller goes on to release anything.
    if (g_bridge.on_freebox)
        g_bridge.on_freebox();
}

// Installs a fresh fake as the bridge while it lives.
class fake_bridge {
public:
    // The kernel must be up before the class is made. The class is made once and reused, while the
    // state is reset before the new object is installed, so no sizes, calls or hook carry over
    // from an earlier test.
    fake_bridge()
    {
        kernel_init();
        static t_class *c = [] {
            t_class *k = class_new("h_fake_browseraudio", nullptr, nullptr, sizeof(t_object), nullptr, 0);
            class_addmethod(k, fake_bridge_method(fake_bridge_ioblksize), "getioblksize", ATOM_PRIVATE, 0);
            class_addmethod(k, fake_bridge_method(fake_bridge_blksize), "getblksize", ATOM_PRIVATE, 0);
            class_addmethod(k, fake_bridge_method(fake_bridge_sr), "getsr", ATOM_PRIVATE, 0);
            class_addmethod(k, fake_bridge_method(fake_bridge_add), "add", ATOM_PRIVATE, 0);
            class_addmethod(k, fake_bridge_method(fake_bridge_freebox), "freebox", ATOM_PRIVATE, 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        g_bridge = fake_bridge_state{};
        m_ob = static_cast<t_object *>(object_alloc(c));
        cweb_audiobridge_set(m_ob);
    }
    ~fake_bridge()
    {
        // Uninstalled before it is freed, so the bridge never points at a freed object.
        cweb_audiobridge_set(nullptr);
        object_free(m_ob);
    }
    // A copy would free the same object a second time in its destructor.
    fake_bridge(const fake_bridge &) = delete;
    fake_bridge &operator=(const fake_bridge &) = delete;

private:
    t_object *m_ob;
};

}
