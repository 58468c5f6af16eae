// Each bundle links its own copy of the DSP library: the copies share no
// state, even when loaded into the global scope, until they are pointed at
// one note-id counter.

#include "externals/dsp/fixed_seed.h"
#include "externals/dsp/midi/messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <dlfcn.h>

namespace {

// A loaded library with the three functions looked up in it. The handle is never closed here, so
// the function pointers and the counters behind them remain valid after a Copy goes out of scope.
struct Copy {
    void *handle = nullptr;
    int *(*fixedSeedCounter)() = nullptr;
    std::uint64_t (*generateNoteId)() = nullptr;
    void (*useNoteIdCounter)(std::atomic<std::uint64_t> *) = nullptr;

    explicit Copy(const char *path)
    {
        // RTLD_GLOBAL offers the symbols of the first library to the second, the setting in which
        // equal names could end up sharing one variable. RTLD_NOW makes an unresolved function
        // fail at this call.
        handle = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
        if (!handle)
            return;
        fixedSeedCounter = reinterpret_cast<int *(*)()>(dlsym(handle, "dsp_copy_fixed_seed_counter"));
        generateNoteId = reinterpret_cast<std::uint64_t (*)()>(dlsym(handle, "dsp_copy_generate_note_id"));
        useNoteIdCounter = reinterpret_cast<void (*)(std::atomic<std::uint64_t> *)>(
            dlsym(handle, "dsp_copy_use_note_id_counter"));
    }
    // A library that opens but lacks one of the functions also counts as not loaded.
    bool loaded() const { return handle && fixedSeedCounter && generateNoteId && useNoteIdCounter; }
};

} // namespace

TEST(LibraryCopies, each_copy_has_its_own_counters_until_they_share_one)
{
    Copy a(ZOV_DSP_COPY_A), b(ZOV_DSP_COPY_B);
    ASSERT_TRUE(a.loaded()) << dlerror();
    ASSERT_TRUE(b.loaded()) << dlerror();

    int *own = &kelmara::dsp::FixedSeedSingleton::getInstance();
    EXPECT_NE(a.fixedSeedCounter(), b.fixedSeedCounter());
    EXPECT_NE(a.fixedSeedCounter(), own);
    *a.fixedSeedCounter() = 1;
    EXPECT_EQ(*b.fixedSeedCounter(), 0);

    // Equal first ids show three separate counters. This needs a process in which no id was drawn
    // before.
    EXPECT_EQ(a.generateNoteId(), 1000u);
    EXPECT_EQ(b.generateNoteId(), 1000u);
    EXPECT_EQ(kelmara::midi::generateNoteId(), 1000u);

    // Static, so the address given to the copies stays valid after the test returns.
    static std::atomic<std::uint64_t> shared{1000000};
    a.useNoteIdCounter(&shared);
    b.useNoteIdCounter(&shared);
    kelmara::midi::detail::useNoteIdCounter(shared);
    // The shared counter is read and then advanced, so ids follow the order of the calls whichever
    // copy makes them.
    EXPECT_EQ(a.generateNoteId(), 1000000u);
    EXPECT_EQ(b.generateNoteId(), 1000001u);
    EXPECT_EQ(kelmara::midi::generateNoteId(), 1000002u);
}
