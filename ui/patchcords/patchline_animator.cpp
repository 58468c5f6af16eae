// The per-patcher animator that runs cord wiggles and retractions at 50 Hz
// while it has tasks, and the cord's side of them.
#include "ui/patchcords/patchline_edit.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher_views.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jpatchline.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using animate_fn = void (*)(t_object *, void *, long, double);

// One running animation. The start and duration must share the unit of steadyclock_gettime,
// because the tick subtracts and divides them. The object and data are plain pointers that the
// task does not own, so the task has to leave the list before either is freed.
struct animation_task {
    double start;
    animate_fn method;
    t_object *object;
    void *data;
    double duration;
};

struct t_jpatcheranimator;

class JPatcherAnimatorTimer final : public juce::Timer {
public:
    explicit JPatcherAnimatorTimer(t_jpatcheranimator *owner) noexcept : owner(owner) {}
    void timerCallback() override;

private:
    // Not owned. The animator deletes this timer in animator_free, so the pointer holds for as
    // long as ticks can come.
    t_jpatcheranimator *owner;
};

// Memory comes from object_alloc, which runs no C++ constructors, so the timer and the list are
// held by pointer and made in jpatcheranimator_get. The t_object must stay first, as the code
// casts between the two.
struct t_jpatcheranimator {
    t_object ob;
    t_object *patcher;
    JPatcherAnimatorTimer *timer;
    // Shared with a tick that runs them: a task removed meanwhile is dropped.
    std::vector<std::shared_ptr<animation_task>> *tasks;
    double now;
};

t_class *s_animator_class = nullptr;

// The name under which a patcher stores its animator. Creation and cancelling both look it up
// here, so they cannot drift apart.
t_symbol *animator_key()
{
    static t_symbol *const key = gensym("##patcheranimator##");
    return key;
}

void animator_free(t_jpatcheranimator *x)
{
    // The timer goes before the list because its callback reads the list. Dropping the list frees
    // the tasks but not the data they point to.
    delete x->timer;
    delete x->tasks;
}

void tell_patcher(t_jpatcheranimator *x, const char *what)
{
    jpatcher_patchernotify(x->patcher, gensym(what));
}

// Runs each task once against a single clock reading, then restarts the timer only if tasks are
// left. A task begun at 1000 with duration 200 gets fraction 0.25 at 1050; at 1200 it leaves the
// list and gets its last call, with done 1 and fraction 1.
void JPatcherAnimatorTimer::timerCallback()
{
    t_jpatcheranimator *x = owner;
    stopTimer();
    x->now = steadyclock_gettime();
    // A copy, because the methods called below may add or cancel tasks and so change the list
    // under the loop. A task added during this tick waits for the next one.
    const auto running = *x->tasks;
    for (const auto &task : running) {
        auto &list = *x->tasks;
        // An earlier call in this same tick may have cancelled the task, and its object and data
        // may be freed by now, so it must not be called.
        if (std::find(list.begin(), list.end(), task) == list.end())
            continue;
        const double elapsed = x->now - task->start;
        // A duration of zero or less fails this test and ends the task at its first tick, so the
        // division never meets a zero.
        if (task->method && elapsed >= 0 && elapsed < task->duration) {
            task->method(task->object, task->data, 0, elapsed / task->duration);
            continue;
        }
        // Off the list before the last call, which may free the object and
        // with it cancel its tasks.
        list.erase(std::find(list.begin(), list.end(), task));
        if (task->method)
            task->method(task->object, task->data, 1, 1);
    }
    if (!x->tasks->empty())
        startTimerHz(50);
    else
        tell_patcher(x, "jpatcheranimator_end");
}

t_jpatcheranimator *animator_cast(t_object *o)
{
    // The class check comes before the cast, so null or an object of another class stored under
    // the key gives null.
    return o && object_class(o) == s_animator_class ? reinterpret_cast<t_jpatcheranimator *>(o) : nullptr;
}

t_jpatchline_animation *new_record()
{
    // Cleared memory matters: the callers set only the fields they need and count on the rest
    // being zero.
    return static_cast<t_jpatchline_animation *>(sysmem_newptrclear(sizeof(t_jpatchline_animation)));
}

void cancelanimations_method(t_jpatchline *x)
{
    jpatchline_animation_cancel(x);
}

}

extern "C" {

// Finds the patcher's animator or makes one on first use. Null means no patcher, or that
// allocating or storing failed.
t_object *jpatcheranimator_get(t_object *patcher)
{
    if (!patcher)
        return nullptr;
    if (!s_animator_class) {
        s_animator_class = class_new("jpatcheranimator", nullptr, fn_cast<method>(animator_free),
                                     sizeof(t_jpatcheranimator), nullptr, 0);
        class_register(_sym_nobox, s_animator_class);
    }
    t_object *found = nullptr;
    if (object_obex_lookup(patcher, animator_key(), &found) == ERR_NONE && animator_cast(found))
        return found;
    auto *x = static_cast<t_jpatcheranimator *>(object_alloc(s_animator_class));
    if (!x)
        return nullptr;
    x->patcher = patcher;
    x->timer = new JPatcherAnimatorTimer(x);
    x->tasks = new std::vector<std::shared_ptr<animation_task>>;
    x->now = 0;
    // The timer and the list are set by now, so object_free can run animator_free on a complete
    // object if the store fails.
    if (object_obex_store(patcher, animator_key(), &x->ob) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    return &x->ob;
}

long jpatcheranimator_addtask(t_object *animator, t_object *object, void *data, double duration)
{
    t_jpatcheranimator *x = animator_cast(animator);
    if (!x || !object)
        return -1;
    static t_symbol *const animate = gensym("animate");
    // The method is looked up once, here, and the clock of the animation starts now, not at the
    // first tick.
    auto task = std::make_shared<animation_task>(
        animation_task{steadyclock_gettime(), fn_cast<animate_fn>(zgetfn(object, animate)), object, data, duration});
    x->tasks->push_back(task);
    // Only the first task starts the timer; later ones join ticks that are already running. One
    // added while a tick runs is picked up by the restart at that tick's end.
    if (x->tasks->size() == 1) {
        x->timer->startTimerHz(50);
        tell_patcher(x, "jpatcheranimator_begin");
    }
    return 0;
}

long jpatcheranimator_prune_animatee(const void *task, const t_object *object)
{
    // The task comes as a plain pointer because its type is private to this file. A null task
    // matches nothing.
    return task && static_cast<const animation_task *>(task)->object == object ? 1 : 0;
}

// What the animator calls through the "animate" message. Ticks before the end store the phase and
// announce a change; the last call frees the record and, for a retraction, the cord as well.
void jpatchline_animate(t_jpatchline *x, t_jpatchline_animation *a, long done, double fraction)
{
    if (a)
        a->phase = fraction;
    if (!done) {
        jpatchline_notifychanged(x);
        return;
    }
    // The record goes first: freeing the cord cancels its animations, which
    // must find none left.
    const bool retract = a && a->retract;
    // Cleared only if the cord still points at this record, so another one it may hold stays in
    // place.
    if (x->l_animation == a)
        x->l_animation = nullptr;
    sysmem_freeptr(a);
    // The cord is gone after object_free, so the change is announced only on the other branch.
    if (retract)
        object_free(&x->l_ob);
    else
        jpatchline_notifychanged(x);
}

// Pulls a cord back to the box it is still attached to. With l_box1 set the end moves, otherwise
// the start does. The retract flag makes the last jpatchline_animate call free the cord.
void jpatchline_free_animated(t_jpatchline *x, long duration)
{
    t_jpatchline_animation *a = jpatchline_animation_start(x, static_cast<double>(duration));
    if (!a)
        return;
    t_pt drag{};
    if (x->l_box1) {
        // Read before the segment is removed, so that drag holds the place where the free end was.
        jpatchline_getendpoint(&x->l_ob, &drag.x, &drag.y);
        jpatchline_removesegment(x, -1);
    } else {
        jpatchline_getstartpoint(&x->l_ob, &drag.x, &drag.y);
        jpatchline_removesegment(x, 0);
    }
    a->x = drag.x;
    a->y = drag.y;
    a->animatestart = x->l_box1 ? 0 : 1;
    a->animateend = x->l_box1 ? 1 : 0;
    // The whole animation is spent moving the free end.
    a->split = 1;
    a->retract = 1;
}

}

t_jpatchline_animation *jpatchline_animation(t_jpatchline *x)
{
    return x ? static_cast<t_jpatchline_animation *>(x->l_animation) : nullptr;
}

t_jpatchline_animation *jpatchline_animation_start(t_jpatchline *x, double duration)
{
    t_object *animator = jpatcheranimator_get(x->l_patcher);
    if (!animator)
        return nullptr;
    // Cancelled before the new record is stored: the cord has a single pointer for it, and the old
    // task would go on using the old record.
    jpatchline_animation_cancel(x);
    t_jpatchline_animation *a = new_record();
    if (!a)
        return nullptr;
    x->l_animation = a;
    jpatcheranimator_addtask(animator, &x->l_ob, a, duration);
    // Comes back zeroed except for what the caller now fills in: the moving end, its position and
    // the split.
    return a;
}

// Takes the cord's tasks off the list first and frees the record after, since a task left behind
// would hand the freed record to the next tick. Without a record it does nothing, so calling it
// twice does no harm.
void jpatchline_animation_cancel(t_jpatchline *x)
{
    auto *a = jpatchline_animation(x);
    if (!a)
        return;
    t_object *found = nullptr;
    // A plain lookup, not jpatcheranimator_get, so that cancelling never creates an animator.
    if (object_obex_lookup(x->l_patcher, animator_key(), &found) == ERR_NONE)
        if (t_jpatcheranimator *animator = animator_cast(found)) {
            auto &tasks = *animator->tasks;
            // The timer is left alone even if the list empties; its next tick finds no tasks,
            // stays stopped and tells the patcher of the end.
            tasks.erase(std::remove_if(tasks.begin(), tasks.end(),
                                       [x](const auto &t) { return jpatcheranimator_prune_animatee(t.get(), &x->l_ob); }),
                        tasks.end());
        }
    x->l_animation = nullptr;
    sysmem_freeptr(a);
}

void jpatchline_animation_register(t_class *c)
{
    // This name must match the one jpatcheranimator_addtask looks up.
    class_addmethod(c, fn_cast<method>(jpatchline_animate), "animate", ATOM_PRIVATE, 0);
    class_replacemethod(c, fn_cast<method>(cancelanimations_method), "cancelanimations", ATOM_PRIVATE, 0);
}
