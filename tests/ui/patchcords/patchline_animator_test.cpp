// Cord animations on the patcher's animator: a retracting cord is freed when
// its time is up, a wiggle ends with the cord kept, and a half retracted
// cord's loose end lies between its drag point and its port.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "support/message_loop_wait.h"
#include "support/recording_view.h"
#include "ui/patchcords/patchline_edit.h"
#include "ui/patcherview/cords/patchline_drawing.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/registration.h"

#include <algorithm>

namespace {

using zov_test::view_drawing_test;

t_jpatchline *rec(t_object *cord)
{
    return reinterpret_cast<t_jpatchline *>(cord);
}

// Walks the patcher's list and compares pointers without reading through cord, so it may be asked
// about a cord that has already been freed.
bool has_cord(t_object *patcher, t_object *cord)
{
    for (t_object *c = jpatcher_get_firstline(patcher); c; c = jpatchline_get_nextline(c))
        if (c == cord)
            return true;
    return false;
}

class patchline_animator_test : public view_drawing_test {};

TEST_F(patchline_animator_test, one_animator_a_patcher_kept_with_it)
{
    t_object *animator = jpatcheranimator_get(patcher.patcher());
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(object_classname(animator), gensym("jpatcheranimator"));
    EXPECT_EQ(jpatcheranimator_get(patcher.patcher()), animator);
    t_object *stored = nullptr;
    // The patcher's obex holds the animator under this key, which is how a second request can find
    // the same one.
    EXPECT_EQ(object_obex_lookup(patcher.patcher(), gensym("##patcheranimator##"), &stored), ERR_NONE);
    EXPECT_EQ(stored, animator);
}

TEST_F(patchline_animator_test, a_retracted_cord_is_freed_when_its_time_is_up)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    // Zero is tested too: even then the cord is not freed within the call, since its animation can
    // still be read afterwards and the cord goes while the message loop runs.
    for (long duration : {0L, 125L}) {
        t_object *cord = dangling(a, 0, 90, 150);
        jpatchline_insertsegment(rec(cord), 0, 40, 80);
        const long before = jpatchline_get_nummidpoints(cord);
        jpatchline_free_animated(rec(cord), duration);
        const auto *anim = jpatchline_animation(rec(cord));
        ASSERT_NE(anim, nullptr);
        EXPECT_EQ(anim->retract, 1);
        EXPECT_EQ(anim->animateend, 1);
        EXPECT_EQ(anim->animatestart, 0);
        EXPECT_EQ(anim->split, 1);
        // The animation keeps the position of the loose end, 90 and 150, because the midpoint that
        // held it is removed from the cord.
        EXPECT_EQ(anim->x, 90);
        EXPECT_EQ(anim->y, 150);
        // The loose end's own midpoint goes.
        EXPECT_EQ(jpatchline_get_nummidpoints(cord), before - 1);
        EXPECT_TRUE(zov_test::pump_until([&] { return !has_cord(patcher.patcher(), cord); })) << duration;
    }
}

TEST_F(patchline_animator_test, a_wiggle_runs_its_phase_up_and_keeps_the_cord)
{
    // The view is linked before the animation starts, otherwise it could miss the begin message.
    zov_test::recording_patcherview *listener = zov_test::link_view(patcher.patcher());
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "20 140 40 20");
    t_object *cord = dangling(a, 0, 60, 100);
    ASSERT_EQ(jpatchline_completeconnection_animated(rec(cord), b, 0, 200), 0);
    // Starting below zero lets the first phase read pass the comparison, even if it is 0.
    double last = -1;
    bool rising = true;
    ASSERT_TRUE(zov_test::pump_until([&] {
        const auto *anim = jpatchline_animation(rec(cord));
        if (anim) {
            rising = rising && anim->phase >= last;
            last = anim->phase;
        }
        // A null animation marks the end of the wiggle. The cord itself must still be there, which
        // the checks below confirm.
        return anim == nullptr;
    }));
    EXPECT_TRUE(rising);
    EXPECT_TRUE(has_cord(patcher.patcher(), cord));
    EXPECT_TRUE(rec(cord)->l_plugged);
    // The views hear the animator start and stop.
    const auto heard = [&](const char *what) {
        return zov_test::pump_until([&] {
            return std::any_of(listener->log->begin(), listener->log->end(),
                               [what](const std::string &s) { return s.find(what) != std::string::npos; });
        });
    };
    EXPECT_TRUE(heard("jpatcheranimator_begin"));
    EXPECT_TRUE(heard("jpatcheranimator_end"));
    zov_test::free_view(listener);
}

TEST_F(patchline_animator_test, freeing_an_animated_cord_stops_its_animation)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "20 140 40 20");
    t_object *cord = dangling(a, 0, 60, 100);
    // The long duration makes sure that the wiggle is still running when the cord is freed.
    ASSERT_EQ(jpatchline_completeconnection_animated(rec(cord), b, 0, 5000), 0);
    object_free(cord);
    // The tick that follows finds no task of it.
    t_object *other = dangling(a, 0, 60, 100);
    // A second animation keeps the animator ticking after the first cord is gone. Were the freed
    // cord's task still listed, these ticks would reach it.
    jpatchline_free_animated(rec(other), 30);
    EXPECT_TRUE(zov_test::pump_until([&] { return !has_cord(patcher.patcher(), other); }));
}

TEST_F(patchline_animator_test, a_patcher_freed_while_its_cords_animate_stops_its_animator)
{
    // A separate patcher on the heap can be deleted in the middle of the test, while the fixture's
    // own patcher lives on.
    auto *other = new zov_test::patcher_fixture;
    t_jbox *a = other->make_at("vdt_box", 20, 20);
    t_jbox *b = other->make_at("vdt_box", 20, 140);
    t_object *wiggling = other->cord(a, nullptr);
    // Index -1 puts the point at the end of the cord, where it serves as the loose end.
    jpatchline_insertsegment(rec(wiggling), -1, 60, 100);
    ASSERT_EQ(jpatchline_completeconnection_animated(rec(wiggling), &b->b_ob, 0, 5000), 0);
    t_object *retracting = other->cord(a, nullptr);
    jpatchline_insertsegment(rec(retracting), -1, 90, 100);
    jpatchline_free_animated(rec(retracting), 5000);
    delete other;
    // Ticks would now reach freed cords and a freed patcher.
    const double until = juce::Time::getMillisecondCounterHiRes() + 100;
    // The condition only waits until 100 milliseconds have passed, and its result is ignored. The
    // test fails by crashing if a tick still comes for the deleted patcher.
    zov_test::pump_until([&] { return juce::Time::getMillisecondCounterHiRes() > until; });
}

TEST_F(patchline_animator_test, picture_of_a_cord_half_retracted)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *cord = dangling(a, 0, 180, 140);
    t_object *v = view(false, 220, 180);
    // The duration is so long that the clock hardly moves the phase before the picture is taken;
    // the half-way value is then set by hand.
    jpatchline_free_animated(rec(cord), 100000);
    static_cast<t_jpatchline_animation *>(rec(cord)->l_animation)->phase = 0.5;
    // Writing the phase directly tells no one, so the change has to be announced for the view to
    // draw the cord anew.
    jpatchline_notifychanged(rec(cord));
    zov_test::expect_matches_golden(snapshot(v), zov_test::source_folder("tests/ui/patchcords/golden"),
                                    "cord_half_retracted");
    // The cord is freed here because its animation would take far too long to do so.
    object_free(cord);
}

}
