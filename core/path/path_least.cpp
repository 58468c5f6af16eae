// Files opened by name and folder, and the text reader and writer over
// them, in the least form the dictionary files need until the path system
// and the file streams exist: file streams only (no memory streams, no
// sections, no collectives), and a folder is either path 0 (the name is a
// full or current-folder name) or an identifier of core/path/locatefile.h.
#include "core/path/locatefile.h"

#include "zov/charset.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The open-file record; its layout is that of every open stream.
struct _filestruct {
    int32_t f_fork;        // the file descriptor
    uint32_t f_flags;
    uint64_t f_sectionstart;
    uint64_t f_length;
    uint64_t f_position;
    t_handle f_memory;     // null: a file stream
    t_object *f_owner;
};
static_assert(sizeof(_filestruct) == 48, "the open-file record is 48 bytes");

namespace {

constexpr size_t kChunk = 4096;

short platform_error(int e)
{
    return static_cast<short>(e ? -e : -1);
}

// The file's full name, or false when the folder is unknown.
bool full_name(const char *name, short path, std::string *out)
{
    if (!name || !*name)
        return false;
    if (path == 0 || name[0] == '/') {
        *out = name;
        return true;
    }
    std::string folder;
    if (!path_folder_of(path, &folder))
        return false;
    *out = folder + "/" + name;
    return true;
}

short open_record(const std::string &file, int oflags, t_filehandle *f)
{
    int fd = ::open(file.c_str(), oflags | O_CLOEXEC, 0666);
    if (fd < 0)
        return platform_error(errno);
    auto *rec = static_cast<_filestruct *>(sysmem_newptrclear(sizeof(_filestruct)));
    if (!rec) {
        ::close(fd);
        return -1;
    }
    rec->f_fork = fd;
    *f = rec;
    return 0;
}

// Reads up to count bytes, retrying short reads; the number read, or -1.
long long read_some(int fd, char *dst, size_t count)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd, dst + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long long>(done);
}

bool write_all(int fd, const char *src, size_t count)
{
    while (count > 0) {
        ssize_t n = ::write(fd, src, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        src += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// The break that CR, LF and CR LF become, or null without a break bit.
const char *line_break(long flags)
{
    if (flags & TEXT_LB_NATIVE)
        return "\n";
    if (flags & TEXT_LB_MAC)
        return "\r";
    if (flags & TEXT_LB_PC)
        return "\r\n";
    if (flags & TEXT_LB_UNIX)
        return "\n";
    return nullptr;
}

t_zov_err read_text_low(t_filehandle f, t_handle h, t_ptr_size maxlen, long flags)
{
    struct stat st;
    t_ptr_size length = fstat(f->f_fork, &st) == 0 ? static_cast<t_ptr_size>(st.st_size) : 0;
    t_ptr_size wanted = (maxlen > 0 && length >= maxlen) ? maxlen : length;
    t_ptr_size z = (flags & TEXT_NULL_TERMINATE) ? 1 : 0;
    if (sysmem_resizehandle(h, wanted + z))
        return ERR_FAILED;
    const char *brk = line_break(flags);
    t_ptr_size out = 0;
    if (!brk) {
        long long n = read_some(f->f_fork, *h, static_cast<size_t>(wanted));
        if (n < 0)
            return ERR_FAILED;
        out = n;
    } else {
        size_t brklen = std::strlen(brk);
        char chunk[kChunk];
        bool after_cr = false;
        for (;;) {
            long long n = read_some(f->f_fork, chunk, sizeof chunk);
            if (n < 0)
                return ERR_FAILED;
            if (n == 0)
                break;
            for (long long i = 0; i < n; ++i) {
                char c = chunk[i];
                const char *put = &chunk[i];
                size_t putlen = 1;
                if (c == '\r') {
                    put = brk;
                    putlen = brklen;
                    after_cr = true;
                } else if (c == '\n') {
                    putlen = after_cr ? 0 : brklen;
                    put = brk;
                    after_cr = false;
                } else {
                    after_cr = false;
                }
                if (out + static_cast<t_ptr_size>(putlen) > sysmem_handlesize(h)) {
                    t_ptr_size grow = out + static_cast<t_ptr_size>(putlen) + (brklen == 2 ? 32 : 0) + z;
                    if (sysmem_resizehandle(h, grow))
                        return ERR_FAILED;
                }
                std::memcpy(*h + out, put, putlen);
                out += static_cast<t_ptr_size>(putlen);
            }
        }
    }
    if (z || out < sysmem_handlesize(h)) {
        if (sysmem_resizehandle(h, out + z))
            return ERR_FAILED;
        if (z)
            (*h)[out] = 0;
    }
    return ERR_NONE;
}

bool starts_with_bom(const char *p, t_ptr_size size)
{
    return size >= 3 && static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
           static_cast<unsigned char>(p[2]) == 0xBF;
}

t_zov_err to_utf8(t_handle h)
{
    t_ptr_size size = sysmem_handlesize(h);
    if (size == 0)
        return ERR_NONE;
    t_symbol *encoding = charset_whichencoding(*h, static_cast<long>(size), nullptr);
    if (encoding == gensym("binary"))
        return ERR_FAILED;
    if (encoding == gensym("utf-8")) {
        if (starts_with_bom(*h, size)) {
            std::memmove(*h, *h + 3, static_cast<size_t>(size - 3));
            sysmem_resizehandle(h, size - 3);
        }
        return ERR_NONE;
    }
    t_charset_converter *conv = charset_converter_new(encoding, gensym("utf-8"));
    if (!conv)
        return ERR_FAILED;
    char *converted = nullptr;
    long convlen = 0;
    t_zov_err err = charset_converter_convert(conv, *h, static_cast<long>(size), &converted, &convlen);
    object_free(conv);
    if (err != ERR_NONE || !converted)
        return ERR_FAILED;
    long skip = starts_with_bom(converted, convlen) ? 3 : 0;
    if (sysmem_resizehandle(h, convlen - skip)) {
        sysmem_freeptr(converted);
        return ERR_FAILED;
    }
    std::memcpy(*h, converted + skip, static_cast<size_t>(convlen - skip));
    sysmem_freeptr(converted);
    return ERR_NONE;
}

} // namespace

extern "C" {

short path_opensysfile(const char *name, short path, t_filehandle *f, short perm)
{
    if (!f)
        return -1;
    *f = nullptr;
    std::string file;
    if (!full_name(name, path, &file))
        return -1;
    int oflags = perm == PATH_RW_PERM ? O_RDWR : perm == PATH_WRITE_PERM ? O_WRONLY : O_RDONLY;
    return open_record(file, oflags, f);
}

short path_createsysfile(const char *name, short path, uint32_t type, t_filehandle *f)
{
    (void)type; // this platform keeps no type codes
    if (!f)
        return -1;
    *f = nullptr;
    std::string file;
    if (!full_name(name, path, &file))
        return -1;
    return open_record(file, O_RDWR | O_CREAT, f);
}

t_zov_err sysfile_close(t_filehandle f)
{
    if (!f)
        return ERR_FAILED;
    t_zov_err err = ERR_NONE;
    if (::close(f->f_fork) != 0)
        err = platform_error(errno);
    sysmem_freeptr(f);
    return err;
}

t_zov_err sysfile_readtextfile(t_filehandle f, t_handle h, t_ptr_size maxlen, long flags)
{
    if (!f || !h)
        return ERR_FAILED;
    long was_locked = sysmem_lockhandle(h, 0);
    t_zov_err err = read_text_low(f, h, maxlen, flags);
    if (err == ERR_NONE && !(flags & TEXT_ENCODING_USE_FILE))
        err = to_utf8(h);
    sysmem_lockhandle(h, was_locked);
    return err;
}

t_zov_err sysfile_writetextfile(t_filehandle f, t_handle h, long flags)
{
    if (!f || !h)
        return ERR_NONE;
    long was_locked = sysmem_lockhandle(h, 1);
    t_ptr_size size = sysmem_handlesize(h);
    if (size > 0 && (*h)[size - 1] == 0)
        --size;
    bool ok = true;
    if (!flags) {
        ok = write_all(f->f_fork, *h, static_cast<size_t>(size));
    } else {
        const char *brk = line_break(flags);
        if (!brk)
            brk = "\n";
        size_t brklen = std::strlen(brk);
        std::string buf;
        buf.reserve(kChunk + 2);
        for (t_ptr_size i = 0; i < size && ok; ++i) {
            char c = (*h)[i];
            if (c == '\r') {
                buf.append(brk, brklen);
                if (i + 1 < size && (*h)[i + 1] == '\n')
                    ++i;
            } else if (c == '\n') {
                buf.append(brk, brklen);
            } else {
                buf.push_back(c);
            }
            if (buf.size() > kChunk - 1) {
                ok = write_all(f->f_fork, buf.data(), buf.size());
                buf.clear();
            }
        }
        if (ok && !buf.empty())
            ok = write_all(f->f_fork, buf.data(), buf.size());
    }
    sysmem_lockhandle(h, was_locked);
    if (!ok)
        return ERR_FAILED;
    off_t end = ::lseek(f->f_fork, 0, SEEK_CUR);
    if (end >= 0 && ::ftruncate(f->f_fork, end) != 0)
        return ERR_FAILED;
    return ERR_NONE;
}

}
