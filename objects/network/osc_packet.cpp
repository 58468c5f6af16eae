// OSC packet buffers and the encoding of atoms into bundle elements.
#include "zov/osc.h"

#include "zov/atom.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include "core/object/messages/dispatch.h"

#include <climits>
#include <cstring>

namespace {

// Step by which osc_packet_appendptr enlarges a packet; element_writer doubles instead.
constexpr int32_t k_packet_step = 8192;

// A string of n bytes with its zero, padded to a multiple of 4.
inline int32_t padded(size_t n)
{
    // Adding 4 before the mask leaves room for the closing zero: 3 bytes give 4, 4 bytes give 8,
    // and an empty string still takes 4.
    return static_cast<int32_t>((n + 4) & ~static_cast<size_t>(3));
}

// The buffer being appended to; grows by doubling, new parts zeroed.
struct element_writer {
    char *buf;
    int32_t cap;

    // Makes cap at least end. On false, buf and cap are unchanged and still valid; on true buf may
    // have moved, so callers keep offsets and no pointers into it.
    bool reserve(int64_t end)
    {
        if (end <= cap)
            return true;
        int64_t c = cap > 0 ? cap : 16; // doubling 0 would never grow
        // From a cap of 16, an end of 100 gives 128. Counting in 64 bits lets the test below catch
        // a size past INT32_MAX before it is narrowed.
        while (c < end)
            c *= 2;
        if (c > INT32_MAX)
            return false;
        auto *grown = static_cast<char *>(sysmem_resizeptr(buf, static_cast<t_ptr_size>(c)));
        if (!grown)
            return false;
        // The encoder writes neither terminators nor padding, so added bytes must start out as
        // zero.
        std::memset(grown + cap, 0, static_cast<size_t>(c - cap));
        buf = grown;
        cap = static_cast<int32_t>(c);
        return true;
    }
};

// The text an object atom travels as; false when the writer refuses it.
bool object_text(void *o, char **text)
{
    // The writer serves this one atom. When the function returns true the caller owns *text and
    // releases it with sysmem_freeptr.
    t_object *writer = static_cast<t_object *>(object_new_imp(gensym("nobox"), gensym("jsonwriter"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    if (!writer)
        return false;
    t_atom a;
    atom_setobj(&a, o);
    bool ok = reinterpret_cast<t_ptr_int>(object_method(writer, gensym("writeatom"), &a)) == ERR_NONE;
    if (ok) {
        char **h = nullptr;
        object_method(writer, gensym("getoutput"), &h);
        const char *out = h && *h ? *h : "";
        // The text is copied, zero included, before the writer that handed it out is freed.
        size_t n = std::strlen(out);
        *text = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n + 1)));
        ok = *text != nullptr;
        if (ok)
            std::memcpy(*text, out, n + 1);
    }
    object_free(writer);
    return ok;
}

} // namespace

extern "C" {

t_osc_packet *osc_packet_alloc(long size)
{
    // The struct is returned even when its buffer could not be allocated; a caller that needs the
    // space has to look at buffer or capacity, as osc_packet_clone does.
    auto *p = static_cast<t_osc_packet *>(sysmem_newptrclear(sizeof(t_osc_packet)));
    if (p)
        osc_packet_init(p, size, 0, nullptr);
    return p;
}

t_osc_packet *osc_packet_allocwithbundleheader(long size, const void *timetag)
{
    auto *p = static_cast<t_osc_packet *>(sysmem_newptrclear(sizeof(t_osc_packet)));
    if (p)
        osc_packet_init(p, size, 1, timetag);
    return p;
}

// Overwrites the buffer pointer without freeing it, so p must not own a buffer at this point. A
// size out of range or a failed allocation leaves an empty packet of capacity 0.
void osc_packet_init(t_osc_packet *p, long size, long bundle, const void *timetag)
{
    if (!p)
        return;
    p->buffer = nullptr;
    p->capacity = 0;
    p->length = 0;
    if (size > 0 && size <= INT32_MAX) {
        p->buffer = static_cast<char *>(sysmem_newptrclear(size));
        if (p->buffer)
            p->capacity = static_cast<int32_t>(size);
    }
    // The header takes 16 bytes; with less capacity none is written and length stays 0.
    if (bundle && p->capacity >= 16)
        p->length = static_cast<int32_t>(osc_util_writeOSCBundleHeader(p->buffer, timetag));
}

// Returns 1 only when the buffer was reallocated, which makes earlier pointers into it stale. 0
// covers an append that fitted as well as one that was not done, so length is what tells them
// apart. bytes must not lie in p's own buffer, since the resize may move it.
long osc_packet_appendptr(t_osc_packet *p, long count, const void *bytes)
{
    if (!p || count <= 0 || !bytes)
        return 0;
    if (static_cast<int64_t>(p->capacity) - p->length >= count) {
        std::memcpy(p->buffer + p->length, bytes, static_cast<size_t>(count));
        p->length += static_cast<int32_t>(count);
        return 0;
    }
    int64_t cap = p->capacity;
    // Grows in whole steps: with capacity and length both 16, a count of 20 gives 16 + 8192 =
    // 8208. Unlike in osc_packet_resize, the bytes past the new length are not cleared.
    while (cap - p->length < count)
        cap += k_packet_step;
    if (cap > INT32_MAX)
        return 0;
    auto *grown = static_cast<char *>(sysmem_resizeptr(p->buffer, static_cast<t_ptr_size>(cap)));
    if (!grown)
        return 0;
    p->buffer = grown;
    p->capacity = static_cast<int32_t>(cap);
    std::memcpy(p->buffer + p->length, bytes, static_cast<size_t>(count));
    p->length += static_cast<int32_t>(count);
    return 1;
}

// Sets the exact capacity, up or down. When the allocation fails the packet stays as it was.
void osc_packet_resize(t_osc_packet *p, long size)
{
    if (!p || size < 0 || size > INT32_MAX || size == p->capacity)
        return;
    if (size == 0) {
        // osc_packet_freecontents clears just the pointer, so both counts are zeroed here;
        // otherwise an append would see room behind a null buffer.
        osc_packet_freecontents(p);
        p->capacity = 0;
        p->length = 0;
        return;
    }
    auto *grown = static_cast<char *>(sysmem_resizeptr(p->buffer, static_cast<t_ptr_size>(size)));
    if (!grown)
        return;
    if (size > p->capacity)
        std::memset(grown + p->capacity, 0, static_cast<size_t>(size - p->capacity));
    p->buffer = grown;
    p->capacity = static_cast<int32_t>(size);
    // Shrinking cuts off data at the end; length must not exceed capacity.
    if (p->length > p->capacity)
        p->length = p->capacity;
}

t_osc_packet *osc_packet_clone(const t_osc_packet *p)
{
    if (!p)
        return nullptr;
    t_osc_packet *copy = osc_packet_alloc(p->capacity);
    if (!copy)
        return nullptr;
    // A copy without its buffer is given up here, so the caller gets a complete clone or null.
    // With equal capacities the copying below has nothing left to allocate.
    if (p->capacity > 0 && !copy->buffer) {
        osc_packet_deepfree(copy);
        return nullptr;
    }
    osc_packet_clonetoexisting(copy, p);
    return copy;
}

// Returns the length of dst after the call: that of src on success, its old one when dst could not
// grow. The capacity of dst never shrinks, and bytes past the copied length keep their content.
long osc_packet_clonetoexisting(t_osc_packet *dst, const t_osc_packet *src)
{
    if (!dst || !src)
        return 0;
    if (dst->capacity < src->capacity) {
        auto *grown = static_cast<char *>(sysmem_resizeptr(dst->buffer, src->capacity));
        if (!grown)
            return dst->length;
        dst->buffer = grown;
        dst->capacity = src->capacity;
    }
    if (src->length > 0)
        std::memcpy(dst->buffer, src->buffer, static_cast<size_t>(src->length));
    dst->length = src->length;
    return dst->length;
}

void osc_packet_freecontents(t_osc_packet *p)
{
    if (!p)
        return;
    sysmem_freeptr(p->buffer);
    p->buffer = nullptr;
}

// Leaves the buffer alone, so whoever still needs to free it must hold its pointer;
// osc_packet_deepfree releases both.
void osc_packet_shallowfree(t_osc_packet *p)
{
    sysmem_freeptr(p);
}

void osc_packet_deepfree(t_osc_packet *p)
{
    if (!p)
        return;
    osc_packet_freecontents(p);
    sysmem_freeptr(p);
}

// Appends one element at *offset: a 4-byte size, the padded address, the padded tags, then the
// data. For "/a" and one long at offset 16, the tags start at 24, the data at 28, the end is 32
// and the size 12. On -4 the offset is unchanged, so earlier elements still count, but *buffer and
// *capacity may be new and must be taken over either way.
t_zov_err osc_util_ZovAtomsToOSCMessage(const char *address, long argc, const t_atom *argv, int32_t *offset,
                                        int32_t *capacity, char **buffer)
{
    if (!offset || !capacity || !buffer || argc < 0 || (argc > 0 && !argv))
        return -4;
    const int32_t w = *offset;
    if (w < 0 || w > *capacity)
        return -4;
    element_writer out{*buffer, *capacity};
    const size_t n = address ? std::strlen(address) : 0;
    const int64_t addr_size = padded(n);
    // A comma, argc tags and a zero, rounded up to a multiple of 4: three atoms need 5 bytes and
    // get 8.
    const int64_t tags_size = (static_cast<int64_t>(argc) + 5) & ~int64_t{3};
    const int64_t tags_at = int64_t{w} + 4 + addr_size;
    int64_t end = tags_at + tags_size;
    // Everything from the offset is zeroed, so padding needs no writes.
    if (!out.reserve(end)) {
        *buffer = out.buf;
        *capacity = out.cap;
        return -4;
    }
    // The caller's buffer may hold older bytes here, as reserve clears only what it adds.
    std::memset(out.buf + w, 0, static_cast<size_t>(out.cap - w));
    if (n)
        std::memcpy(out.buf + w + 4, address, n);
    out.buf[tags_at] = ',';
    // Room for a tag per atom; an atom that encodes to nothing takes no
    // tag, and the unused places are given back once all are written.
    bool failed = false;
    // Like end, this is an offset, because out.buf can change with every reserve.
    int64_t tag = tags_at + 1;
    for (long i = 0; i < argc && !failed; ++i) {
        const t_atom *a = argv + i;
        switch (a->a_type) {
        case ATOM_LONG:
        case ATOM_FLOAT: {
            if (!out.reserve(end + 4)) {
                failed = true;
                // This leaves only the switch; the failed flag is what ends the loop.
                break;
            }
            // Both forms take 4 data bytes, so a wider atom value is narrowed by the cast.
            if (a->a_type == ATOM_LONG) {
                out.buf[tag++] = 'i';
                osc_util_writeInt32(out.buf + end, static_cast<int32_t>(a->a_w.w_long));
            } else {
                out.buf[tag++] = 'f';
                osc_util_writeFloat(out.buf + end, static_cast<float>(a->a_w.w_float));
            }
            end += 4;
            break;
        }
        case ATOM_SYMBOL:
        case ATOM_OBJECT: {
            char *owned = nullptr;
            const char *text;
            if (a->a_type == ATOM_SYMBOL) {
                text = a->a_w.w_sym && a->a_w.w_sym->s_name ? a->a_w.w_sym->s_name : "";
            } else {
                // A null object is dropped silently, a refused one with a post. Neither has
                // written a tag yet, so tags and data stay in step.
                if (!a->a_w.w_obj)
                    break;
                if (!object_text(a->a_w.w_obj, &owned)) {
                    cpost("ZovAtomsToOSCMessage: dropped invalid OBJ value");
                    break;
                }
                text = owned;
            }
            const size_t len = std::strlen(text);
            if (!out.reserve(end + padded(len))) {
                sysmem_freeptr(owned);
                failed = true;
                break;
            }
            out.buf[tag++] = 's';
            // Only the characters are copied; the zeros after them come from the cleared buffer.
            // The returned size equals the padded(len) reserved above.
            end += osc_util_writeString(out.buf + end, static_cast<long>(len), text);
            sysmem_freeptr(owned);
            break;
        }
        default:
            break; // not encodable: no tag, no bytes
        }
    }
    *buffer = out.buf;
    *capacity = out.cap;
    if (failed)
        return -4;
    // With three atoms of which two were dropped, 8 bytes were set aside but a comma and one tag
    // need padded(2) = 4, so the data moves down by 4.
    const int64_t spare = tags_size - padded(static_cast<size_t>(tag - tags_at));
    if (spare > 0) {
        char *data = out.buf + tags_at + tags_size;
        // The two ranges can overlap, hence memmove; the vacated tail is then cleared.
        std::memmove(data - spare, data, static_cast<size_t>(end - (tags_at + tags_size)));
        end -= spare;
        std::memset(out.buf + end, 0, static_cast<size_t>(spare));
    }
    // The size leaves out its own 4 bytes and is written last, once end is final.
    osc_util_writeInt32(out.buf + w, static_cast<int32_t>(end - w - 4));
    *offset = static_cast<int32_t>(end);
    return ERR_NONE;
}

}
