/*
 * Drives a jsoundfile object through its messages and checks the header values it reports after an
 * open. Each test writes its sound files into a temporary folder, sends "open" through
 * object_method, and compares the answers of five getters as one header value. The fixture keeps
 * the folder, its path id and the object together. Failed opens must give -1 and clear what an
 * earlier open left behind.
 */
#include "audio/soundfile/jsoundfile.h"

#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/sound_files.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

// unique_ptr does not call its deleter for null, so a failed object_new needs no check here.
struct object_deleter {
    void operator()(void *x) const { object_free(x); }
};
using object_ptr = std::unique_ptr<void, object_deleter>;

// Integers travel in pointer-sized arguments, since call() passes four void pointers and fills the
// unused ones with null.
void *arg(intptr_t v)
{
    return reinterpret_cast<void *>(v);
}

long call(void *x, const char *selector, void *a = nullptr, void *b = nullptr, void *c = nullptr, void *d = nullptr)
{
    return static_cast<long>(reinterpret_cast<intptr_t>(object_method(x, gensym(selector), a, b, c, d)));
}

struct header {
    long channels, rate, frames, frames_out, bits;
    bool operator==(const header &) const = default;
};

std::ostream &operator<<(std::ostream &os, const header &h)
{
    return os << h.channels << " ch, " << h.rate << " Hz, " << h.frames << "/" << h.frames_out << " frames, "
              << h.bits << " bits";
}

header read_header(void *x)
{
    // A value that none of the test files has as its length: if getlength64 left its argument
    // alone, the comparison would show 12345.
    uint64_t frames = 12345;
    long n = call(x, "getlength64", &frames);
    return {call(x, "getchannelcount"), call(x, "getsr"), n, static_cast<long>(frames), call(x, "getbitspersample")};
}

class JSoundfileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        jsoundfile_initclass();
        // The second call checks that initialising the class again does no harm: the tests then
        // run on the result.
        jsoundfile_initclass();
    }

    long open(const std::string &name, short path)
    {
        return call(file.get(), "open", arg(path), const_cast<char *>(name.c_str()), arg(-1), arg(0));
    }

    // The order of these members counts: folder is computed from dir, and destruction runs
    // backwards, so the object is freed before the folder object goes.
    zov_test::temp_folder dir;
    short folder = zov_test::folder_id(dir.path());
    object_ptr file{object_new(gensym("nobox"), gensym("jsoundfile"))};
};

TEST_F(JSoundfileTest, reads_the_headers_of_each_format)
{
    const struct {
        const char *name;
        int format, channels, rate;
        long frames, bits;
    } cases[] = {
        {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 1000, 16},
        {"b.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 48000, 333, 24},
        {"c.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3, 96000, 10, 32},
        {"d.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 2, 22050, 7, 8},
        {"e.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, 64, 8},
        {"f.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, 500, 16},
        // Compressed data has no sample width.
        {"g.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 44100, 4410, 0},
    };
    ASSERT_NE(file, nullptr);
    for (const auto &c : cases) {
        ASSERT_TRUE(zov_test::write_sound_file(dir / c.name, c.format, c.channels, c.rate, c.frames)) << c.name;
        // The same object opens file after file with no close between, so an open has to replace
        // the previous one.
        ASSERT_EQ(open(c.name, folder), 0) << c.name;
        EXPECT_EQ(read_header(file.get()), (header{c.channels, c.rate, c.frames, c.frames, c.bits})) << c.name;
    }
}

TEST_F(JSoundfileTest, files_that_cannot_be_read_give_minus_one_and_an_empty_header)
{
    ASSERT_TRUE(zov_test::write_sound_file(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 100));
    zov_test::write_file(dir / "noise.wav", "RIFF but not really a sound file at all");
    // A good file first, so that the zeros below show the old header was cleared.
    ASSERT_EQ(open("a.wav", folder), 0);
    for (const char *name : {"missing.wav", "noise.wav", ""}) {
        EXPECT_EQ(open(name, folder), -1) << name;
        EXPECT_EQ(read_header(file.get()), (header{0, 0, 0, 0, 0})) << name;
    }
}

TEST_F(JSoundfileTest, files_outside_the_path_table_are_read_from_a_memory_copy)
{
    ASSERT_TRUE(zov_test::write_sound_file(dir / "m.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 32000, 250));
    // The default path outlives the test and is put back at the end. The checks between are
    // EXPECTs, so a failure still reaches that line.
    short old = path_getdefault();
    path_setdefault(folder, 0);
    EXPECT_EQ(open("m.aif", 0), 0);
    EXPECT_EQ(read_header(file.get()), (header{2, 32000, 250, 250, 16}));
    EXPECT_EQ(open("missing.aif", 0), -1);
    path_setdefault(old, 0);
}

} // namespace
