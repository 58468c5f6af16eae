// The load-bang queue is a stack threaded through the patchers' own
// "nextloadbang" links; the head is the patcher queued last.
#include "patcher/documents/loadbang_queue.h"

#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/post.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_obtrusive.h"
#include "patcher/documents/patcher_passes.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/utils.h"

#include <cstring>

namespace {

// Null when the queue is empty. Queueing A, B, then C gives C, B, A from here, so a drain starts
// with C.
t_object *s_head = nullptr;
// True while loadbang_dequeue drains; a nested drain or a clear then returns at once, though
// patchers may still be queued and removed.
bool s_inloadbang = false;
// Nonzero only during a loadbang_patcher run started with the override keys held. The messages are
// still sent; the loadbang box checks this before it bangs.
long s_disabled = 0;
long s_nodisable = 0;
loadbang_keystate_fn s_keystate = nullptr;
t_class *s_loadbang_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The patcher writes its link through the pointer. An object without the getter leaves null there,
// which ends the list at it.
t_object *next_of(t_object *p)
{
    t_object *next = nullptr;
    if (zgetfn(p, sym("getnextloadbang")))
        object_method(p, sym("getnextloadbang"), &next);
    return next;
}

void set_next(t_object *p, t_object *next)
{
    if (zgetfn(p, sym("setnextloadbang")))
        object_method(p, sym("setnextloadbang"), next);
}


// The parameter step of one loaded tree, then its connector's "init".
void prepare_tree(t_object *patcher)
{
    // Runs once, for the tree's root, before any load-bang is sent; the walk that follows does not
    // repeat it for subpatchers.
    jpatcher_loadbang_parameter(patcher);
    if (t_jpatcher *x = jpatcher_cast(patcher); x && x->p_paramconnector)
        object_method(x->p_paramconnector, sym("init"));
}

// Subpatchers receive it before the patcher that holds them.
void run_tree(t_object *patcher, long (*fn)(t_object *))
{
    if (!jpatcher_cast(patcher)) {
        fn(patcher);
        return;
    }
    jpatcher_each_childrenfirst(patcher, fn);
}

/* The "loadbang" box. */

struct t_loadbang {
    t_object ob;
    void *outlet;
};

void *loadbang_new(void)
{
    auto *x = static_cast<t_loadbang *>(object_alloc(s_loadbang_class));
    if (x)
        x->outlet = outlet_new(x, "bang");
    return x;
}

void loadbang_loadbang(t_loadbang *x)
{
    if (!s_disabled)
        outlet_bang(x->outlet);
}

void loadbang_bang(t_loadbang *x)
{
    outlet_bang(x->outlet);
}

void loadbang_assist(t_loadbang *, void *, long, long index, char *dst)
{
    if (index == 0 && dst)
        std::strcpy(dst, " Outputs bang When Patcher Window is Loaded");
}

}

extern "C" {

void loadbang_queueobject(t_object *patcher)
{
    if (!patcher)
        return;
    // Queued twice it would link to itself through the list.
    loadbang_deleteobject(patcher);
    // The link is set before the head moves; the other way round the patcher would link to itself.
    set_next(patcher, s_head);
    s_head = patcher;
}

// The links run one way, so removing any but the head needs a walk to the one before it: with C,
// B, A queued, removing B sets C's link to A. The removed patcher keeps its old link until it is
// queued again.
void loadbang_deleteobject(t_object *patcher)
{
    if (!patcher || !s_head)
        return;
    if (s_head == patcher) {
        s_head = next_of(patcher);
        return;
    }
    for (t_object *p = s_head; p;) {
        t_object *next = next_of(p);
        if (next == patcher) {
            set_next(p, next_of(patcher));
            return;
        }
        p = next;
    }
}

long loadbang_isqueued(t_object *patcher)
{
    // The walk is needed because a link tells nothing by itself: the last in the queue has a null
    // one, and a removed patcher may still hold an old one.
    for (t_object *p = s_head; p; p = next_of(p))
        if (p == patcher)
            return 1;
    return 0;
}

void loadbang_clearqueue(void)
{
    if (s_inloadbang)
        return;
    if (g_zov_debug.load(std::memory_order_relaxed))
        post("loadbang_clearqueue");
    s_head = nullptr;
}

void loadbang_dequeue(void)
{
    if (s_inloadbang)
        return;
    s_inloadbang = true;
    // The head is read afresh each round because the walk also removes queued subpatchers: if C
    // holds B and the queue is C, B, A, one round takes out both and the next starts at A.
    // Patchers queued meanwhile are drained too.
    while (t_object *head = s_head) {
        eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_LOADBANG, 0, head);
        prepare_tree(head);
        run_tree(head, jpatcher_doloadbang_dequeue);
        // A head the walk did not reach still leaves, so the drain ends.
        if (s_head == head)
            loadbang_deleteobject(head);
        eventcontext_end();
    }
    s_inloadbang = false;
}

void loadbang_patcher(t_object *patcher)
{
    if (!s_nodisable && s_keystate && s_keystate()) {
        s_disabled = 1;
        if (patcher)
            jpatcher_error_obtrusive(patcher, nullptr, str_tr("loadbang inhibited (due to cmd and shift keys down)"),
                                     nullptr, nullptr, sym("loadbang_disable_noshow"));
    }
    if (patcher) {
        prepare_tree(patcher);
        run_tree(patcher, jpatcher_doloadbang);
    }
    s_disabled = 0;
}

long jpatcher_doloadbang(t_object *patcher)
{
    object_method(patcher, _sym_loadbang);
    return 0;
}

long jpatcher_doloadbang_dequeue(t_object *patcher)
{
    // Removal comes first, so a patcher that is queued again while it handles the message stays
    // queued.
    loadbang_deleteobject(patcher);
    object_method(patcher, _sym_loadbang);
    return 0;
}

long loadbang_disabled(void)
{
    return s_disabled;
}

void noloadbangdisable_set(long flag)
{
    s_nodisable = flag ? 1 : 0;
}

long noloadbangdisable_get(void)
{
    return s_nodisable;
}

loadbang_keystate_fn loadbang_set_keystate(loadbang_keystate_fn fn)
{
    loadbang_keystate_fn previous = s_keystate;
    // With null here loadbang_patcher makes no key test.
    s_keystate = fn;
    return previous;
}

void loadbang_initclass(void)
{
    if (s_loadbang_class)
        return;
    t_class *c = class_new("loadbang", fn_cast<method>(loadbang_new), nullptr, sizeof(t_loadbang), nullptr, 0);
    class_addmethod(c, fn_cast<method>(loadbang_loadbang), "loadbang", 0);
    class_addmethod(c, fn_cast<method>(loadbang_bang), "bang", 0);
    // The double click shares the handler of bang, which does not look at s_disabled, so a
    // retrigger by hand gets through even in an inhibited run.
    class_addmethod(c, fn_cast<method>(loadbang_bang), "dblclick", ATOM_PRIVATE, 0);
    // What the box's menu calls the double click.
    if (t_object *mo = class_getmethod_object(c, sym("dblclick")))
        object_addattr_parse(mo, "label", _sym_symbol, 0, "Retrigger");
    class_addmethod(c, fn_cast<method>(loadbang_assist), "assist", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    s_loadbang_class = c;
}

}
