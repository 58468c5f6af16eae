// A kernel with the audio file types of the shipped start-up file, the
// sound file class, and direct calls to its messages.
#pragma once

#include "audio/soundfiles/jsoundfile.h"

#include "core/path/files/fileformat.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "zov/asyncfile.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace zov_test {

// The rows of app/init/zov-fileformats.txt of kind "audiofile".
inline void register_audio_file_types()
{
    // Two extensions may share one code, as ".aif" and ".aiff" do. ".bwf" has no row, so it is an
    // extension without a type.
    const char *const rows[][3] = {{".aif", "AIFF", "AIFF audio file"},  {".aiff", "AIFF", "AIFF audio file"},
                                   {".wav", "WAVE", "WAVE audio file"},  {".flac", "FLAC", "FLAC audio file"},
                                   {".ogg", "OggS", "Ogg Vorbis audio file"}, {".data", "DATA", "Raw audio file"},
                                   {".raw", "DATA", "Raw audio file"}};
    for (const auto &r : rows) {
        // The message takes its arguments by position: extension, code, a zero, description and
        // kind.
        t_atom a[5];
        atom_setsym(a, gensym(r[0]));
        atom_setsym(a + 1, gensym(r[1]));
        atom_setlong(a + 2, 0);
        atom_setsym(a + 3, gensym(r[2]));
        atom_setsym(a + 4, gensym("audiofile"));
        fileformat_message(5, a);
    }
}

// A void pointer can't be deleted directly, so the smart pointer needs this to free the object
// through the kernel.
struct object_deleter {
    void operator()(void *x) const { object_free(x); }
};
using object_ptr = std::unique_ptr<void, object_deleter>;

// A message called with its native arguments, as the engine calls it.
template <typename R = long, typename... A>
R call(void *x, const char *selector, A... args)
{
    // The function type is built from the arguments as the caller passes them, with no conversion
    // to what the method declares. Each argument must therefore have the exact native type, which
    // is why callers write static_cast<short> or uint64_t(0).
    auto m = reinterpret_cast<R (*)(void *, A...)>(
        reinterpret_cast<void (*)()>(object_method_direct_getmethod(x, gensym(selector))));
    // A missing method fails the test here and yields a default value, so the null pointer is
    // never called.
    EXPECT_NE(m, nullptr) << selector;
    if (!m)
        return R();
    return m(x, args...);
}

// A file that can't be opened gives an empty vector, the same as an empty file.
inline std::vector<unsigned char> file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string &path, const std::vector<unsigned char> &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Packs the first four characters with the first one highest: "WAVE" is 0x57415645. The string
// needs at least four characters, and going through uint8_t keeps a character above 0x7f from
// spreading its sign bit.
inline uint32_t code(const char *c)
{
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
           uint8_t(c[3]);
}

class soundfile_test : public ::testing::Test {
protected:
    // Runs once for the suite, and the kernel comes first because the registrations after it use
    // its symbols.
    static void SetUpTestSuite()
    {
        kernel_init();
        register_audio_file_types();
        jsoundfile_initclass();
    }

    object_ptr make() { return object_ptr(object_new(gensym("nobox"), gensym("jsoundfile"))); }

    long open(void *x, const std::string &name, long channels = -1, long buffer = 0)
    {
        return call(x, "open", static_cast<short>(folder), name.c_str(), channels, buffer);
    }

    // Interleaved floats of the whole file, as "readfloats" gives them.
    std::vector<float> read_all(void *x, long channels)
    {
        const long n = call(x, "getlength");
        // Sized as frames times channels. The fill of -9 lies outside the usual -1 to 1 range, so
        // samples left unwritten stand out.
        std::vector<float> out(static_cast<size_t>(n * channels), -9.f);
        call<void>(x, "readfloats", out.data(), uint64_t(0), uint64_t(n), channels);
        return out;
    }

    // Members are built in this order and destroyed in reverse: the folder number needs the
    // directory, and the object is freed before the directory goes.
    temp_folder dir;
    short folder = folder_id(dir.path());
    object_ptr file = make();
};

}
