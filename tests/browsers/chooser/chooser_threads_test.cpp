// The chooser's item list under senders on other threads while the main
// thread paints its cells and sorts: no race, and the grid's rows agree with
// the list once the queue has run.
#include "browsers/chooser/chooser.h"
#include "chooser_fixture.h"
#include "support/atom_builders.h"
#include "support/kernel_fixture.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/jdataview.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace zov_test;

// Eight threads append, insert, delete and clear items in one chooser for two seconds, while the
// main thread reads cell texts, sorts and runs the low priority queue. The final length depends on
// timing, so the test compares the grid's row count with the size of the list and not with a fixed
// number.
TEST(chooser_threads, senders_on_eight_threads_against_painting_and_sorting)
{
    start_chooser_tests();
    patcher_fixture patcher;
    t_object *box = make_chooser(patcher, {});
    ASSERT_NE(box, nullptr);
    t_jdataview *dv = zov_chooser::chooser_grid(box);

    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 8; ++t) {
        senders.emplace_back([&, t] {
            for (long n = 0; !stop.load(); ++n) {
                std::vector<t_atom> args;
                const char *msg = "append";
                // Adding the thread number shifts the pattern, so the threads send different
                // messages at the same step.
                switch ((n + t) % 8) {
                case 3:
                    msg = "insert";
                    args = {L(n % 5), S("inserted")};
                    break;
                case 5:
                    msg = "delete";
                    args = {L(n % 7), L(0)};
                    break;
                case 7:
                    // This needs n to be 7 modulo 8 as well, which together with the case makes
                    // thread 0 the only one that clears, at 7, 71 and so on.
                    if (n % 64 == 7)
                        msg = "clear";
                    else
                        args = {S("item"), L(n)};
                    break;
                default:
                    args = {S("item"), L(n)};
                }
                object_method_typed(box, gensym(msg), static_cast<long>(args.size()), args.data(), nullptr);
            }
        });
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char text[64];
    while (std::chrono::steady_clock::now() < end) {
        // The range is fixed while the list changes, so some of these reads may fall past its end.
        for (long r = 1; r <= 32; ++r)
            jdataview_getcelltext(dv, gensym("list"), reinterpret_cast<t_rowref>(r), text, sizeof text);
        t_atom up = L(1);
        object_method_typed(box, gensym("sort"), 1, &up, nullptr);
        pump_low_priority_queue();
    }
    stop = true;
    for (auto &s : senders)
        s.join();
    // Run only after all senders have joined, so nothing can be queued between this call and the
    // comparison.
    pump_low_priority_queue();
    EXPECT_EQ(jdataview_getnumrows(dv), static_cast<long>(zov_chooser::chooser_texts(box).size()));
    object_free(box);
}

}
