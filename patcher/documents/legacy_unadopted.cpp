#include "patcher/documents/legacy_unadopted.h"

#include "patcher/record/jpatcher_internal.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/weakptr.h"

namespace zov_loader {

namespace {

thread_local unadopted_watch *t_watch = nullptr;

} // namespace

unadopted_watch::unadopted_watch() : outer_(t_watch)
{
    t_watch = this;
}

unadopted_watch::~unadopted_watch()
{
    forget();
    t_watch = outer_;
}

void unadopted_watch::on_record(void *watch, void *receiver)
{
    auto *x = static_cast<unadopted_watch *>(watch);
    x->take_made();
    // The record that makes the next newest object: the one waiting can no
    // longer be taken.
    if (receiver && receiver == g_zov_qnewobj) {
        x->drop_waiting();
        x->after_new_ = true;
    }
}

void unadopted_watch::finish(void *result)
{
    take_made();
    if (waiting_ && waiting_ == result)
        forget();
    drop_waiting();
}

// After a "#N" record: what it made waits for a box. Patchers have their
// own account (a patcher outside any box is left out when the file ends).
void unadopted_watch::take_made()
{
    if (!after_new_)
        return;
    after_new_ = false;
    t_object *made = g_zov_newest;
    if (!made || jpatcher_cast(made))
        return;
    // Watched, so that an object something else frees meanwhile is not
    // freed again.
    waiting_ = made;
    watcher_ = reinterpret_cast<t_object *>(objectdeletionwatcher_new(made));
}

void unadopted_watch::forget()
{
    if (watcher_)
        object_free(watcher_);
    watcher_ = nullptr;
    waiting_ = nullptr;
}

void unadopted_watch::drop_waiting()
{
    if (!waiting_)
        return;
    auto *watcher = reinterpret_cast<t_objectdeletionwatcher *>(watcher_);
    t_object *left = watcher && !objectdeletionwatcher_wasobjectdeleted(watcher) ? waiting_ : nullptr;
    forget();
    if (left)
        object_free(left);
}

void unadopted_taken(t_object *box)
{
    unadopted_watch *x = t_watch;
    if (x && x->waiting_ && box && jbox_getobject(box) == x->waiting_)
        x->forget();
}

} // namespace zov_loader
