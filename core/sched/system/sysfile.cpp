// File streams over a file, a caller's handle or a caller's block, and the
// text reader and writer on top of them.
#include "zov/sysfile.h"

#include "core/sched/system/sysfile_text.h"
#include "platform/files/files.h"
#include "zov/charset.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstring>

static_assert(sizeof(_filestruct) == 48, "the open-stream record is 48 bytes");

const char *s_lb_native = "\n";
const char *s_lb_mac = "\r";
const char *s_lb_pc = "\r\n";
const char *s_lb_unix = "\n";

namespace {

// A single platform request moves at most this many bytes.
constexpr t_ptr_uint kMaxRequest = 4294967295ULL;
constexpr t_ptr_uint kChunk = 4096;

// f_memory decides the kind of stream. When it is set, f_position is the position; otherwise the
// platform keeps the position in the fork and f_position is not consulted.
bool is_memory(t_filehandle f)
{
    return f->f_memory != nullptr;
}

bool is_section(t_filehandle f)
{
    return f->f_flags & SYSFILE_SUBFILE;
}

// Bytes the memory block holds; a caller's block holds exactly what it
// was opened with.
t_ptr_uint block_size(t_filehandle f)
{
    // A plain block cannot be asked for its size, so the size follows f_length. Once
    // sysfile_seteof shortens such a stream from 100 to 40 bytes, a later request for 60 fails.
    if (f->f_flags & SYSFILE_MEM_PTR)
        return f->f_sectionstart + f->f_length;
    return static_cast<t_ptr_uint>(sysmem_handlesize(f->f_memory));
}

uint64_t fork_pos(t_filehandle f)
{
    uint64_t pos = 0;
    platform_files_getpos(f->f_fork, &pos);
    return pos;
}

t_filehandle new_memory_stream(t_handle h, long flags, t_ptr_uint length)
{
    auto *f = static_cast<t_filehandle>(sysmem_newptrclear(sizeof(_filestruct)));
    if (!f)
        return nullptr;
    // The record starts zeroed, so position and section start are 0 and there is no owner.
    f->f_flags = static_cast<uint32_t>(flags);
    f->f_memory = h;
    f->f_length = length;
    return f;
}

// The stream's end moves to its position (after a copy or a text write).
void end_at_position(t_filehandle f)
{
    if (!is_memory(f)) {
        platform_files_setsize(f->f_fork, fork_pos(f));
        return;
    }
    if (block_size(f) >= f->f_sectionstart + f->f_position)
        f->f_length = f->f_position;
}

t_zov_err write_memory(t_filehandle f, t_ptr_uint *count, const void *buf)
{
    if (!(f->f_flags & SYSFILE_WRITE))
        return ERR_FAILED;
    t_ptr_uint n = *count;
    t_ptr_uint room = f->f_length > f->f_position ? f->f_length - f->f_position : 0;
    // With length 10, position 8 and 5 bytes to write, a growing stream needs 13 bytes and its
    // length becomes 13. A fixed one writes 2 and reports 2 in *count, still with ERR_NONE, so
    // callers must compare the count.
    if (n > room) {
        if (f->f_flags & SYSFILE_GROW) {
            t_ptr_uint need = f->f_sectionstart + f->f_position + n;
            // Asking for twice the need keeps a run of small writes from resizing each time;
            // sysfile_close trims the surplus.
            if (block_size(f) < need && sysmem_resizehandle(f->f_memory, static_cast<t_ptr_size>(need * 2)))
                return ERR_FAILED;
            f->f_length = f->f_position + n;
        } else {
            n = room;
        }
    }
    if (n)
        std::memcpy(*f->f_memory + f->f_sectionstart + f->f_position, buf, static_cast<size_t>(n));
    f->f_position += n;
    *count = n;
    return ERR_NONE;
}

} // namespace

extern "C" {

t_zov_err sysfile_read_possibly_unbuffered(t_filehandle f, t_ptr_uint *count, void *buf, long buffered)
{
    if (!f || !count)
        return ERR_FAILED;
    if (is_memory(f)) {
        // The test comes before the subtraction because the values are unsigned: a position past
        // the end would otherwise wrap to a huge remainder.
        t_ptr_uint left = f->f_length > f->f_position ? f->f_length - f->f_position : 0;
        *count = std::min(*count, left);
        if (*count) {
            std::memcpy(buf, *f->f_memory + f->f_sectionstart + f->f_position, static_cast<size_t>(*count));
            f->f_position += *count;
        }
        // The end of a memory stream is a count of 0 without an error, while a file section
        // reports kPlatformErrEof. Loops that serve both should stop on the count.
        return ERR_NONE;
    }
    if (is_section(f)) {
        // Section bounds are absolute file positions. With start 100, length 50 and the fork at
        // 140, a request for 20 bytes is cut to 10.
        uint64_t pos = fork_pos(f), end = f->f_sectionstart + f->f_length;
        if (pos >= end) {
            *count = 0;
            return kPlatformErrEof;
        }
        *count = std::min<t_ptr_uint>(*count, end - pos);
    }
    // A larger request is shortened rather than refused, and *count tells how much was moved. The
    // platform's last argument has the opposite sense of buffered.
    uint64_t n = std::min(*count, kMaxRequest);
    short err = platform_files_read(f->f_fork, buf, &n, !buffered);
    *count = n;
    return err;
}

t_zov_err sysfile_read(t_filehandle f, t_ptr_uint *count, void *buf)
{
    return sysfile_read_possibly_unbuffered(f, count, buf, 1);
}

t_zov_err sysfile_write_possibly_unbuffered(t_filehandle f, t_ptr_uint *count, const void *buf, long buffered)
{
    if (!f || !count)
        return ERR_FAILED;
    if (is_memory(f))
        return write_memory(f, count, buf);
    // Sections of a file are read-only. A section of a memory stream has already gone to
    // write_memory above.
    if (is_section(f))
        return ERR_FAILED;
    uint64_t n = std::min(*count, kMaxRequest);
    short err = platform_files_write(f->f_fork, buf, &n, !buffered);
    *count = n;
    return err;
}

t_zov_err sysfile_write(t_filehandle f, t_ptr_uint *count, const void *buf)
{
    return sysfile_write_possibly_unbuffered(f, count, buf, 1);
}

t_zov_err sysfile_getpos(t_filehandle f, t_ptr_uint *pos)
{
    if (!f || !pos)
        return ERR_FAILED;
    if (is_memory(f)) {
        *pos = f->f_position;
        return ERR_NONE;
    }
    // Positions are reported relative to the section start; a fork standing before it gives 0
    // instead of wrapping around.
    uint64_t p = 0;
    short err = platform_files_getpos(f->f_fork, &p);
    *pos = p >= f->f_sectionstart ? p - f->f_sectionstart : 0;
    return err;
}

t_zov_err sysfile_getpos_64(t_filehandle f, t_ptr_uint *pos)
{
    return sysfile_getpos(f, pos);
}

t_zov_err sysfile_setpos(t_filehandle f, long mode, t_ptr_int offset)
{
    if (!f)
        return ERR_FAILED;
    if (!is_memory(f) && !is_section(f)) {
        if (mode == SYSFILE_ATMARK)
            return ERR_NONE;
        // For a whole file an unknown mode counts as from the start, and the offset goes to the
        // platform without clamping. The bounded streams below clamp the target and ignore unknown
        // modes.
        int m = mode == SYSFILE_FROMLEOF || mode == SYSFILE_FROMMARK ? static_cast<int>(mode) : SYSFILE_FROMSTART;
        return platform_files_setpos(f->f_fork, m, offset);
    }
    const t_ptr_int length = static_cast<t_ptr_int>(f->f_length);
    t_ptr_int target;
    switch (mode) {
    case SYSFILE_FROMSTART:
        target = offset < 0 ? 0 : std::min(offset, length);
        break;
    case SYSFILE_FROMLEOF:
        // Offsets from the end are meant to be negative: with length 100, -30 gives 70 and -150
        // gives 0, while a positive offset stays at 100.
        target = offset >= 0 ? length : std::max<t_ptr_int>(length + offset, 0);
        break;
    case SYSFILE_FROMMARK: {
        t_ptr_uint cur = 0;
        sysfile_getpos(f, &cur);
        // At or past the end only a backward move moves.
        if (static_cast<t_ptr_int>(cur) >= length && offset >= 0)
            return ERR_NONE;
        // The current position is pulled back to the end before the offset is added. With length
        // 100, a position of 120 and offset -10 give 90, and a position of 90 and offset 20 give
        // 100.
        target = std::clamp<t_ptr_int>(std::min<t_ptr_int>(static_cast<t_ptr_int>(cur), length) + offset, 0,
                                       length);
        break;
    }
    default:
        return ERR_NONE;
    }
    if (is_memory(f)) {
        f->f_position = static_cast<t_ptr_uint>(target);
        return ERR_NONE;
    }
    // target is relative to the section, so its start is added back for the fork.
    return platform_files_setpos(f->f_fork, SYSFILE_FROMSTART,
                                 static_cast<int64_t>(f->f_sectionstart) + target);
}

t_zov_err sysfile_setpos_64(t_filehandle f, long mode, t_ptr_int offset)
{
    return sysfile_setpos(f, mode, offset);
}

t_zov_err sysfile_geteof(t_filehandle f, t_ptr_uint *length)
{
    if (!f || !length)
        return ERR_FAILED;
    if (is_memory(f) || is_section(f)) {
        *length = f->f_length;
        return ERR_NONE;
    }
    uint64_t size = 0;
    short err = platform_files_getsize(f->f_fork, &size);
    *length = err ? 0 : size;
    return err;
}

t_zov_err sysfile_geteof_64(t_filehandle f, t_ptr_uint *length)
{
    return sysfile_geteof(f, length);
}

t_zov_err sysfile_seteof(t_filehandle f, t_ptr_uint length)
{
    if (!f)
        return ERR_FAILED;
    if (!is_memory(f))
        return platform_files_setsize(f->f_fork, length);
    // The end can move only inside the existing block; even a growing stream is not enlarged here.
    if (block_size(f) < f->f_sectionstart + length)
        return ERR_FAILED;
    f->f_length = length;
    // Keeps the position from lying beyond the new end.
    f->f_position = std::min<t_ptr_uint>(f->f_position, length);
    return ERR_NONE;
}

t_zov_err sysfile_close(t_filehandle f)
{
    if (!f)
        return ERR_FAILED;
    t_zov_err err = ERR_NONE;
    if (is_memory(f)) {
        if (!(f->f_flags & SYSFILE_NO_FREE)) {
            // Gives back the surplus that write_memory's doubling left. SYSFILE_NO_FREE skips this
            // trim as well as the release.
            if (f->f_flags & SYSFILE_GROW)
                sysmem_resizehandle(f->f_memory, static_cast<t_ptr_size>(f->f_sectionstart + f->f_length));
            if ((f->f_flags & (SYSFILE_MEM_HANDLE | SYSFILE_OWN_HANDLE)) == SYSFILE_MEM_HANDLE)
                ; // the caller's handle stays the caller's
            else if (f->f_flags & SYSFILE_MEM_PTR)
                sysmem_freeptr(f->f_memory); // the pseudo handle, never the caller's block
            else
                sysmem_freehandle(f->f_memory); // resource handles are plain handles here
        }
        f->f_memory = nullptr;
    } else if (!(f->f_flags & SYSFILE_LEAVE_FORK_OPEN)) {
        err = platform_files_close(f->f_fork);
    }
    // The owner is told after the storage has been dealt with but before the record goes. The
    // stream pointer is dead after this call even when an error is returned.
    if (f->f_owner)
        object_method(f->f_owner, gensym("fclose"));
    sysmem_freeptr(f);
    return err;
}

void sysfile_setobject(t_filehandle f, t_object *owner)
{
    if (f)
        f->f_owner = owner;
}

void sysfile_subfile(t_filehandle f, t_ptr_uint start, t_ptr_uint length)
{
    if (!f)
        return;
    // The range must lie within the file or block, because reads take their bounds from it. From
    // here on position 0 means start.
    f->f_flags |= SYSFILE_SUBFILE;
    f->f_sectionstart = start;
    f->f_length = length;
    f->f_position = 0;
    if (!is_memory(f))
        platform_files_setpos(f->f_fork, SYSFILE_FROMSTART, static_cast<int64_t>(start));
}

t_zov_err sysfile_openhandle(t_handle h, long flags, t_filehandle *f)
{
    // The handle must outlive the stream. It stays with the caller at close unless flags include
    // SYSFILE_OWN_HANDLE.
    if (!f)
        return ERR_FAILED;
    *f = new_memory_stream(h, flags | SYSFILE_MEM_HANDLE, static_cast<t_ptr_uint>(sysmem_handlesize(h)));
    return *f ? ERR_NONE : ERR_FAILED;
}

t_zov_err sysfile_openptrsize(char *p, t_ptr_uint length, long flags, t_filehandle *f)
{
    // Growth is refused because write_memory grows by resizing a handle, and a caller's plain
    // block is not one.
    if (!f || (flags & SYSFILE_GROW))
        return ERR_FAILED;
    // A one-word pseudo handle lets both memory kinds share the handle path.
    auto pseudo = static_cast<t_handle>(sysmem_newptr(sizeof(char *)));
    if (!pseudo)
        return ERR_FAILED;
    *pseudo = p;
    *f = new_memory_stream(pseudo, flags | SYSFILE_MEM_PTR, length);
    if (!*f) {
        sysmem_freeptr(pseudo);
        return ERR_FAILED;
    }
    return ERR_NONE;
}

t_zov_err sysfile_readtohandle(t_filehandle f, t_handle *h)
{
    if (!h)
        return ERR_FAILED;
    // The handle is sized for the whole stream, but reading begins at the current position, so the
    // stream should stand at its start. If the read fails, *h still holds the new handle and the
    // caller has to free it.
    t_ptr_uint length = 0;
    sysfile_geteof(f, &length);
    *h = sysmem_newhandle(static_cast<t_ptr_size>(length));
    if (!*h)
        return ERR_FAILED;
    return length ? sysfile_read(f, &length, **h) : t_zov_err{ERR_NONE};
}

t_zov_err sysfile_readtoptr(t_filehandle f, char **p)
{
    if (!p)
        return ERR_FAILED;
    *p = nullptr;
    t_ptr_uint length = 0;
    sysfile_geteof(f, &length);
    // Unlike sysfile_readtohandle, an empty stream is a failure here and leaves *p null. The block
    // gets no terminating zero, and it stays with the caller even if the read below fails.
    if (!length)
        return ERR_FAILED;
    *p = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(length)));
    if (!*p)
        return ERR_FAILED;
    return sysfile_read(f, &length, *p);
}

t_zov_err sysfile_spoolcopy(t_filehandle src, t_filehandle dst, t_ptr_uint count)
{
    if (!src || !dst)
        return ERR_FAILED;
    // 0 stands for the full length of src, not for what remains after its position; the loop then
    // simply ends early when the reads run dry.
    if (count == 0) {
        if (t_zov_err err = sysfile_geteof(src, &count))
            return err;
    }
    char buf[kChunk];
    while (count) {
        t_ptr_uint n = std::min(count, kChunk);
        sysfile_read(src, &n, buf); // errors neither stop the copy nor are reported
        if (!n)
            break;
        // The write gets its own count, so count goes down by the bytes read, even after a short
        // write. A copy of 10,000 bytes runs as 4,096, 4,096 and 1,808.
        t_ptr_uint w = n;
        sysfile_write(dst, &w, buf);
        count -= n;
    }
    // Cuts off whatever dst held beyond the copied bytes, also when nothing was copied.
    end_at_position(dst);
    return ERR_NONE;
}

t_zov_err sysfile_spoolcopy_64(t_filehandle src, t_filehandle dst, t_ptr_uint count)
{
    return sysfile_spoolcopy(src, dst, count);
}

t_zov_err sysfile_readtextfile_low(t_filehandle f, t_handle h, t_ptr_uint maxlen, long flags)
{
    if (!f || !h)
        return ERR_FAILED;
    // The reader resizes the handle, so it is unlocked for the call; the earlier lock state is put
    // back on success and failure alike.
    long was_locked = sysmem_lockhandle(h, 0);
    t_zov_err err = sysfile_text_read(f, h, maxlen, flags);
    sysmem_lockhandle(h, was_locked);
    return err;
}

t_zov_err sysfile_readtextfile(t_filehandle f, t_handle h, t_ptr_uint maxlen, long flags)
{
    if (!f || !h)
        return ERR_FAILED;
    // With this flag the bytes keep the file's own encoding: line breaks may be converted, but the
    // UTF-8 step is left out.
    if (flags & TEXT_ENCODING_USE_FILE)
        return sysfile_readtextfile_low(f, h, maxlen, flags);
    long was_locked = sysmem_lockhandle(h, 0);
    t_zov_err err;
    // The check reads two bytes and then restores the position, so the read that follows still
    // sees the mark.
    if (sysfile_text_starts_utf16(f)) {
        // UTF-16 is decoded first: its CR and LF are two bytes each.
        err = sysfile_text_read(f, h, maxlen, 0);
        if (err == ERR_NONE)
            err = sysfile_text_to_utf8(h);
        if (err == ERR_NONE)
            err = sysfile_text_convert_breaks(h, flags);
    } else {
        err = sysfile_text_read(f, h, maxlen, flags);
        if (err == ERR_NONE)
            err = sysfile_text_to_utf8(h);
    }
    sysmem_lockhandle(h, was_locked);
    return err;
}

t_zov_err sysfile_writetextfile(t_filehandle f, t_handle h, long flags)
{
    // Nothing to write counts as success here, whereas the readers fail on a null argument.
    if (!f || !h)
        return ERR_NONE;
    long was_locked = sysmem_lockhandle(h, 1);
    t_zov_err err = sysfile_text_write(f, h, flags);
    // Drops the old tail when the new text is shorter than the previous contents. After a failed
    // write the end is left alone.
    if (err == ERR_NONE)
        end_at_position(f);
    sysmem_lockhandle(h, was_locked);
    return err;
}

// Returns 0 on success and 1 on failure, with *h and *size untouched on failure. On success the
// caller owns *h; with a null h the text is read and discarded, which still tests that it can be
// loaded.
short readtohandle(const char *name, short path, t_handle *h, long *size)
{
    t_filehandle f = nullptr;
    if (path_opensysfile(name, path, &f, PATH_READ_PERM)) {
        object_error(nullptr, "%s: can't open", name ? name : "");
        return 1;
    }
    t_ptr_uint length = 0;
    sysfile_geteof(f, &length);
    // The file's length is just a first size; sysfile_readtextfile resizes the handle to the
    // converted text.
    t_handle text = sysmem_newhandle(static_cast<t_ptr_size>(length));
    if (!text) {
        object_error(nullptr, "Not enough memory to open %s", name);
        sysfile_close(f);
        return 1;
    }
    if (sysfile_readtextfile(f, text, 0, TEXT_LB_NATIVE)) {
        object_error(nullptr, "%s: read failed", name);
        sysmem_freehandle(text);
        sysfile_close(f);
        return 1;
    }
    sysfile_close(f);
    // Taken after conversion, so it can differ from the file's length: the four bytes a, CR, LF, b
    // come out as three with the native break.
    if (size)
        *size = static_cast<long>(sysmem_handlesize(text));
    if (h)
        *h = text;
    else
        sysmem_freehandle(text);
    return 0;
}

}
