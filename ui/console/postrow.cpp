/*
 * Builds, extends and frees console rows in memory from the sysmem allocator. A row is filled on
 * the posting thread: its text is copied, it gets a number and, for a valid object, the serial
 * from the referent table and the device around it. Later uses of the object compare that serial
 * with the table's present one before the pointer is handed out. A row owns its text but not the
 * objects and symbols it points to, so freeing it releases two blocks.
 */
#include "ui/console/postrow.h"

#include "ui/console/referents.h"
#include "ui/console/zovwindow.h"

#include "zov/attr.h"
#include "zov/class.h"
#include "zov/console.h"
#include "zov/obex.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <atomic>
#include <cstring>

namespace {

char *copy_text(const char *text, size_t n)
{
    auto *copy = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n + 1)));
    if (copy) {
        std::memcpy(copy, text, n);
        copy[n] = '\0';
    }
    return copy;
}

// The host device that holds the object's patcher, with its name.
void find_device(Postrow *row, t_object *obj)
{
    static t_symbol *const plugdevice = gensym("##plugdevice##");
    static t_symbol *const name = gensym("name");
    t_object *patcher = object_patcher(obj);
    t_object *device = nullptr;
    if (!patcher || object_obex_lookup(patcher, plugdevice, &device) != ERR_NONE || !device)
        return;
    row->device = device;
    row->devicename = object_attr_getsym(device, name);
}

}

Postrow *postrow_new(t_object *obj, t_symbol *classname, long kind, long flags, const char *text, int64_t badge,
                     t_object *loop)
{
    auto *row = static_cast<Postrow *>(sysmem_newptrclear(sizeof(Postrow)));
    if (!row)
        return nullptr;
    size_t n = text ? std::strlen(text) : 0;
    // Only line breaks at the end go, and the text is cut by length: "ab", a return and a newline
    // keep 2 of 4 bytes.
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r'))
        --n;
    row->text = copy_text(text ? text : "", n);
    if (!row->text) {
        sysmem_freeptr(row);
        return nullptr;
    }
    // Atomic because several threads post at once; the first row gets 1.
    static std::atomic<uint64_t> s_numbers{0};
    row->number = ++s_numbers;
    row->classname = classname;
    if (obj && object_valid(obj)) {
        zovwindow *console = zovwindow_instance();
        // A serial of 0 means the attach failed: the row is still made, but without a referent.
        if (t_atom_long serial = referents_enter(obj, reinterpret_cast<t_object *>(console))) {
            row->referent = obj;
            row->serial = serial;
        }
        find_device(row, obj);
    }
    row->kind = static_cast<int8_t>(kind);
    row->flags = static_cast<uint8_t>(flags);
    row->badge = badge;
    row->loop = loop;
    clock_getftime(&row->time);
    return row;
}

void postrow_free(Postrow *row)
{
    if (!row)
        return;
    sysmem_freeptr(row->text);
    sysmem_freeptr(row);
}

void postrow_appendtext(Postrow *row, const char *more)
{
    if (!row || !more)
        return;
    const size_t have = row->text ? std::strlen(row->text) : 0;
    const size_t add = std::strlen(more);
    const size_t gap = have ? 1 : 0;
    // "ab" and "cd" need 2 + 1 + 2 + 1 = 6 bytes. The old text is freed only after the copy, so a
    // failed allocation leaves the row as it was.
    char *joined = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(have + gap + add + 1)));
    if (!joined)
        return;
    if (have)
        std::memcpy(joined, row->text, have);
    if (gap)
        joined[have] = ' ';
    std::memcpy(joined + have + gap, more, add + 1);
    sysmem_freeptr(row->text);
    row->text = joined;
}

t_object *postrow_validreferent(const Postrow *row)
{
    if (!row || !row->referent || referents_serial(row->referent) != row->serial)
        return nullptr;
    return row->referent;
}
