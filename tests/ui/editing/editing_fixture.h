// The editing tests: the development build's kernel, a patcher with boxes
// and a recording view, a settable clock for the controller, a target
// that logs the invocations it receives, and the recovery logs this
// program writes (its own folder, emptied at the start).
#pragma once

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "support/patcher_fixture.h"
#include "support/recording_view.h"
#include "ui/editing/controller_testing.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace zov_test {

// Gives the editing tests their common ground: a patcher with a recording view, helpers to make,
// move and measure boxes, a target that logs messages, and a clock that moves only when a test
// moves it. SetUp hands this clock to the controller and empties the recovery folder before it
// makes the patcher, and TearDown undoes this in reverse, view first. The time is one static value
// that is not reset between tests, so a test should count on differences and not on the starting
// 1000.
inline double &test_clock()
{
    static double now = 1000.0;
    return now;
}

// An object whose "anything" logs "selector atoms".
struct logging_target {
    t_object ob;
    std::vector<std::string> *log;
};

inline void logging_target_anything(logging_target *x, t_symbol *s, long ac, t_atom *av)
{
    // The space is added only when there are atoms, so a bare selector is logged without a
    // trailing one.
    x->log->push_back(std::string(s->s_name) + (ac ? " " + atoms_text_of(ac, av) : ""));
}

inline logging_target *new_logging_target()
{
    // The class is made once per program. Its free function deletes the log, so freeing the target
    // ends the log too, and a pointer to it must not be used after that.
    static t_class *c = [] {
        t_class *k = class_new("editing_logging_target", nullptr,
                               fn_cast<method>(+[](logging_target *x) { delete x->log; }), sizeof(logging_target),
                               nullptr, 0);
        class_addmethod(k, fn_cast<method>(logging_target_anything), "anything", ATOM_VARARGS, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    auto *x = static_cast<logging_target *>(object_alloc(c));
    x->log = new std::vector<std::string>;
    return x;
}

// The recovery folder's log files, by name.
inline std::vector<std::string> recovery_logs()
{
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code passed in, a missing folder gives an empty list instead of an exception.
    for (const auto &e : std::filesystem::directory_iterator(jpatchercontroller_logfolder(), ec))
        out.push_back(e.path().filename().string());
    // A directory is read in no fixed order, so sorting lets tests compare the names directly.
    std::sort(out.begin(), out.end());
    return out;
}

inline void clear_recovery_logs()
{
    for (const std::string &name : recovery_logs()) {
        std::error_code ec;
        // The name is joined on directly, which relies on the folder text ending in a separator. A
        // file that cannot be removed is passed over.
        std::filesystem::remove(std::string(jpatchercontroller_logfolder()) + name, ec);
    }
}

class editing_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        kernel_init(0x20);
        zov_editing::controller_set_clock([] { return test_clock(); });
        clear_recovery_logs();
        fixture = new patcher_fixture;
        // The class has to exist before box_at() can make boxes of it.
        test_box_class("edbox", 0, 1, 1);
        view = link_view(patcher());
    }
    void TearDown() override
    {
        // The view is linked to the patcher, so it goes first, while the patcher still exists.
        free_view(view);
        delete fixture;
        // Work still queued is run here, while the test clock is in place, and does not carry over
        // into the next test.
        pump_low_priority_queue();
        zov_editing::controller_set_clock(nullptr);
        // This setting outlives the fixture, so it is turned on again in case a test turned it
        // off.
        undomanager_setcrashrecovery(1);
    }

    t_object *patcher() const { return fixture->patcher(); }
    t_object *controller() const { return jpatcher_get_controller(patcher()); }
    t_object *box_at(double x, double y) const { return &fixture->make_at("edbox", x, y)->b_ob; }
    static t_rect rect_of(t_object *box)
    {
        t_rect r{};
        jbox_get_patching_rect(box, &r);
        return r;
    }
    // One move of the box as a drag step sends it: recorded, no own
    // transaction.
    void set_rect(t_object *box, double x, double y, double w = 50, double h = 20, long flags = 0)
    {
        t_atom a;
        atom_setobj(&a, box);
        const t_rect r{x, y, w, h};
        jpatchercontroller_setboxrect(controller(), flags, &a, gensym("patching_rect"), &r);
    }
    void advance(double ms) { test_clock() += ms; }

    patcher_fixture *fixture = nullptr;
    recording_patcherview *view = nullptr;
};

}

// The comparison is exact, with no tolerance, so expected values must be ones the edit produces to
// the last bit. It and PrintTo stand outside the namespace so that the test library finds them for
// t_rect.
inline bool operator==(const t_rect &a, const t_rect &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

inline void PrintTo(const t_rect &r, std::ostream *os)
{
    *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

