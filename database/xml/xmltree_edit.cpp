// Child lists and character data: the edits the parser builds trees with.
#include "database/xml/xmltree_symbols.h"

#include "zov/object.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <algorithm>
#include <cstring>

namespace {

// The owner document's recursive lock for one change of a child list.
class list_lock {
public:
    // The owner is looked up once and kept, so the destructor unlocks the mutex that was locked
    // even if the tree changes in between. Without an owner or a lock, nothing is locked.
    explicit list_lock(t_xmltree_node *parent) : doc_(xmltree_lockowner(parent))
    {
        if (doc_ && doc_->lock)
            systhread_mutex_lock(doc_->lock);
    }
    ~list_lock()
    {
        if (doc_ && doc_->lock)
            systhread_mutex_unlock(doc_->lock);
    }
    // A copy would unlock the same mutex a second time.
    list_lock(const list_lock &) = delete;
    list_lock &operator=(const list_lock &) = delete;

private:
    t_xmltree_document *doc_;
};

// The neighbour before the first child has index -1; the test turns that into null.
t_xmltree_node *at(t_linklist *list, t_atom_long index)
{
    return index < 0 ? nullptr : static_cast<t_xmltree_node *>(linklist_getindex(list, index));
}

// Reads both ends from the list again, so it must run after the list has changed.
void refresh_ends(t_xmltree_node *x)
{
    if (!x->childnodes || linklist_getsize(x->childnodes) == 0) {
        x->firstchild = x->lastchild = nullptr;
        return;
    }
    x->firstchild = at(x->childnodes, 0);
    void *last = nullptr;
    linklist_last(x->childnodes, &last);
    x->lastchild = static_cast<t_xmltree_node *>(last);
}

// A node already in a list, or one that holds the parent, cannot be added:
// it would have two owners and be freed twice, or own itself.
bool addable(t_xmltree_node *parent, t_xmltree_node *child)
{
    if (!child || child->parentnode)
        return false;
    // The walk starts at the parent itself, so a node cannot be added to itself either. With root
    // over a over b, adding root below b is refused when the walk reaches root.
    for (t_xmltree_node *p = parent; p; p = p->parentnode) {
        if (p == child)
            return false;
    }
    return true;
}

// The child must already stand in the list at index, for its neighbours are read from either side:
// N put into A, B at 1 makes A, N, B, and N is tied to A and B. The parent's end pointers are left
// to refresh_ends.
void link_at(t_xmltree_node *x, t_xmltree_node *child, t_atom_long index)
{
    t_xmltree_node *prev = at(x->childnodes, index - 1);
    t_xmltree_node *next = at(x->childnodes, index + 1);
    child->previoussibling = prev;
    child->nextsibling = next;
    if (prev)
        prev->nextsibling = child;
    if (next)
        next->previoussibling = child;
    child->parentnode = x;
}

// Replaces the node's data with n bytes made by fill, which writes them.
template <typename Fill>
void set_data(t_xmltree_charnode *x, size_t n, Fill fill)
{
    char *data = static_cast<char *>(sysmem_newptr(n + 1));
    // A failed allocation leaves the old data and length as they were.
    if (!data)
        return;
    // fill copies from the old x->data, so the old block may be freed only afterwards. The closing
    // zero is not counted in length.
    fill(data);
    data[n] = 0;
    if (x->data)
        sysmem_freeptr(x->data);
    x->data = data;
    x->length = static_cast<t_atom_long>(n);
}

// Keeps an offset within 0 to length: for 5 bytes, -3 becomes 0 and 99 becomes 5, the end.
size_t clamp_offset(const t_xmltree_charnode *x, long offset)
{
    return static_cast<size_t>(std::clamp<long>(offset, 0, static_cast<long>(x->length)));
}

} // namespace

// Works by count, so the bytes may include zeros and need no closing one. With n 0, bytes is not
// read, but the data is still rebuilt, so a node without data gets an empty string.
void xmltree_charnode_appendbytes(t_xmltree_charnode *x, const char *bytes, long n)
{
    if (!x || n < 0)
        return;
    const size_t old = static_cast<size_t>(x->length);
    set_data(x, old + static_cast<size_t>(n), [&](char *d) {
        if (old)
            std::memcpy(d, x->data, old);
        if (n)
            std::memcpy(d + old, bytes, static_cast<size_t>(n));
    });
}

extern "C" {

long xmltree_node_appendchild(t_xmltree_node *x, t_xmltree_node *child)
{
    if (!x || !addable(x, child))
        return -1;
    // The list is made with the first child; a childless node may have none.
    if (!x->childnodes && !(x->childnodes = linklist_new()))
        return -1;
    list_lock lock(x);
    void *last = nullptr;
    // The last child must be read before the append, after which it would be the new child itself.
    linklist_last(x->childnodes, &last);
    auto *prev = static_cast<t_xmltree_node *>(last);
    linklist_append(x->childnodes, child);
    child->previoussibling = prev;
    child->nextsibling = nullptr;
    if (prev)
        prev->nextsibling = child;
    child->parentnode = x;
    // When x has no owner document, x itself becomes the child's.
    child->ownerdocument = x->ownerdocument ? x->ownerdocument : x;
    if (!x->firstchild)
        x->firstchild = child;
    x->lastchild = child;
    return 0;
}

long xmltree_node_insertbefore(t_xmltree_node *x, t_xmltree_node *child, t_xmltree_node *ref)
{
    if (!x || !addable(x, child))
        return -1;
    if (!x->childnodes && !(x->childnodes = linklist_new()))
        return -1;
    list_lock lock(x);
    // With a null ref, or one that is not in this list, the child goes first.
    t_atom_long index = ref ? linklist_objptr2index(x->childnodes, ref) : -1;
    if (index < 0)
        index = 0;
    linklist_insertindex(x->childnodes, child, index);
    link_at(x, child, index);
    child->ownerdocument = x->ownerdocument;
    refresh_ends(x);
    return 0;
}

long xmltree_node_replacechild(t_xmltree_node *x, t_xmltree_node *newchild, t_xmltree_node *oldchild)
{
    if (!x || !newchild || !oldchild || !x->childnodes)
        return -1;
    if (!addable(x, newchild))
        return -1;
    list_lock lock(x);
    t_atom_long index = linklist_objptr2index(x->childnodes, oldchild);
    // Also 0 when oldchild is not in this list; newchild then keeps its null parentnode, which
    // tells the caller it was not taken in.
    if (index < 0)
        return 0;
    // Inserting first pushes oldchild one place on. Replacing B in A, B, C gives A, N, B, C;
    // deleting index 2 leaves A, N, C, and only then does link_at see the right neighbours.
    linklist_insertindex(x->childnodes, newchild, index);
    linklist_deleteindex(x->childnodes, index + 1);
    link_at(x, newchild, index);
    newchild->ownerdocument = x->ownerdocument;
    refresh_ends(x);
    return 0;
}

long xmltree_node_removechild(t_xmltree_node *x, t_xmltree_node *child)
{
    if (!x || !child || !x->childnodes)
        return -1;
    list_lock lock(x);
    t_atom_long index = linklist_objptr2index(x->childnodes, child);
    if (index < 0)
        return 0;
    // Both neighbours are read before the deletion, which shifts the indexes after it.
    t_xmltree_node *prev = at(x->childnodes, index - 1);
    t_xmltree_node *next = at(x->childnodes, index + 1);
    linklist_deleteindex(x->childnodes, index);
    if (prev)
        prev->nextsibling = next;
    if (next)
        next->previoussibling = prev;
    refresh_ends(x);
    return 0;
}

long xmltree_node_removeallchildren(t_xmltree_node *x)
{
    if (!x)
        return 0;
    if (x->childnodes)
        object_free(x->childnodes);
    // Must be nulled with the end pointers, since the list is gone; the next child added makes a
    // new one.
    x->childnodes = nullptr;
    x->firstchild = x->lastchild = nullptr;
    return 0;
}

long xmltree_node_sortchildlist(t_xmltree_node *x, method cmp)
{
    if (!x || !x->childnodes)
        return -1;
    linklist_sort(x->childnodes, cmp);
    return 0;
}

// Tests the size as well, because removing the last child leaves an empty list behind.
long xmltree_node_haschildnodes(t_xmltree_node *x)
{
    return x && x->childnodes && linklist_getsize(x->childnodes) > 0;
}

// Returns a new block that the caller frees with sysmem_freeptr. The range is cut to the data:
// from "hello", offset 3 and count 10 give "lo", and an offset past the end gives an empty string.
// A negative offset starts at 0 without shortening count.
char *xmltree_charnode_substringdata(t_xmltree_charnode *x, long offset, long count)
{
    if (!x || !x->data || x->length <= 0)
        return nullptr;
    const long length = static_cast<long>(x->length);
    const long start = std::max(offset, 0L);
    const long n = count < 1 || start >= length ? 0 : std::min(count, length - start);
    char *out = static_cast<char *>(sysmem_newptr(static_cast<size_t>(n) + 1));
    if (!out)
        return nullptr;
    if (n)
        std::memcpy(out, x->data + start, static_cast<size_t>(n));
    out[n] = 0;
    return out;
}

long xmltree_charnode_appenddata(t_xmltree_charnode *x, const char *text)
{
    xmltree_charnode_appendbytes(x, text ? text : "", text ? static_cast<long>(std::strlen(text)) : 0);
    return 0;
}

// Joins three pieces in a new block: "abef" with "cd" at 2 becomes "ab", "cd", "ef". text may
// point into the node's own data, which is freed only after the copy.
long xmltree_charnode_insertdata(t_xmltree_charnode *x, long offset, const char *text)
{
    if (!x)
        return 0;
    const size_t at_byte = clamp_offset(x, offset);
    const size_t old = static_cast<size_t>(x->length);
    const size_t n = text ? std::strlen(text) : 0;
    set_data(x, old + n, [&](char *d) {
        if (at_byte)
            std::memcpy(d, x->data, at_byte);
        if (n)
            std::memcpy(d + at_byte, text, n);
        if (old > at_byte)
            std::memcpy(d + at_byte + n, x->data + at_byte, old - at_byte);
    });
    return 0;
}

long xmltree_charnode_deletedata(t_xmltree_charnode *x, long offset, long count)
{
    if (!x)
        return 0;
    const size_t from = clamp_offset(x, offset);
    const size_t old = static_cast<size_t>(x->length);
    // No more than the rest can go: for "hello", offset 3 and count 10 remove 2 bytes and leave
    // "hel". A count of 0 or less removes nothing.
    const size_t gone = count <= 0 ? 0 : std::min(static_cast<size_t>(count), old - from);
    set_data(x, old - gone, [&](char *d) {
        if (from)
            std::memcpy(d, x->data, from);
        if (old > from + gone)
            std::memcpy(d + from, x->data + from + gone, old - from - gone);
    });
    return 0;
}

long xmltree_charnode_replacedata(t_xmltree_charnode *x, long offset, long count, const char *text)
{
    // Deletes first, so the same offset then marks the gap: "hello" with 1, 3, "a" becomes "ho",
    // then "hao". An offset past the end deletes nothing and appends.
    xmltree_charnode_deletedata(x, offset, count);
    xmltree_charnode_insertdata(x, offset, text);
    return 0;
}

}
