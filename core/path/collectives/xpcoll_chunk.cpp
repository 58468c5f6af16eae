// Chunks of a collective file: reading them from the file or from their
// parent's data, and writing them with their length filled in afterwards.
#include "core/path/collectives/xpcoll.h"

#include "zov/charset.h"
#include "zov/sysmem.h"

#include <cstring>

uint32_t xp_be32(const char *p)
{
    auto *u = reinterpret_cast<const uint8_t *>(p);
    return (uint32_t(u[0]) << 24) | (uint32_t(u[1]) << 16) | (uint32_t(u[2]) << 8) | uint32_t(u[3]);
}

void xp_putbe32(char *p, uint32_t v)
{
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}

namespace {

long chunk_from_parent(t_xpchunk *parent, t_xpchunk *chunk)
{
    size_t left = parent->size - parent->pos;
    if (!left)
        return XPCHUNK_END;
    if (left < 8)
        return XPCHUNK_BAD;
    const char *head = parent->data + parent->pos;
    uint32_t length = xp_be32(head + 4);
    if (length < 8 || length > left)
        return XPCHUNK_BAD;
    chunk->tag = xp_be32(head);
    chunk->data = head + 8;
    chunk->size = length - 8;
    chunk->pos = 0;
    chunk->owned = false;
    parent->pos += length;
    return 0;
}

long chunk_from_file(t_filehandle f, t_xpchunk *chunk)
{
    char head[8];
    t_ptr_uint n = sizeof head;
    if (sysfile_read(f, &n, head) || n != sizeof head)
        return XPCHUNK_END;
    uint32_t length = xp_be32(head + 4);
    t_ptr_uint pos = 0, eof = 0;
    if (length < 8 || sysfile_getpos(f, &pos) || sysfile_geteof(f, &eof) || pos > eof || length - 8 > eof - pos)
        return XPCHUNK_BAD; // checked before allocating: a wild length costs nothing
    size_t size = length - 8;
    char *data = static_cast<char *>(sysmem_newptr(size ? size : 1));
    if (!data)
        return XPCHUNK_END;
    n = size;
    if (size && (sysfile_read(f, &n, data) || n != size)) {
        sysmem_freeptr(data);
        return XPCHUNK_END;
    }
    chunk->tag = xp_be32(head);
    chunk->data = data;
    chunk->size = size;
    chunk->pos = 0;
    chunk->owned = true;
    return 0;
}

} // namespace

extern "C" {

long xpcoll_getchunk(t_xpcoll *x, t_xpchunk *parent, t_xpchunk *chunk)
{
    if (!chunk)
        return XPCHUNK_END;
    if (parent)
        return chunk_from_parent(parent, chunk);
    return x && x->c_file ? chunk_from_file(x->c_file, chunk) : XPCHUNK_END;
}

void xpcoll_getchunkstring(t_xpchunk *chunk, char *buffer)
{
    buffer[0] = 0;
    if (!chunk || chunk->pos >= chunk->size)
        return;
    const char *text = chunk->data + chunk->pos;
    size_t left = chunk->size - chunk->pos;
    const void *zero = std::memchr(text, 0, left);
    size_t len = zero ? static_cast<size_t>(static_cast<const char *>(zero) - text) : left;
    if (len > XPCOLL_TEXT_MAX)
        len = XPCOLL_TEXT_MAX;
    std::memcpy(buffer, text, len);
    buffer[len] = 0;
    chunk->pos = chunk->size;
    char *conformed = nullptr;
    long size = 0;
    if (zovstring_conform(buffer, static_cast<long>(len), &conformed, &size)) {
        std::strncpy(buffer, conformed, XPCOLL_TEXT_MAX);
        buffer[XPCOLL_TEXT_MAX] = 0;
        sysmem_freeptr(conformed);
    }
}

void xpcoll_freechunk(t_xpchunk *chunk)
{
    if (chunk && chunk->owned)
        sysmem_freeptr(const_cast<char *>(chunk->data));
    if (chunk)
        *chunk = t_xpchunk{};
}

long xpcoll_readheader(t_xpcoll *x, uint64_t *offset)
{
    if (!x || !x->c_file || sysfile_setpos(x->c_file, SYSFILE_FROMSTART, 0))
        return -1;
    t_xpchunk head;
    if (xpcoll_getchunk(x, nullptr, &head))
        return -1;
    long err = -1;
    if (head.size >= 8) {
        *offset = (uint64_t(xp_be32(head.data)) << 32) | xp_be32(head.data + 4);
        err = 0;
    }
    xpcoll_freechunk(&head);
    return err;
}

void xpcoll_writebytes(t_xpcoll *x, const void *bytes, size_t n)
{
    if (x->c_writeerr || !n)
        return; // the file is already wrong; nothing more is added to it
    t_ptr_uint count = n;
    t_zov_err err = sysfile_write(x->c_file, &count, bytes);
    if (err || count != n)
        x->c_writeerr = err ? static_cast<short>(err) : short(ERR_FAILED);
}

void xpcoll_writechunk(t_xpcoll *x, uint32_t tag, void (*writer)(t_xpcoll *, void *), void *arg)
{
    t_ptr_uint start = 0, end = 0;
    if (sysfile_getpos(x->c_file, &start) && !x->c_writeerr)
        x->c_writeerr = ERR_FAILED;
    char head[8];
    xp_putbe32(head, tag);
    xp_putbe32(head + 4, 0);
    xpcoll_writebytes(x, head, sizeof head);
    if (writer)
        writer(x, arg);
    if (x->c_writeerr)
        return;
    if (sysfile_getpos(x->c_file, &end) || end - start > UINT32_MAX) {
        x->c_writeerr = ERR_FAILED;
        return;
    }
    xp_putbe32(head + 4, static_cast<uint32_t>(end - start));
    if (sysfile_setpos(x->c_file, SYSFILE_FROMSTART, static_cast<t_ptr_int>(start))) {
        x->c_writeerr = ERR_FAILED;
        return;
    }
    xpcoll_writebytes(x, head, sizeof head);
    if (sysfile_setpos(x->c_file, SYSFILE_FROMSTART, static_cast<t_ptr_int>(end)) && !x->c_writeerr)
        x->c_writeerr = ERR_FAILED;
}

void xpcoll_writechunkstring(t_xpcoll *x, uint32_t tag, const char *text)
{
    size_t len = std::strlen(text);
    size_t padded = (len + 1 + 3) & ~size_t(3);
    std::vector<char> data(padded, 0);
    std::memcpy(data.data(), text, len);
    struct field {
        const char *bytes;
        size_t n;
    } f{data.data(), padded};
    xpcoll_writechunk(
        x, tag, [](t_xpcoll *c, void *a) {
            auto *p = static_cast<field *>(a);
            xpcoll_writebytes(c, p->bytes, p->n);
        },
        &f);
}

}
