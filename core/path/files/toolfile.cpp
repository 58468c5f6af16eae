// Tool files: reads and writes through a 512-byte buffer, or reads straight
// from a memory handle once the file has been swallowed.
#include "zov/toolfile.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <mutex>

namespace {

// Gives byte-by-byte access to a file through a small buffer, or to a block of memory through the
// same read calls. One position pointer serves both: it runs through the buffer for files and
// through the locked handle for memory. Reading refills the buffer when it runs out, and writing
// flushes it when it is full, on a seek and on free. A file open for reading can be swallowed into
// memory midway, after which the file is closed and reading goes on from the handle.
t_class *s_toolfile_class = nullptr;

t_toolfile *alloc()
{
    toolfile_initclass();
    auto *x = static_cast<t_toolfile *>(object_alloc(s_toolfile_class));
    if (!x)
        return nullptr;
    x->t_file = nullptr;
    x->t_eof = x->t_write = x->t_path = 0;
    // Position and read limit start out equal, so the first read goes to the file. The null write
    // limit marks the tool file as not writable until toolfile_new sets one.
    x->t_pos = x->t_readlimit = x->t_buffer;
    x->t_writelimit = nullptr;
    x->t_err = 0;
    x->t_readfailed = 0;
    x->t_handle = nullptr;
    x->t_lockstate = 0;
    x->t_keepfile = 0;
    x->t_header = 0;
    return x;
}

// Writes what the buffer holds; false when the write failed.
bool flush(t_toolfile *x)
{
    t_ptr_uint n = static_cast<t_ptr_uint>(x->t_pos - x->t_buffer);
    // The position is reset before the write, so n must be taken first. A short write counts as a
    // failure too, and t_err keeps the -1 for toolfile_error.
    x->t_pos = x->t_buffer;
    if (!n || !x->t_file)
        return true;
    t_ptr_uint written = n;
    if (sysfile_write(x->t_file, &written, x->t_buffer) || written != n) {
        x->t_err = -1;
        return false;
    }
    return true;
}

// Makes the tool file read the handle from its start.
void over_handle(t_toolfile *x, t_handle h, long length)
{
    x->t_handle = h;
    // The position points straight into the block, so the handle must stay locked while it is
    // read. The earlier lock state is kept for toolfile_free to restore.
    x->t_lockstate = static_cast<int16_t>(sysmem_lockhandle(h, 1) ? 1 : 0);
    x->t_pos = *h;
    x->t_readlimit = *h + length;
    x->t_writelimit = nullptr;
    x->t_keepfile = 1;
}

// The constructor made by name: the name comes as a symbol.
void *new_by_name(t_symbol *name, long path, long type)
{
    return name ? toolfile_new(name->s_name, static_cast<short>(path), static_cast<uint32_t>(type)) : nullptr;
}

} // namespace

extern "C" {

void toolfile_initclass(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        t_class *c = class_new("toolfile", fn_cast<method>(new_by_name), fn_cast<method>(toolfile_free),
                               sizeof(t_toolfile), nullptr, ATOM_SYMBOL, ATOM_LONG, ATOM_LONG, 0);
        if (!c)
            return;
        class_register(gensym("box"), c);
        s_toolfile_class = c;
    });
}

// A nonzero type creates the file for writing and cuts it to length zero; a zero type opens an
// existing file for reading.
t_toolfile *toolfile_new(const char *name, short path, uint32_t type)
{
    t_filehandle f = nullptr;
    if (type) {
        if (path_createsysfile(name, path, type, &f))
            return nullptr;
        sysfile_seteof(f, 0);
    } else if (path_opensysfile(name, path, &f, PATH_READ_PERM)) {
        return nullptr;
    }
    t_toolfile *x = alloc();
    if (!x) {
        // No tool file exists yet to own the open file, so it is closed here.
        sysfile_close(f);
        return nullptr;
    }
    x->t_file = f;
    x->t_path = path;
    if (type) {
        x->t_write = 1;
        x->t_writelimit = x->t_buffer + TOOLFILE_BUFSIZE;
    }
    return x;
}

// The length must not exceed the handle's size, since it sets the read limit. The handle is not
// freed by toolfile_free; toolfile_freedata does that.
t_toolfile *toolfile_fromhandle(t_handle h, long length)
{
    if (!h)
        return nullptr;
    t_toolfile *x = alloc();
    if (x)
        over_handle(x, h, length);
    return x;
}

long toolfile_getc(t_toolfile *x)
{
    if (!x || x->t_eof)
        return -1;
    // The cast keeps a byte of 0xFF as 255, apart from the -1 that means the end.
    if (x->t_pos < x->t_readlimit)
        return static_cast<unsigned char>(*x->t_pos++);
    // A handle has nothing to refill from, and after a failed read the file is not asked again
    // until a seek clears the mark.
    if (x->t_handle || x->t_readfailed || !x->t_file) {
        x->t_eof = 1;
        return -1;
    }
    t_ptr_uint n = TOOLFILE_BUFSIZE;
    if (sysfile_read(x->t_file, &n, x->t_buffer))
        x->t_readfailed = 1; // the bytes that came are still used
    if (!n) {
        x->t_eof = 1;
        return -1;
    }
    x->t_pos = x->t_buffer;
    x->t_readlimit = x->t_buffer + n;
    return static_cast<unsigned char>(*x->t_pos++);
}

// A result below count means the end was reached early. No terminating zero is added.
long toolfile_fread(t_toolfile *x, char *buf, long count)
{
    long n = 0;
    for (; n < count; ++n) {
        long c = toolfile_getc(x);
        if (c < 0)
            break;
        buf[n] = static_cast<char>(c);
    }
    return n;
}

long toolfile_putc(t_toolfile *x, long c)
{
    if (!x || !x->t_writelimit)
        return -1;
    // The flush waits for the byte that no longer fits: 512 bytes fill the buffer and the 513th
    // writes them out.
    if (x->t_pos >= x->t_writelimit && !flush(x))
        return -1;
    *x->t_pos++ = static_cast<char>(c);
    return 0;
}

// On failure the result is the index of the first byte not accepted.
long toolfile_fwrite(t_toolfile *x, const char *buf, long count)
{
    for (long i = 0; i < count; ++i)
        if (toolfile_putc(x, static_cast<unsigned char>(buf[i])))
            return i;
    return count;
}

void toolfile_seek(t_toolfile *x, long offset)
{
    if (!x)
        return;
    // Buffered bytes belong at the old position, so they must be written before the file position
    // moves.
    if (x->t_write)
        flush(x);
    if (x->t_handle) {
        x->t_pos = *x->t_handle + offset;
    } else if (x->t_file) {
        sysfile_setpos(x->t_file, SYSFILE_FROMSTART, offset);
        if (!x->t_write)
            x->t_pos = x->t_readlimit = x->t_buffer;
    }
    x->t_eof = 0;
    x->t_readfailed = 0;
}

long toolfile_length(t_toolfile *x)
{
    if (!x)
        return 0;
    if (x->t_handle)
        return static_cast<long>(sysmem_handlesize(x->t_handle));
    t_ptr_uint n = 0;
    if (x->t_file)
        sysfile_geteof(x->t_file, &n);
    return static_cast<long>(n);
}

long toolfile_error(t_toolfile *x)
{
    return x ? x->t_err : -1;
}

void toolfile_burp(t_toolfile *x)
{
    if (!x || !x->t_file || x->t_write)
        return;
    // What the buffer holds comes first: it was read from the file already.
    t_ptr_uint pos = 0, eof = 0;
    sysfile_getpos(x->t_file, &pos);
    sysfile_geteof(x->t_file, &eof);
    // If 12 bytes of a 1000-byte file were read, the buffer still holds 500 and the file position
    // is 512. The rest is 488, so the handle gets 988 bytes and the first 12 are not in it.
    long buffered = static_cast<long>(x->t_readlimit - x->t_pos);
    t_ptr_uint rest = eof > pos ? eof - pos : 0;
    t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(buffered + static_cast<long>(rest)));
    // Nothing has changed yet, so without memory the tool file simply goes on reading from the
    // file.
    if (!h)
        return;
    if (buffered)
        sysmem_copyptr(x->t_pos, *h, buffered);
    t_ptr_uint n = rest;
    if (rest)
        sysfile_read(x->t_file, &n, *h + buffered);
    sysfile_close(x->t_file);
    x->t_file = nullptr;
    // n is what the read delivered, so a short read lowers the limit and the unfilled end of the
    // handle is never read.
    over_handle(x, h, buffered + static_cast<long>(n));
    x->t_err = 0;
    x->t_eof = x->t_write = x->t_path = 0;
}

void toolfile_freedata(t_toolfile *x)
{
    if (!x || !x->t_handle)
        return;
    sysmem_lockhandle(x->t_handle, 0);
    sysmem_freehandle(x->t_handle);
    x->t_handle = nullptr;
    // The old pointers led into the freed block; equal pointers into the buffer make the next read
    // report the end.
    x->t_pos = x->t_readlimit = x->t_buffer;
}

long toolfile_check(t_toolfile *x, long header)
{
    if (x)
        x->t_header = header;
    return header == 2 || header == 3 ? 0 : 1;
}

// This is the class's free function, so it releases what the object holds and not the object
// itself. A handle only gets its earlier lock state back.
void toolfile_free(t_toolfile *x)
{
    if (!x)
        return;
    if (x->t_write) {
        flush(x);
        if (x->t_file)
            sysfile_close(x->t_file);
    } else if (x->t_handle) {
        sysmem_lockhandle(x->t_handle, x->t_lockstate);
    } else if (x->t_file && !x->t_keepfile) {
        sysfile_close(x->t_file);
    }
    x->t_file = nullptr;
}

}
