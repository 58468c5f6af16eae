// What the message debugger needs of the application, for its tests: a
// run loop bound to "zovapplication" whose "run" serves the main-thread
// queues, re-entrantly, until "quit", and a patcher whose "tracing"
// attribute and patch cords the debugger reads.
#pragma once

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zov_test {

// Each run serves the queues and calls the step function once per turn;
// "quit" ends the innermost run. A run gives up after a bound of turns.
struct run_loop {
    t_object ob;
    std::vector<char> *quits;
    std::function<void(int depth, int turn)> *step;
};

inline void *run_loop_run(run_loop *x)
{
    x->quits->push_back(0);
    int depth = static_cast<int>(x->quits->size());
    for (int turn = 0; turn < 1000 && !x->quits->back(); ++turn) {
        if (*x->step)
            (*x->step)(depth, turn);
        sched_dequeue();
        sysqelem_dequeue();
    }
    x->quits->pop_back();
    return nullptr;
}

inline void *run_loop_quit(run_loop *x)
{
    if (!x->quits->empty())
        x->quits->back() = 1;
    return nullptr;
}

class bound_run_loop {
public:
    std::function<void(int depth, int turn)> step;

    bound_run_loop()
    {
        static t_class *c = [] {
            t_class *k = class_new("zovtest_runloop", nullptr, nullptr, sizeof(run_loop), nullptr, 0);
            class_addmethod(k, fn_cast<method>(run_loop_run), "run", 0);
            class_addmethod(k, fn_cast<method>(run_loop_quit), "quit", 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        x_ = static_cast<run_loop *>(object_alloc(c));
        x_->quits = &quits_;
        x_->step = &step;
        gensym("zovapplication")->s_thing = &x_->ob;
    }
    ~bound_run_loop()
    {
        gensym("zovapplication")->s_thing = nullptr;
        object_free(x_);
    }
    bound_run_loop(const bound_run_loop &) = delete;
    bound_run_loop &operator=(const bound_run_loop &) = delete;

private:
    run_loop *x_;
    std::vector<char> quits_;
};

// A patch cord as the debugger sees it: "pulsate" calls are noted.
struct fake_cord {
    t_object ob;
    std::vector<long> *pulses;
    double pulsationtime;
    t_object *wiretap;
};

inline void *fake_cord_pulsate(fake_cord *x, t_ptr_int how)
{
    x->pulses->push_back(static_cast<long>(how));
    return nullptr;
}

inline t_class *fake_cord_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zovtest_cord", nullptr, nullptr, sizeof(fake_cord), nullptr, 0);
        class_addmethod(k, fn_cast<method>(fake_cord_pulsate), "pulsate", ATOM_PRIVATE, 0);
        class_addattr(k, attr_offset_new("pulsationtime", _sym_float64, 0, nullptr, nullptr,
                                         offsetof(fake_cord, pulsationtime)));
        class_addattr(k, attr_offset_new("wiretap", _sym_object, 0, nullptr, nullptr, offsetof(fake_cord, wiretap)));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// A patcher: "tracing" and one cord it names for every pair of objects
// that it was told of.
struct fake_patcher {
    t_object ob;
    char tracing;
    std::vector<std::pair<t_object *, fake_cord *>> *cords; // by receiving object
};

inline void *fake_patcher_linefromobjects(fake_patcher *x, t_object *, t_object *dst, void *, void *)
{
    for (auto &[to, cord] : *x->cords)
        if (to == dst)
            return cord;
    return nullptr;
}

class patcher_with_cords {
public:
    std::vector<long> pulses;

    patcher_with_cords()
    {
        static t_class *c = [] {
            t_class *k = class_new("zovtest_tracepatcher", nullptr, nullptr, sizeof(fake_patcher), nullptr, 0);
            class_addmethod(k, fn_cast<method>(fake_patcher_linefromobjects), "linefromobjects", ATOM_PRIVATE, 0);
            class_addattr(k, attr_offset_new("tracing", _sym_char, 0, nullptr, nullptr,
                                             offsetof(fake_patcher, tracing)));
            class_register(gensym("nobox"), k);
            return k;
        }();
        x_ = static_cast<fake_patcher *>(object_alloc(c));
        x_->cords = &cords_;
    }
    ~patcher_with_cords()
    {
        for (auto &[to, cord] : cords_)
            object_free(cord);
        object_free(x_);
    }
    patcher_with_cords(const patcher_with_cords &) = delete;
    patcher_with_cords &operator=(const patcher_with_cords &) = delete;

    t_object *object() { return &x_->ob; }
    void set_tracing(char mode) { x_->tracing = mode; }

    // Puts the object in this patcher; with a cord, messages to it travel one.
    fake_cord *hold(void *receiver, bool with_cord = true)
    {
        object_obex_storeflags(receiver, gensym("#P"), &x_->ob, 1); // not owned
        if (!with_cord)
            return nullptr;
        auto *cord = static_cast<fake_cord *>(object_alloc(fake_cord_class()));
        cord->pulses = &pulses;
        cords_.push_back({static_cast<t_object *>(receiver), cord});
        return cord;
    }

private:
    fake_patcher *x_;
    std::vector<std::pair<t_object *, fake_cord *>> cords_;
};

}
