#include "core/sched/timing/scheduler.h"

#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/sched_testing.h"
#include "support/console_capture.h"
#include "support/sched_driver.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using zov_test::console_capture;
using zov_test::sched_driver;
using zov_test::sched_test_object_new;

std::vector<std::pair<std::string, double>> s_fired;

struct probe {
    std::string label;
};

void record(probe *p)
{
    double now = -1;
    clock_getftime(&now);
    s_fired.emplace_back(p->label, now);
}

method record_fn()
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(record));
}

// Labels and due times of a scheduler's own list, head first.
std::vector<std::pair<std::string, double>> list_of(t_object *sched)
{
    std::vector<std::pair<std::string, double>> out;
    systhread_mutex_lock(scheduler_listmutex(sched));
    for (t_clock *c = *scheduler_ownlist(sched); c; c = c->c_next)
        out.emplace_back(static_cast<probe *>(c->c_owner)->label, c->c_time);
    systhread_mutex_unlock(scheduler_listmutex(sched));
    return out;
}

class Scheduler : public ::testing::Test {
protected:
    void SetUp() override { s_fired.clear(); }

    sched_driver driver;
};

TEST_F(Scheduler, fromobject_follows_the_object_then_its_patcher)
{
    t_object *own = scheduler_new();
    t_object *patchers = scheduler_new();
    t_object *patcher = sched_test_object_new();
    t_object *bare_patcher = sched_test_object_new();
    object_obex_store(patcher, gensym("#S"), patchers);
    probe not_an_object{"x"};

    t_object *with_own = sched_test_object_new();
    object_obex_store(with_own, gensym("#S"), own);
    t_object *in_patcher = sched_test_object_new();
    object_obex_store(in_patcher, gensym("#P"), patcher);
    t_object *in_bare_patcher = sched_test_object_new();
    object_obex_store(in_bare_patcher, gensym("#P"), bare_patcher);
    t_object *plain = sched_test_object_new();

    struct row {
        const char *name;
        t_object *x;
        t_object *expected;
    };
    const row rows[] = {
        {"null", nullptr, g_global_scheduler},
        {"not an object", reinterpret_cast<t_object *>(&not_an_object), g_global_scheduler},
        {"own scheduler", with_own, own},
        {"patcher's scheduler", in_patcher, patchers},
        {"patcher without one", in_bare_patcher, g_global_scheduler},
        {"plain object", plain, g_global_scheduler},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(scheduler_fromobject(r.x), r.expected);
    }
    // The patcher's scheduler is now the object's own.
    t_object *stored = nullptr;
    EXPECT_EQ(object_obex_lookup(in_patcher, gensym("#S"), &stored), 0);
    EXPECT_EQ(stored, patchers);

    for (t_object *x : {with_own, in_patcher, in_bare_patcher, plain, patcher, bare_patcher, own, patchers})
        object_free(x);
}

TEST_F(Scheduler, set_and_get_the_threads_current_scheduler)
{
    t_object *s = scheduler_new();
    std::thread([s] {
        EXPECT_EQ(scheduler_get(), g_global_scheduler);
        EXPECT_EQ(scheduler_set(s), g_global_scheduler);
        EXPECT_EQ(scheduler_get(), s);
        EXPECT_EQ(scheduler_set(nullptr), s);
        EXPECT_EQ(scheduler_get(), g_global_scheduler);
    }).join();
    // Freeing the current scheduler clears it.
    EXPECT_EQ(scheduler_set(s), g_global_scheduler);
    object_free(s);
    EXPECT_EQ(scheduler_get(), g_global_scheduler);
}

TEST_F(Scheduler, counts_schedulers_and_chained_ones)
{
    long count = s_scheduler_count.load();
    long chained = s_schedulers_chained_to_global.load();
    EXPECT_TRUE(scheduler_allchained());
    t_object *a = scheduler_new();
    t_object *b = scheduler_new();
    EXPECT_EQ(s_scheduler_count.load(), count + 2);
    EXPECT_FALSE(scheduler_allchained());
    scheduler_chaintoglobal(a, 1);
    scheduler_chaintoglobal(a, 1);
    scheduler_chaintoglobal(b, 1);
    EXPECT_EQ(s_schedulers_chained_to_global.load(), chained + 2);
    EXPECT_TRUE(scheduler_allchained());
    scheduler_chaintoglobal(b, 0);
    EXPECT_EQ(s_schedulers_chained_to_global.load(), chained + 1);
    object_free(a);
    object_free(b);
    EXPECT_EQ(s_scheduler_count.load(), count);
    EXPECT_EQ(s_schedulers_chained_to_global.load(), chained);
    // The global scheduler is chained without being counted, and stays so.
    scheduler_chaintoglobal(g_global_scheduler, 0);
    EXPECT_EQ(scheduler_effective(g_global_scheduler), g_global_scheduler);
    EXPECT_EQ(s_schedulers_chained_to_global.load(), chained);
}

TEST_F(Scheduler, chaining_moves_pending_clocks_between_lists_by_nominal_time)
{
    t_object *s = scheduler_new();
    probe a{"a"}, b{"b"}, c{"c"}, g{"g"};
    t_clock *ca = clock_new_withscheduler(&a, record_fn(), s);
    t_clock *cb = clock_new_withscheduler(&b, record_fn(), s);
    t_clock *cc = clock_new_withscheduler(&c, record_fn(), s);
    t_clock *cg = clock_new_withscheduler(&g, record_fn(), g_global_scheduler);
    const double t0 = driver.t0();
    clock_fset2(cb, t0 + 20, 5);
    clock_fset(ca, t0 + 10);
    clock_fset(cc, t0 + 30);
    clock_fset(cg, t0 + 15);
    EXPECT_EQ(list_of(s), (std::vector<std::pair<std::string, double>>{{"a", t0 + 10}, {"b", t0 + 25}, {"c", t0 + 30}}));

    scheduler_chaintoglobal(s, 1);
    EXPECT_TRUE(list_of(s).empty());
    EXPECT_EQ(list_of(g_global_scheduler), (std::vector<std::pair<std::string, double>>{
                                              {"a", t0 + 10}, {"g", t0 + 15}, {"b", t0 + 20}, {"c", t0 + 30}}));
    EXPECT_EQ(scheduler_get_timer_critical(s), scheduler_get_timer_critical(nullptr));

    scheduler_chaintoglobal(s, 0);
    EXPECT_EQ(list_of(s), (std::vector<std::pair<std::string, double>>{{"a", t0 + 10}, {"b", t0 + 20}, {"c", t0 + 30}}));
    EXPECT_EQ(list_of(g_global_scheduler), (std::vector<std::pair<std::string, double>>{{"g", t0 + 15}}));
    EXPECT_EQ(scheduler_get_timer_critical(s), scheduler_pollmutex(s));
    EXPECT_NE(scheduler_get_timer_critical(s), scheduler_get_timer_critical(nullptr));

    // Only chained clocks fire with the global poll.
    scheduler_chaintoglobal(s, 1);
    clock_unset(cc);
    ASSERT_TRUE(driver.advance(40));
    EXPECT_EQ(s_fired, (std::vector<std::pair<std::string, double>>{{"a", t0 + 10}, {"g", t0 + 15}, {"b", t0 + 20}}));
    for (t_clock *x : {ca, cb, cc, cg})
        object_free(x);
    object_free(s);
}

TEST_F(Scheduler, chaintoglobal_attribute_reads_its_value_in_every_form)
{
    t_object *s = scheduler_new();
    console_capture console;
    struct row {
        const char *name;
        t_atom value;
        long chained;
    };
    auto with = [](auto set) {
        t_atom a;
        set(&a);
        return a;
    };
    const row rows[] = {
        {"long 1", with([](t_atom *a) { atom_setlong(a, 1); }), 1},
        {"long 0", with([](t_atom *a) { atom_setlong(a, 0); }), 0},
        {"long 7", with([](t_atom *a) { atom_setlong(a, 7); }), 1},
        {"float 0.9 truncates", with([](t_atom *a) { atom_setfloat(a, 0.9); }), 0},
        {"float 1.5", with([](t_atom *a) { atom_setfloat(a, 1.5); }), 1},
        {"symbol 1", with([](t_atom *a) { atom_setsym(a, gensym("1")); }), 1},
        {"symbol 0", with([](t_atom *a) { atom_setsym(a, gensym("0")); }), 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_atom value = r.value;
        EXPECT_EQ(scheduler_chaintoglobal_set(s, nullptr, 1, &value), ERR_NONE);
        long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(scheduler_chaintoglobal_get(s, nullptr, &ac, &av), ERR_NONE);
        ASSERT_EQ(ac, 1);
        EXPECT_EQ(atom_getlong(av), r.chained);
        sysmem_freeptr(av);
    }
    EXPECT_TRUE(console.rows().empty());

    scheduler_chaintoglobal(s, 1);
    t_atom bad;
    atom_setsym(&bad, gensym("abc"));
    EXPECT_EQ(scheduler_chaintoglobal_set(s, nullptr, 1, &bad), ERR_NONE);
    EXPECT_EQ(console.rows(), (std::vector<zov_test::console_row>{{2, 7, nullptr, "", "abc: bad number"}}));
    EXPECT_EQ(scheduler_effective(s), s);

    scheduler_chaintoglobal(s, 1);
    EXPECT_NE(scheduler_chaintoglobal_set(s, nullptr, 0, nullptr), ERR_NONE);
    EXPECT_EQ(scheduler_effective(s), g_global_scheduler);
    object_free(s);
}

TEST_F(Scheduler, purgeclocks_takes_the_owners_clocks_of_that_scheduler)
{
    t_object *s = scheduler_new();
    t_object *owner = sched_test_object_new();
    t_object *other = sched_test_object_new();
    probe p1{"own/global"}, p2{"own/s"}, p3{"other/global"};
    t_clock *c1 = clock_new_withscheduler(&p1, record_fn(), g_global_scheduler);
    t_clock *c2 = clock_new_withscheduler(&p2, record_fn(), s);
    t_clock *c3 = clock_new_withscheduler(&p3, record_fn(), g_global_scheduler);
    clock_setowner(c1, owner);
    clock_setowner(c2, owner);
    clock_setowner(c3, other);
    scheduler_chaintoglobal(s, 1);
    for (t_clock *c : {c1, c2, c3})
        clock_delay(c, 10);

    scheduler_purgeclocks(s, owner);
    EXPECT_EQ(list_of(g_global_scheduler).size(), 2u);
    EXPECT_FALSE(clock_isset_nolock(c2));
    scheduler_purgeclocks(g_global_scheduler, owner);
    EXPECT_EQ(list_of(g_global_scheduler),
              (std::vector<std::pair<std::string, double>>{{"other/global", driver.t0() + 10}}));
    for (t_clock *c : {c1, c2, c3})
        object_free(c);
    for (t_object *x : {owner, other, s})
        object_free(x);
}

TEST_F(Scheduler, shift_moves_its_time_and_its_clocks_only)
{
    t_object *s = scheduler_new();
    probe a{"a"}, b{"b"}, g{"g"};
    t_clock *ca = clock_new_withscheduler(&a, record_fn(), s);
    t_clock *cb = clock_new_withscheduler(&b, record_fn(), s);
    t_clock *cg = clock_new_withscheduler(&g, record_fn(), g_global_scheduler);
    scheduler_setlogicaltime(s, 100);
    clock_fset2(ca, 110, 1);
    clock_fset(cb, 120);
    scheduler_shift(s, 50);
    EXPECT_EQ(scheduler_getlogicaltime(s), 150);
    EXPECT_EQ(list_of(s), (std::vector<std::pair<std::string, double>>{{"a", 161}, {"b", 170}}));
    EXPECT_EQ(ca->c_nominal, 160);

    scheduler_chaintoglobal(s, 1);
    clock_fset(cg, driver.t0() + 5);
    double global_time = scheduler_getlogicaltime(nullptr);
    scheduler_shift(s, -20);
    EXPECT_EQ(list_of(g_global_scheduler),
              (std::vector<std::pair<std::string, double>>{{"a", 140}, {"b", 150}, {"g", driver.t0() + 5}}));
    EXPECT_EQ(scheduler_getlogicaltime(nullptr), global_time);
    for (t_clock *c : {ca, cb, cg})
        object_free(c);
    object_free(s);
}

TEST_F(Scheduler, freeing_unsets_its_clocks)
{
    t_object *s = scheduler_new();
    scheduler_chaintoglobal(s, 1);
    probe a{"a"}, g{"g"};
    t_clock *ca = clock_new_withscheduler(&a, record_fn(), s);
    t_clock *cg = clock_new_withscheduler(&g, record_fn(), g_global_scheduler);
    clock_delay(ca, 10);
    clock_delay(cg, 10);
    object_free(s);
    EXPECT_FALSE(clock_isset_nolock(ca));
    EXPECT_EQ(list_of(g_global_scheduler), (std::vector<std::pair<std::string, double>>{{"g", driver.t0() + 10}}));
    object_free(ca);
    object_free(cg);
}

TEST_F(Scheduler, readings_outside_a_poll_advance_in_steps_over_2_ms)
{
    struct row {
        double at; // timer clock, from t0
        double reading;
    };
    const row rows[] = {{0, 0}, {1, 0}, {2, 0}, {2.5, 2.5}, {3.5, 2.5}, {5.5, 5.5}, {5, 5.5}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.at);
        driver.settime(r.at);
        double now = -1;
        clock_getftime(&now);
        EXPECT_EQ(now, driver.t0() + r.reading);
        EXPECT_EQ(gettime(), static_cast<long>(driver.t0() + r.reading));
        EXPECT_EQ(getschedtime(), gettime());
        EXPECT_EQ(gettime_forobject(nullptr), driver.t0() + r.reading);
    }
    EXPECT_EQ(getexttime(), 0);
}

TEST_F(Scheduler, readings_are_logical_inside_a_poll_and_for_plug_in_schedulers)
{
    probe p{"p"};
    t_clock *c = clock_new_withscheduler(&p, record_fn(), g_global_scheduler);
    clock_fset(c, driver.t0() + 10);
    driver.poll(40); // 30 ms late: fires at the poll time
    EXPECT_EQ(s_fired, (std::vector<std::pair<std::string, double>>{{"p", driver.t0() + 40}}));

    t_object *s = scheduler_new();
    scheduler_is_run_by_pluginterface(s);
    scheduler_setlogicaltime(s, 1234.5);
    driver.settime(100);
    double now = -1;
    scheduler_gettime_nocache(s, &now);
    EXPECT_EQ(now, 1234.5);
    // One that never ran takes the global time first.
    t_object *fresh = scheduler_new();
    scheduler_is_run_by_pluginterface(fresh);
    scheduler_gettime_nocache(fresh, &now);
    EXPECT_EQ(now, driver.t0() + 40);
    object_free(c);
    object_free(s);
    object_free(fresh);
}

TEST_F(Scheduler, inside_audio_processing_the_time_is_the_audio_time)
{
    t_object *s = scheduler_new();
    scheduler_setaudiotime(s, 77);
    scheduler_setaudiotime(nullptr, 88);
    systhread_inaudioperform_begin();
    double now = -1;
    scheduler_gettime(s, &now);
    EXPECT_EQ(now, 77);
    scheduler_chaintoglobal(s, 1);
    scheduler_gettime(s, &now);
    EXPECT_EQ(now, 88);
    clock_getftime(&now);
    EXPECT_EQ(now, 88);
    clock_getftime_nocache(&now);
    EXPECT_EQ(now, driver.t0());
    systhread_inaudioperform_end();
    scheduler_setaudiotime(nullptr, 0);
    object_free(s);
}

TEST_F(Scheduler, owner_is_kept_and_the_class_is_registered)
{
    t_object *s = scheduler_new();
    t_object *patcher = sched_test_object_new();
    EXPECT_EQ(scheduler_getowner(s), nullptr);
    scheduler_setowner(s, patcher);
    EXPECT_EQ(scheduler_getowner(s), patcher);
    EXPECT_EQ(scheduler_getowner(patcher), nullptr);
    EXPECT_STREQ(object_classname(s)->s_name, "scheduler");
    EXPECT_NE(class_findbyname(gensym("nobox"), gensym("scheduler")), nullptr);
    object_free(s);
    object_free(patcher);
}

} // namespace
