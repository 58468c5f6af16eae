// The sound-file object, reading headers and frames through libsndfile.
#include "audio/soundfile/jsoundfile.h"
#include "audio/soundfile/sndfile_library.h"

#include "core/object/messages/dispatch.h"

#include "zov/class.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"


#include <cstdint>
#include <cstring>

namespace {

// A file of a collective or of the default folder is read into memory
// whole and read from there.
struct memory_copy {
    char *bytes;
    sf_count_t size;
    sf_count_t position;
};

struct t_jsoundfile {
    t_object ob;
    SNDFILE *reader;
    SF_INFO info;
    memory_copy copy;
    int32_t samplerate; // the stored rate, answered without a reader
};

t_class *s_class = nullptr;

memory_copy &copy_of(void *user)
{
    return static_cast<t_jsoundfile *>(user)->copy;
}

sf_count_t memory_length(void *user)
{
    return copy_of(user).size;
}

sf_count_t memory_seek(sf_count_t offset, int whence, void *user)
{
    memory_copy &m = copy_of(user);
    sf_count_t base = whence == SEEK_CUR ? m.position : whence == SEEK_END ? m.size : 0;
    sf_count_t to = base + offset;
    if (to < 0 || to > m.size)
        return -1;
    m.position = to;
    return to;
}

sf_count_t memory_read(void *out, sf_count_t count, void *user)
{
    memory_copy &m = copy_of(user);
    sf_count_t n = count < m.size - m.position ? count : m.size - m.position;
    if (n <= 0)
        return 0;
    std::memcpy(out, m.bytes + m.position, static_cast<size_t>(n));
    m.position += n;
    return n;
}

sf_count_t memory_write(const void *, sf_count_t, void *)
{
    return 0;
}

sf_count_t memory_tell(void *user)
{
    return copy_of(user).position;
}

SF_VIRTUAL_IO s_memory_io = {memory_length, memory_seek, memory_read, memory_write, memory_tell};

void jsoundfile_close(t_jsoundfile *x)
{
    if (x->reader)
        sndfile_library_close(x->reader);
    x->reader = nullptr;
    x->info = SF_INFO{};
    sysmem_freeptr(x->copy.bytes);
    x->copy = memory_copy{};
}

// A folder of the path table (negative id) is read from the file system;
// any other id goes through the file interface into a memory copy.
SNDFILE *open_reader(t_jsoundfile *x, short path, const char *name)
{
    if (path < 0) {
        char full[MAX_PATH_CHARS];
        if (path_toabsolutesystempath(path, name, full) != 0)
            return nullptr;
        return sndfile_library_open(full, SFM_READ, &x->info);
    }
    t_filehandle f = nullptr;
    if (path_opensysfile(name, path, &f, PATH_READ_PERM) != 0)
        return nullptr;
    t_ptr_uint length = 0;
    char *bytes = nullptr;
    bool read = sysfile_geteof(f, &length) == 0 && sysfile_readtoptr(f, &bytes) == 0;
    sysfile_close(f);
    if (!read) {
        sysmem_freeptr(bytes);
        return nullptr;
    }
    x->copy = memory_copy{bytes, static_cast<sf_count_t>(length), 0};
    return sndfile_library_open_virtual(&s_memory_io, SFM_READ, &x->info, x);
}

// Playback chains are not built here: a buffer size is accepted and
// ignored, so only headers and frames are read.
long jsoundfile_open(t_jsoundfile *x, short path, const char *name, long channels, long buffersize)
{
    (void)channels;
    (void)buffersize;
    jsoundfile_close(x);
    if (!name || !*name)
        return -1;
    x->reader = open_reader(x, path, name);
    if (!x->reader) {
        jsoundfile_close(x);
        return -1;
    }
    return 0;
}

long jsoundfile_getchannelcount(t_jsoundfile *x)
{
    return x->reader ? x->info.channels : 0;
}

long jsoundfile_getsr(t_jsoundfile *x)
{
    return x->reader ? x->info.samplerate : x->samplerate;
}

// Frames: stored and returned.
long jsoundfile_getlength64(t_jsoundfile *x, uint64_t *frames)
{
    long n = x->reader ? static_cast<long>(x->info.frames) : 0;
    if (frames)
        *frames = static_cast<uint64_t>(n);
    return n;
}

// The stored sample width; encodings without one (compressed data) have 0.
long jsoundfile_getbitspersample(t_jsoundfile *x)
{
    if (!x->reader)
        return 0;
    switch (x->info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 32;
    case SF_FORMAT_DOUBLE:
        return 64;
    default:
        return 0;
    }
}

void *jsoundfile_new()
{
    return object_alloc(s_class);
}

} // namespace

extern "C" void jsoundfile_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("jsoundfile", fn_cast<method>(jsoundfile_new), fn_cast<method>(jsoundfile_close),
                           sizeof(t_jsoundfile), nullptr, 0);
    class_addmethod(c, fn_cast<method>(jsoundfile_open), "open", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jsoundfile_getsr), "getsr", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jsoundfile_getchannelcount), "getchannelcount", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jsoundfile_getlength64), "getlength64", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jsoundfile_getbitspersample), "getbitspersample", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    s_class = c;
}
