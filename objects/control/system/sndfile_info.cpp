// Sound-file headers for the old sound-file interface, read through a
// "jsoundfile" object made by class name.
#include "zov/sndfile.h"

#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <memory>

namespace {

struct object_deleter {
    void operator()(void *x) const { object_free(x); }
};

// For selectors that answer with an integer in the pointer-sized return value; a wider result
// would be cut to long.
long call_long(void *x, const char *selector, void *arg1 = nullptr, void *arg2 = nullptr, void *arg3 = nullptr,
               void *arg4 = nullptr)
{
    return static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(x, gensym(selector), arg1, arg2, arg3, arg4)));
}

void *as_arg(t_ptr_int v)
{
    return reinterpret_cast<void *>(v);
}

} // namespace

extern "C" {

// Returns 0 on success, else an error code, and leaves info untouched on every failure.
short sndfile_info(const char *name, short path, uint32_t type, t_sndfile_info *info)
{
    if (!name || !info)
        return -1;
    // A type of 0 means unknown and is looked up from the file itself.
    if (!type) {
        if (short err = getfiletype(name, path, &type))
            return err;
    }
    std::unique_ptr<void, object_deleter> file(object_new(gensym("nobox"), gensym("jsoundfile")));
    if (!file)
        return -1;
    // No playback chain: the file's own channels, no buffer.
    if (long err = call_long(file.get(), "open", as_arg(path), const_cast<char *>(name), as_arg(-1), as_arg(0)))
        return static_cast<short>(err);
    int64_t channels = call_long(file.get(), "getchannelcount");
    int32_t rate = static_cast<int32_t>(call_long(file.get(), "getsr"));
    // The length comes back through a pointer, as call_long cannot carry 64 bits where long is 32;
    // it stays 0 if nothing is written.
    uint64_t frames = 0;
    call_long(file.get(), "getlength64", &frames);
    int64_t bytes = call_long(file.get(), "getbitspersample") / 8;

    info->sf_srate = rate;
    // Sizes are in bytes: 24-bit stereo with 1000 frames has 3 bytes per sample, a frame size of 6
    // and a data size of 6000.
    info->sf_datasize = bytes * static_cast<int64_t>(frames) * channels;
    info->sf_bytespersample = bytes;
    info->sf_filetype = type;
    info->sf_reserved1 = 0;
    strncpy_zero(info->sf_name, name, sizeof info->sf_name);
    info->sf_reserved2 = 0;
    info->sf_channels = static_cast<int32_t>(channels);
    info->sf_frames = static_cast<int64_t>(frames);
    info->sf_reserved3[0] = info->sf_reserved3[1] = 0;
    info->sf_framesize = channels * bytes;
    info->sf_reserved4 = 0;
    return 0;
}

// Headers are read-only here: every write request is refused with -1.
short sndfile_writeheader(t_filehandle, t_sndfile_info *)
{
    return -1;
}

}
