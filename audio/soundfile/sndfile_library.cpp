/*
 * Loads libsndfile at run time and forwards four calls through a table of function pointers. The
 * first call fills the table and later ones reuse it, even when loading failed. With an empty
 * table the open calls answer null, and closing and writing answer 0.
 */
#include "audio/soundfile/sndfile_library.h"

#include <dlfcn.h>

namespace {

struct sndfile_calls {
    decltype(&sf_open) open = nullptr;
    decltype(&sf_open_virtual) open_virtual = nullptr;
    decltype(&sf_close) close = nullptr;
    decltype(&sf_writef_float) writef_float = nullptr;
};

template <typename F>
void bind(void *library, F &call, const char *name)
{
    call = reinterpret_cast<F>(dlsym(library, name));
}

// Opened once, by whichever thread reads a sound file first, and kept.
const sndfile_calls &calls()
{
    static const sndfile_calls found = [] {
        sndfile_calls c;
        // RTLD_NOW makes a library with unresolved symbols fail here rather than in a later call.
        void *library = dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return c;
        bind(library, c.open, "sf_open");
        bind(library, c.open_virtual, "sf_open_virtual");
        bind(library, c.close, "sf_close");
        bind(library, c.writef_float, "sf_writef_float");
        // All or nothing: one missing name empties the table, so a file that could be opened can
        // also be closed.
        if (!c.open || !c.open_virtual || !c.close || !c.writef_float)
            c = sndfile_calls{};
        return c;
    }();
    return found;
}

}

extern "C" {

SNDFILE *sndfile_library_open(const char *path, int mode, SF_INFO *info)
{
    return calls().open ? calls().open(path, mode, info) : nullptr;
}

SNDFILE *sndfile_library_open_virtual(SF_VIRTUAL_IO *io, int mode, SF_INFO *info, void *user)
{
    return calls().open_virtual ? calls().open_virtual(io, mode, info, user) : nullptr;
}

int sndfile_library_close(SNDFILE *file)
{
    return file && calls().close ? calls().close(file) : 0;
}

sf_count_t sndfile_library_writef_float(SNDFILE *file, const float *frames, sf_count_t count)
{
    return file && calls().writef_float ? calls().writef_float(file, frames, count) : 0;
}
}
