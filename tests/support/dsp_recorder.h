// A stand-in for the audio engine's object bound to "dsp": it records the
// device notices it receives ("notifyabouttostart", "sr 48000", "iovs 256",
// "notifystopped"), from whichever thread sends them.
#pragma once

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <mutex>
#include <string>
#include <vector>

namespace zov_test {

// Recorders must not overlap unless they end in reverse order, and even then the outer one hears
// nothing more, since the end of the inner one clears current().
class dsp_recorder {
public:
    // Binds a new recorder to "dsp" (an earlier binding is put back at the end).
    dsp_recorder()
    {
        t_class *c = recorder_class();
        object_ = static_cast<t_object *>(object_alloc(c));
        previous_ = gensym("dsp")->s_thing;
        gensym("dsp")->s_thing = object_;
        current() = this;
    }
    ~dsp_recorder()
    {
        // The symbol is restored first, so later lookups no longer find the object about to be
        // freed.
        gensym("dsp")->s_thing = previous_;
        current() = nullptr;
        object_free(object_);
    }
    dsp_recorder(const dsp_recorder &) = delete;
    dsp_recorder &operator=(const dsp_recorder &) = delete;

    // Returns a copy made under the lock, so a test can walk it while other threads add notices.
    std::vector<std::string> notices() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return notices_;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        notices_.clear();
    }

private:
    // Links the static methods, which receive only a bare t_object, to the recorder. The mutex
    // guards the list and not this pointer, so senders must be done before the recorder ends.
    static dsp_recorder *&current()
    {
        static dsp_recorder *recorder = nullptr;
        return recorder;
    }
    static void note(const std::string &text)
    {
        if (dsp_recorder *r = current()) {
            std::lock_guard<std::mutex> lock(r->mutex_);
            r->notices_.push_back(text);
        }
    }
    static void about_to_start(t_object *) { note("notifyabouttostart"); }
    static void stopped(t_object *) { note("notifystopped"); }
    static void sr(t_object *, long v) { note("sr " + std::to_string(v)); }
    static void iovs(t_object *, long v) { note("iovs " + std::to_string(v)); }

    static t_class *recorder_class()
    {
        // Built on first use and kept for later recorders, so the class is registered once.
        static t_class *c = [] {
            t_class *k = class_new("zovtest_dsp", nullptr, nullptr, sizeof(t_object), nullptr, 0);
            class_addmethod(k, fn_cast<method>(about_to_start), "notifyabouttostart", ATOM_PRIVATE, 0);
            class_addmethod(k, fn_cast<method>(stopped), "notifystopped", ATOM_PRIVATE, 0);
            class_addmethod(k, fn_cast<method>(sr), "sr", ATOM_PRIVATE, 0);
            class_addmethod(k, fn_cast<method>(iovs), "iovs", ATOM_PRIVATE, 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        return c;
    }

    t_object *object_;
    void *previous_;
    mutable std::mutex mutex_;
    std::vector<std::string> notices_;
};

}
