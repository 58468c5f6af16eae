// Stacking order: the patcher's box list from back (index 0) to front, with
// the background boxes kept at its start.
#include "patcher/boxes/jbox_internal.h"
#include "patcher/record/jpatcher_boxindex.h"

#include "core/object/messages/dispatch.h"
#include "zov/sched.h"

namespace {

// Null both when the box has no patcher record and when the record holds no list, so callers test
// a single pointer.
linklist *box_list(t_jbox *b)
{
    t_jpatcher *p = jbox_patcher_record(b);
    return p ? p->p_boxes : nullptr;
}

// Scans the whole list, but callers use the count as the index of the first foreground slot, which
// holds only while the background boxes fill the start. With 5 boxes, 2 of them background, it
// gives 2: indices 0 and 1 are background, 2 to 4 foreground.
long background_count(linklist *list)
{
    long n = 0, size = static_cast<long>(linklist_getsize(list));
    for (long i = 0; i < size; ++i)
        if (auto *b = static_cast<t_jbox *>(linklist_getindex(list, i)); b && b->b_background)
            ++n;
    return n;
}

long index_of(linklist *list, t_jbox *b)
{
    return static_cast<long>(linklist_objptr2index(list, b));
}

// After every move in the box list.
void restacked(t_jbox *b)
{
    jpatcher_boxes_changed(jbox_patcher_record(b));
    jbox_tell(b, "zorder");
}

using box_op = long (*)(t_jbox *);

// While the box list is being walked, the move waits for the low-priority
// queue; freeing the box drops the waiting move.
bool deferred(t_jbox *b, linklist *list, box_op op)
{
    if (!linklist_isiterating(list))
        return false;
    // The queued call runs op again from its start, so list and index are read afresh. The caller
    // has returned 0 by then: that 0 means queued, not moved.
    defer_low(b, fn_cast<method>(op), nullptr, 0, nullptr);
    return true;
}

// Removes the box and inserts it at the index that where() gives once the
// box is out (the background count is read afresh then).
long reinsert(t_jbox *b, linklist *list, long (*where)(t_jbox *, long bgcount, long size))
{
    // Without this test a box missing from the list would be added to it by the insert below.
    if (index_of(list, b) < 0)
        return -1;
    // Chucking unlinks the box without freeing it, so b is still valid for the insert.
    linklist_chuckobject(list, b);
    long at = where(b, background_count(list), static_cast<long>(linklist_getsize(list)));
    linklist_insertindex(list, b, at);
    restacked(b);
    return 0;
}

long move_next_to(t_jbox *b, t_jbox *other, bool after)
{
    linklist *list = box_list(b);
    // The list belongs to b's patcher, so a neighbour from another patcher has no place in it.
    if (!list || (other && other->b_patcher != b->b_patcher))
        return -1;
    if (after)
        linklist_moveafterobjptr(list, b, other);
    else
        linklist_movebeforeobjptr(list, b, other);
    restacked(b);
    return 0;
}

}

extern "C" {

long jbox_bringtofront(t_jbox *b)
{
    linklist *list = box_list(b);
    if (!list)
        return -1;
    if (deferred(b, list, jbox_bringtofront))
        return 0;
    // Both numbers exclude the box itself. With 5 boxes, 2 of them background, a foreground box
    // goes to index 4, the very end; a background box sees a count of 1 and goes to index 1, the
    // last background slot.
    return reinsert(b, list, [](t_jbox *x, long bg, long size) { return x->b_background ? bg : size; });
}

long jbox_sendtoback(t_jbox *b)
{
    linklist *list = box_list(b);
    if (!list)
        return -1;
    if (deferred(b, list, jbox_sendtoback))
        return 0;
    // A foreground box stops at the background count, just in front of the last background box;
    // index 0 is for background boxes.
    return reinsert(b, list, [](t_jbox *x, long bg, long) { return x->b_background ? 0L : bg; });
}

long jbox_bringforward(t_jbox *b)
{
    linklist *list = box_list(b);
    if (!list)
        return -1;
    if (deferred(b, list, jbox_bringforward))
        return 0;
    long i = index_of(list, b);
    // One past the last slot of the box's own group. With 2 background boxes a background box at
    // index 1 is not below limit - 1, so it stays and cannot swap with the foreground box at 2.
    long limit = b->b_background ? background_count(list) : static_cast<long>(linklist_getsize(list));
    if (i >= 0 && i < limit - 1)
        linklist_swap(list, i, i + 1);
    restacked(b);
    return 0;
}

long jbox_sendbackward(t_jbox *b)
{
    linklist *list = box_list(b);
    if (!list)
        return -1;
    if (deferred(b, list, jbox_sendbackward))
        return 0;
    long i = index_of(list, b);
    // Covers a box that is already rearmost (0) and one that is not in the list (negative).
    if (i <= 0)
        return -1;
    // A foreground box at the index equal to the background count is the rearmost of its group.
    // With 2 background boxes, one at index 2 stays, while one at 3 swaps down to 2.
    if (b->b_background || i > background_count(list))
        linklist_swap(list, i, i - 1);
    restacked(b);
    return 0;
}

long jbox_canmoveforward(t_jbox *b)
{
    linklist *list = box_list(b);
    long i = list ? index_of(list, b) : -1;
    if (i < 0)
        return 0;
    // Same limit as in jbox_bringforward, so 1 here means that call would swap; change the two
    // together.
    long limit = b->b_background ? background_count(list) : static_cast<long>(linklist_getsize(list));
    return i < limit - 1 ? 1 : 0;
}

long jbox_canmovebackward(t_jbox *b)
{
    linklist *list = box_list(b);
    long i = list ? index_of(list, b) : -1;
    // Mirrors the swap test in jbox_sendbackward, with a missing list or box answering 0 through i
    // = -1.
    return i > 0 && (b->b_background || i > background_count(list)) ? 1 : 0;
}

long jbox_orderafter(t_jbox *b, t_jbox *other)
{
    // With no neighbour to follow, the box goes to the back of its group.
    return other ? move_next_to(b, other, true) : jbox_sendtoback(b);
}

long jbox_orderbefore(t_jbox *b, t_jbox *other)
{
    return other ? move_next_to(b, other, false) : jbox_bringtofront(b);
}

long jbox_orderincrement(t_jbox *b)
{
    linklist *list = box_list(b);
    void *next = nullptr;
    if (list)
        linklist_next(list, b, &next);
    // Null for the frontmost box and when there is no list.
    if (!next)
        return -1;
    // Going after the next box is one step toward the front.
    return move_next_to(b, static_cast<t_jbox *>(next), true);
}

long jbox_orderdecrement(t_jbox *b)
{
    linklist *list = box_list(b);
    void *prev = nullptr;
    if (list)
        linklist_prev(list, b, &prev);
    if (!prev)
        return -1;
    return move_next_to(b, static_cast<t_jbox *>(prev), false);
}

}
