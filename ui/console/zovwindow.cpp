/*
 * Carries posted rows from the posting threads to a history that the main thread reads and
 * changes. A post counts its error or warning, builds a row, queues it and wakes the main thread;
 * zovwindow_qfn then takes one chunk, joins partial lines and announces "add", and zovwindow_pvqfn
 * announces the counts. The threads share the queue and the atomics, while the history, the open
 * row and the referent tables belong to the main thread. zovwindow_initclass has to run first,
 * since it makes the class that zovwindow_new allocates from, and the global console.
 */
#include "ui/console/zovwindow.h"
#include "ui/console/genericrepl.h"
#include "ui/console/repler.h"

#include "ui/console/postqueue.h"
#include "ui/console/referents.h"
#include "ui/console/viewer/viewer_classes.h"

#include "app/object/zov_handlers.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/object/messages/message_debug.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/console.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/platform.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"
#include "zov/utils.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// The viewer and its controller come with the toolkit.
#pragma weak zovviewer_initclasses

namespace {

constexpr long kOverflowReportedLines = 10000;

// Rows of one referent in the history, by its attach serial.
struct referent_rows {
    // May point at freed memory once the object is gone, so readers compare
    // referents_serial(object) with the map's key before they hand it out.
    t_object *object;
    long count;
};

// Kept apart from zovwindow because object_alloc is given only a class and runs no C++
// constructors, which the containers and atomics here need.
struct console_state {
    // Owns its rows, oldest first; clients only borrow the pointers.
    std::vector<Postrow *> rows;
    Postqueue queue;
    // Reused by each transfer; its length sets how many rows one pass may take.
    std::vector<Postrow *> chunk;
    // The partial line still gathering text. While its added is 0 this pointer is the sole owner;
    // once added is 1 the history owns the row, so a free through this pointer must test added
    // first.
    Postrow *openrow = nullptr;
    std::unordered_map<t_atom_long, referent_rows> referentrows;
    std::unordered_map<t_atom_long, t_object *> referentdevices;
    // Posting threads count; the main thread tells.
    std::atomic<long> errorcount{0};
    std::atomic<long> warningcount{0};
    // The figures at the last count notification; zovwindow_pvqfn compares them with the present
    // ones to choose its word.
    long toldrows = 0;
    long tolderrors = 0;
    long toldwarnings = 0;
    // The overflow poster is written by the one thread that marked the
    // overflow and read on the main thread after the deferred report.
    std::atomic<bool> overflowpending{false};
    t_object *overflowposter = nullptr;
    t_atom_long overflowserial = 0;
    // Set by the post that woke the main thread, cleared by the transfer
    // before it takes rows: the posts between them need not wake it again.
    std::atomic<bool> woken{false};

    explicit console_state(long queuesize) : queue(queuesize) {}
};

}

struct zovwindow {
    t_object ob;
    console_state *state;
    t_object *wake;
    t_qelem *transferqelem;
    t_qelem *countqelem;
    t_object *loop;
};

namespace {

// Set by make_class; zovwindow_new allocates from it, so the class must exist before the first
// console.
t_class *s_zovwindow_class = nullptr;
std::atomic<zovwindow *> s_zovwindow_instance{nullptr};
std::once_flag s_zovwindow_once;
std::atomic<bool> s_zovwindow_gone{false};
long s_zovwindow_queuesize = 10000;
long s_zovwindow_dequeuechunksize = 128;
bool s_zovwindow_dova11plus = false;
t_symbol *ps_zovwindow_updated = nullptr;
t_symbol *ps_add = nullptr;
t_symbol *ps_clear = nullptr;

console_state &state(const zovwindow *w)
{
    return *w->state;
}

// Wakes the main thread: through the display-rate queue while messages are
// traced, else through the two qelems (the transfer first, so that "add"
// comes before the counts).
void wake(zovwindow *w)
{
    if (g_zov_trace.load(std::memory_order_relaxed) > 0 && w->wake) {
        object_method(w->wake, _sym_set);
        return;
    }
    // Released after this post's row was queued; the transfer's exchange
    // acquires it, so the rows of every post that skipped the wake are seen.
    if (state(w).woken.exchange(true, std::memory_order_acq_rel))
        return;
    qelem_set(w->transferqelem);
    qelem_set(w->countqelem);
}

t_atom_long valid_serial(const Postrow *row)
{
    return postrow_validreferent(row) && row->referentclass ? row->serial : 0;
}

// valid: the row's referent was found valid just now.
void hash_row(console_state &s, const Postrow *row, bool valid)
{
    const t_atom_long serial = valid && row->referentclass ? row->serial : 0;
    // A row without a class or a valid referent stays out of the tables, though it still stands in
    // the history.
    if (!serial)
        return;
    referent_rows &entry = s.referentrows[serial];
    entry.object = row->referent;
    ++entry.count;
    if (row->device)
        s.referentdevices[serial] = row->device;
}

void unhash_row(console_state &s, const Postrow *row)
{
    const t_atom_long serial = valid_serial(row);
    if (!serial)
        return;
    // With three rows under one serial the count goes from 3 to 2 to 1, and the entry leaves the
    // table at 0.
    auto it = s.referentrows.find(serial);
    if (it != s.referentrows.end() && --it->second.count <= 0)
        s.referentrows.erase(it);
    s.referentdevices.erase(serial);
}

void add_to_history(console_state &s, Postrow *row, bool valid)
{
    s.rows.push_back(row);
    hash_row(s, row, valid);
}

// Joins partial lines by their flags; true when the history got a row or a
// row in it grew.
bool addrows(console_state &s, Postrow *const *rows, long n)
{
    // Rows come in runs from one poster: its attach is looked up once a run
    // (a new object at a freed one's address has another serial).
    // Kept by value: a row asked about may be freed before the next one.
    // The class of its stand-in ("postreference") is asked here, on the main
    // thread, once a run rather than by every post.
    bool asked = false;
    t_object *asked_referent = nullptr, *answer = nullptr;
    t_atom_long asked_serial = 0;
    t_symbol *answer_class = nullptr;
    const auto valid_referent = [&](const Postrow *row) {
        if (!asked || row->referent != asked_referent || row->serial != asked_serial) {
            answer = postrow_validreferent(row);
            answer_class = answer ? object_classname(zovwindow_getpostreference(answer)) : nullptr;
            asked = true;
            asked_referent = row->referent;
            asked_serial = row->serial;
        }
        return answer;
    };
    bool changed = false;
    // Three rows of one poster flagged append "a", append "b" and end "c" become one: "a" is kept
    // as the open row, "b" and "c" are added to its text and freed, and the end puts "abc" into
    // the history and closes the line.
    for (long i = 0; i < n; ++i) {
        Postrow *r = rows[i];
        if (!r)
            continue;
        const unsigned f = r->flags;
        t_object *p = valid_referent(r);
        // Set before the row can be hashed, since hash_row passes over rows without a class.
        if (r->referent)
            r->referentclass = answer_class;
        Postrow *open = s.openrow;
        // Asking about the open row overwrites the remembered answer when its poster differs,
        // which is why p and the row's class were stored first.
        t_object *q = open ? valid_referent(open) : nullptr;
        // A break closes the line only when another poster's row is open; otherwise the row goes
        // on to the append and show tests below.
        if ((f & POST_FLAG_END) || ((f & POST_FLAG_BREAK) && open && q != p)) {
            if (open && q == p) {
                postrow_appendtext(open, r->text);
                postrow_free(r);
                // A shown open row grows in place; an unshown one joins now.
                if (!open->added)
                    add_to_history(s, open, q != nullptr);
            } else {
                add_to_history(s, r, p != nullptr);
                // A shown open row already belongs to the history, so only an unshown one is freed
                // here.
                if (open && !open->added)
                    postrow_free(open);
            }
            s.openrow = nullptr;
            changed = true;
            continue;
        }
        bool kept = false;
        if (f & POST_FLAG_APPEND) {
            if (open) {
                postrow_appendtext(open, r->text);
                changed = true;
            } else {
                s.openrow = r;
                kept = true;
            }
        }
        // Show puts the open line into the history while it stays open: later appends lengthen
        // that same row, and added keeps it from being listed twice.
        if ((f & POST_FLAG_SHOW) && s.openrow && !s.openrow->added) {
            s.openrow->added = 1;
            add_to_history(s, s.openrow, postrow_validreferent(s.openrow) != nullptr);
            changed = true;
        }
        // Neither the open row nor joined to it: dropped.
        if (!kept)
            postrow_free(r);
    }
    return changed;
}

void notify_overflow(zovwindow *w, t_symbol *, long, t_atom *)
{
    console_state &s = state(w);
    t_object *poster = s.overflowposter;
    const t_atom_long serial = s.overflowserial;
    // Held weakly: the poster may have been freed since it flooded.
    if (poster && serial && referents_serial(poster) == serial)
        object_error_obtrusive(
            poster, str_tr("Too many lines (more than %ld) were posted to the Zov Console at once; output truncated."),
            kOverflowReportedLines);
    // Cleared after the report, whose own row may find the queue still full.
    s.overflowposter = nullptr;
    s.overflowpending.store(false);
}

void free_rows(std::vector<Postrow *> &rows)
{
    for (Postrow *r : rows)
        postrow_free(r);
    rows.clear();
}

void zovwindow_free(zovwindow *w)
{
    if (!w->state)
        return;
    console_state &s = state(w);
    // The wake-up objects go before the rows, so no transfer is left to run on a state that is
    // being torn down.
    if (w->transferqelem)
        qelem_free(w->transferqelem);
    if (w->countqelem)
        qelem_free(w->countqelem);
    if (w->wake)
        object_free(w->wake);
    Postrow *taken[128];
    // Rows still queued have no other owner; they are taken in batches of up to 128 until the
    // queue gives 0.
    while (long n = s.queue.dequeue(taken, 128))
        for (long i = 0; i < n; ++i)
            postrow_free(taken[i]);
    if (s.openrow && !s.openrow->added)
        postrow_free(s.openrow);
    free_rows(s.rows);
    // zovwindow_shutdown keeps the instance pointer set until this has run; cleared earlier, the
    // test would fail and the referents would stay attached.
    if (w == s_zovwindow_instance.load())
        referents_detach_all(&w->ob);
    delete w->state;
    w->state = nullptr;
}

void zovwindow_notify(zovwindow *w, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg == _sym_free && w == s_zovwindow_instance.load())
        referents_forget(static_cast<t_object *>(sender));
}

void zovwindow_getsize(zovwindow *w, long *count)
{
    if (count)
        *count = zovwindow_rowcount(w);
}

void zovwindow_getdata(zovwindow *w, long index, Postrow **row, t_object **referent, t_object **loop,
                       const char **classname, const char **text, long *kind)
{
    // Each output is optional. An index outside the history sets only referent, to null, and
    // leaves the others as the caller had them, so callers should give those a value beforehand.
    if (index < 0 || index >= zovwindow_rowcount(w)) {
        if (referent)
            *referent = nullptr;
        return;
    }
    Postrow *r = state(w).rows[static_cast<size_t>(index)];
    if (row)
        *row = r;
    if (referent)
        *referent = postrow_validreferent(r);
    if (loop)
        *loop = r->loop;
    if (classname)
        *classname = r->classname ? r->classname->s_name : "";
    if (text)
        *text = r->text;
    if (kind)
        *kind = r->kind;
}

void zovwindow_getalltext(zovwindow *w, t_handle handle)
{
    if (!handle)
        return;
    const console_state &s = state(w);
    char *text = zovwindow_gettext(s.rows.data(), static_cast<long>(s.rows.size()));
    const size_t n = text ? std::strlen(text) : 0;
    // Room for the terminator is included: an empty history gives n = 0 and a one-byte handle with
    // an empty string. If the resize fails, nothing is copied.
    if (sysmem_resizehandle(handle, static_cast<t_ptr_size>(n + 1)) == 0 && *handle)
        std::memcpy(*handle, text ? text : "", n + 1);
    sysmem_freeptr(text);
}

// Runs on the main thread only: a clear asked from elsewhere is deferred.
void clear_deferred(zovwindow *w, t_symbol *, long, t_atom *)
{
    zovwindow_clear(w);
}

// The classes of the console's viewer, controller, search rows and command
// line join here, in that order, as they are built.
void define_client_classes()
{
    // A weak symbol has a null address when nothing linked in defines it, and the call is then
    // skipped.
    if (zovviewer_initclasses)
        zovviewer_initclasses();
    genericrepl_initclass();
    repler_initclass();
}

void make_class()
{
    t_class *c = class_new("zovwindow", nullptr, fn_cast<method>(zovwindow_free), sizeof(zovwindow), nullptr, 0);
    class_addmethod(c, fn_cast<method>(zovwindow_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(zovwindow_getsize), "getsize", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(zovwindow_getdata), "getdata", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(zovwindow_clear), "clear", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(zovwindow_getalltext), "getalltext", ATOM_PRIVATE, 0);
    // The attribute writes straight into the field, with no accessor of its own. Posts pass the
    // field's present value to their row, so a change applies to rows posted afterwards.
    class_addattr(c, attr_offset_new("loop", gensym("object"), 0, nullptr, nullptr, offsetof(zovwindow, loop)));
    class_register(_sym_nobox, c);
    s_zovwindow_class = c;
    ps_zovwindow_updated = gensym("zovwindow_updated");
    ps_add = gensym("add");
    ps_clear = gensym("clear");
    gensym("__zovwindow__");
}

}

extern "C" {

void zovwindow_initclass(void)
{
    // A post made while the class is being made (its own errors) finds no
    // console yet instead of waiting for itself.
    static thread_local bool making = false;
    // Returning before call_once leaves the once flag unspent, so a call that comes too early can
    // be repeated when the common symbols exist.
    if (making || !_common_symbols)
        return;
    making = true;
    std::call_once(s_zovwindow_once, [] {
        make_class();
        zovwindow *w = zovwindow_new();
        // Published before the client classes are defined, so code that runs while they are set up
        // already finds the console.
        s_zovwindow_instance.store(w);
        gensym("__zovwindow__")->s_thing = &w->ob;
        define_client_classes();
        t_atom_long version = 0;
        dova_major_version(&version);
        s_zovwindow_dova11plus = version >= 11;
    });
    making = false;
}

void zovwindow_shutdown(void)
{
    zovwindow *w = s_zovwindow_instance.load();
    if (!w)
        return;
    s_zovwindow_gone.store(true);
    t_symbol *bound = gensym("__zovwindow__");
    // Unbinds the symbol only while it still points here, leaving alone another object bound to it
    // since.
    if (bound->s_thing == &w->ob)
        bound->s_thing = nullptr;
    object_free(w);
    s_zovwindow_instance.store(nullptr);
}

}

void zov_clearzovwindow(t_object *)
{
    zovwindow *w = zovwindow_instance();
    if (!w)
        return;
    if (systhread_ismainthread())
        zovwindow_clear(w);
    else
        defer_low(w, fn_cast<method>(clear_deferred), nullptr, 0, nullptr);
}

zovwindow *zovwindow_instance()
{
    return s_zovwindow_instance.load(std::memory_order_acquire);
}

zovwindow *zovwindow_new()
{
    auto *w = static_cast<zovwindow *>(object_alloc(s_zovwindow_class));
    if (!w)
        return nullptr;
    // The state comes first because the callbacks of the three wake-up objects below use it
    // without a null test.
    w->state = new console_state(s_zovwindow_queuesize);
    w->state->chunk.resize(static_cast<size_t>(s_zovwindow_dequeuechunksize));
    w->wake = static_cast<t_object *>(sysqelem_new(w, fn_cast<method>(zovwindow_qfn), nullptr, nullptr));
    w->transferqelem = qelem_new(w, fn_cast<method>(zovwindow_qfn));
    w->countqelem = qelem_new(w, fn_cast<method>(zovwindow_pvqfn));
    w->loop = nullptr;
    object_register(_sym_nobox, symbol_unique(), w);
    return w;
}

void zovwindow_poststring(zovwindow *w, t_object *x, long kind, long flags, const char *text)
{
    zovwindow_poststring_named(w, x, zovcore_postname_symbol(x), kind, flags, text);
}

void zovwindow_poststring_named(zovwindow *w, t_object *x, t_symbol *name, long kind, long flags, const char *text)
{
    if (!w || !text)
        return;
    console_state &s = state(w);
    t_object *referent = x;
    t_atom_long badge = 0;
    // An info post lets the object name another referent and a badge through its "info" method,
    // then becomes an ordinary post, so it adds to neither count.
    if (kind == POST_KIND_INFO) {
        if (x && object_valid(x))
            object_method(x, _sym_info, &referent, &badge);
        // The row is named by the object it belongs to, not by its poster.
        if (referent != x)
            name = zovcore_postname_symbol(referent);
        kind = POST_KIND_POST;
    } else if (kind == POST_KIND_ERROR || kind == POST_KIND_BUG) {
        // Counted before the row is queued, so an error whose row is refused by a full queue still
        // counts.
        s.errorcount.fetch_add(1, std::memory_order_relaxed);
    } else if (kind == POST_KIND_WARNING) {
        s.warningcount.fetch_add(1, std::memory_order_relaxed);
    }
    Postrow *row = postrow_new(referent, name, kind, flags, text, badge, w->loop);
    // The row sink gets the poster x itself, not the referent chosen by the info method, and it is
    // called even if no row could be made.
    if (w == zovwindow_instance())
        zovcore_default_postrow(x, kind, flags, name ? name->s_name : "", text);
    if (!row)
        return;
    if (!s.queue.enqueue(&row, 1)) {
        // Only the thread that turns the flag from false to true writes the poster and serial, so
        // two flooding threads cannot mix their values, and one report is deferred until the flag
        // is cleared. Both are read from the row before it is freed below.
        if (!s.overflowpending.exchange(true)) {
            s.overflowposter = row->referent;
            s.overflowserial = row->serial;
            defer_low(w, fn_cast<method>(notify_overflow), nullptr, 0, nullptr);
        }
        postrow_free(row);
    }
    // Reached after a refused row too, so that a full queue is asked to drain.
    wake(w);
}

void zovwindow_qfn(zovwindow *w)
{
    console_state &s = state(w);
    s.woken.exchange(false, std::memory_order_acq_rel);
    const long most = static_cast<long>(s.chunk.size());
    // One chunk a pass leaves the main thread time for other work: with 300 rows waiting and a
    // chunk of 128, three passes take 128, 128 and 44, and the first two each wake the next.
    const long n = s.queue.dequeue(s.chunk.data(), most);
    if (!n)
        return;
    if (addrows(s, s.chunk.data(), n)) {
        object_notify(w, ps_add, nullptr);
        // The counts follow every chunk, the last one too.
        qelem_set(w->countqelem);
    }
    if (s.queue.ready() > 0)
        wake(w);
}

void zovwindow_pvqfn(zovwindow *w)
{
    console_state &s = state(w);
    const long rows = static_cast<long>(s.rows.size());
    if (rows == s.toldrows)
        return;
    s.toldrows = rows;
    const long errors = s.errorcount.load(std::memory_order_relaxed);
    const long warnings = s.warningcount.load(std::memory_order_relaxed);
    intptr_t word = 1;
    // Errors outrank warnings, and both figures are then stored: going from 2 errors and 1 warning
    // to 3 and 4 sends -1 once, and the warnings get no word of their own.
    if (errors != s.tolderrors) {
        word = -1;
        s.tolderrors = errors;
        s.toldwarnings = warnings;
    } else if (warnings != s.toldwarnings) {
        word = -2;
        s.toldwarnings = warnings;
    }
    object_notify(w, ps_zovwindow_updated, reinterpret_cast<void *>(word));
}

void zovwindow_clear(zovwindow *w)
{
    console_state &s = state(w);
    std::vector<Postrow *> old;
    // The rows leave the history before the clients are told and are freed after it, so a client
    // asking for the count gets 0 while row pointers it still holds stay valid through both
    // notifications.
    old.swap(s.rows);
    // An unshown open row is not in the history, so it joins the rows to be freed here.
    if (s.openrow && !s.openrow->added)
        old.push_back(s.openrow);
    s.openrow = nullptr;
    s.errorcount.store(0);
    s.warningcount.store(0);
    s.toldrows = s.tolderrors = s.toldwarnings = 0;
    object_notify(w, ps_zovwindow_updated, nullptr);
    object_notify(w, ps_clear, nullptr);
    free_rows(old);
}

void zovwindow_delete(zovwindow *w, Postrow *const *rows, long count)
{
    console_state &s = state(w);
    for (long i = 0; i < count; ++i) {
        // Rows are found by pointer: one not in the history is skipped, and one given twice is
        // freed once. The caller's array must not be the history's own, which shrinks with each
        // erase.
        for (auto it = s.rows.begin(); it != s.rows.end(); ++it) {
            if (*it != rows[i])
                continue;
            Postrow *row = *it;
            s.rows.erase(it);
            // Comes before the free because it reads the row's referent and serial.
            unhash_row(s, row);
            // Deleting a line that is still open closes it; text appended later starts a new row.
            if (s.openrow == row)
                s.openrow = nullptr;
            postrow_free(row);
            break;
        }
    }
    object_notify(w, ps_clear, nullptr);
}

char *zovwindow_gettext(Postrow *const *rows, long count)
{
    std::string text;
    text.reserve(2048);
    for (long i = 0; i < count; ++i) {
        const Postrow *r = rows[i];
        if (!r)
            continue;
        // A row named "print" with the text "hi" gives "print: hi" and a line end; without a name
        // it gives just "hi" and the line end.
        if (r->classname && r->classname->s_name[0]) {
            text += r->classname->s_name;
            text += ": ";
        }
        text += r->text ? r->text : "";
        text += '\n';
    }
    // Copied into sysmem memory because the caller frees it with sysmem_freeptr; null if the
    // allocation fails.
    auto *out = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(text.size() + 1)));
    if (out)
        std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

long zovwindow_rowcount(const zovwindow *w)
{
    return w ? static_cast<long>(state(w).rows.size()) : 0;
}

Postrow *zovwindow_row(const zovwindow *w, long index)
{
    if (index < 0 || index >= zovwindow_rowcount(w))
        return nullptr;
    return state(w).rows[static_cast<size_t>(index)];
}

t_object *zovwindow_getpostreference(t_object *obj)
{
    if (!obj || !object_valid(obj))
        return obj;
    static t_symbol *const postreference = gensym("postreference");
    if (auto *stand_in = static_cast<t_object *>(object_method(obj, postreference)))
        return stand_in;
    return obj;
}

long zovwindow_referentrows(const zovwindow *w, t_object *obj)
{
    // Looked up by serial and not by address, so a new object at a freed one's address does not
    // inherit its rows.
    const t_atom_long serial = referents_serial(obj);
    if (!w || !serial)
        return 0;
    auto it = state(w).referentrows.find(serial);
    return it == state(w).referentrows.end() ? 0 : it->second.count;
}

std::vector<t_object *> zovwindow_referentobjects(const zovwindow *w)
{
    std::vector<std::pair<t_atom_long, t_object *>> found;
    if (w)
        for (const auto &[serial, entry] : state(w).referentrows)
            if (referents_serial(entry.object) == serial)
                found.emplace_back(serial, entry.object);
    // The map has no order, so the serials supply it. Each is a unique key, so the pointers never
    // decide the sort.
    std::sort(found.begin(), found.end());
    std::vector<t_object *> out;
    for (const auto &f : found)
        out.push_back(f.second);
    return out;
}

std::vector<std::pair<t_object *, t_object *>> zovwindow_referentdevices(const zovwindow *w)
{
    std::vector<std::pair<t_atom_long, std::pair<t_object *, t_object *>>> found;
    if (w)
        for (const auto &[serial, device] : state(w).referentdevices) {
            // The device table holds no referent, so the object comes from the row table under the
            // same serial; a pair whose object is gone is left out.
            auto it = state(w).referentrows.find(serial);
            if (it != state(w).referentrows.end() && referents_serial(it->second.object) == serial)
                found.push_back({serial, {it->second.object, device}});
        }
    std::sort(found.begin(), found.end());
    std::vector<std::pair<t_object *, t_object *>> out;
    for (const auto &f : found)
        out.push_back(f.second);
    return out;
}

void zovwindow_setqueuesize(zovwindow *w, long size)
{
    // Smaller sizes are raised: 500 gives 10000, while 20000 stays. The figure is kept even when w
    // is null, and sizes the queues of consoles made later.
    s_zovwindow_queuesize = std::max(size, 10000L);
    if (w && state(w).queue.getSize() != s_zovwindow_queuesize)
        state(w).queue.setSize(s_zovwindow_queuesize);
}

void zovwindow_setdequeuesize(long size)
{
    s_zovwindow_dequeuechunksize = std::max(size, 128L);
    // The buffer's length is the limit of a pass, so it has to follow the setting. Running on the
    // main thread, as the transfer does, keeps it from changing during a dequeue.
    if (zovwindow *w = zovwindow_instance())
        state(w).chunk.resize(static_cast<size_t>(s_zovwindow_dequeuechunksize));
}

long zovwindow_queuesize(const zovwindow *w)
{
    return w ? state(w).queue.getSize() : 0;
}

bool zovwindow_dova11plus()
{
    return s_zovwindow_dova11plus;
}

bool zovwindow_isshutdown()
{
    return s_zovwindow_gone.load(std::memory_order_acquire);
}
