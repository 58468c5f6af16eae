// The offline render thread.
#include "platform/audio/offline_thread.h"

#include "audio/soundfile/sndfile_library.h"
#include "platform/audio/engine.h"
#include "zov/symbol.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The mutex guards stop, the one field both threads touch while rendering runs. The file is opened
// before the thread starts and closed after it has been joined, so it needs no lock.
struct render_thread {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    SNDFILE *file = nullptr;
};

render_thread *s_thread = nullptr;

// Takes the settings by value: a change made after the start does not reach the running thread,
// whose buffers are sized from this copy.
void render(render_thread *r, audioengine_settings s)
{
    const long vs = s.vs > 0 ? s.vs : 64;
    // Rounds the device block down to whole vectors, and never below one: with vs 64, an iovs of
    // 500 gives 448 and an iovs of 32 gives 64.
    const long block = s.iovs >= vs ? s.iovs - s.iovs % vs : vs;
    const long channels = s.outputs > 0 ? s.outputs : 2;
    std::vector<std::vector<double>> out(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(block)));
    std::vector<double *> outs(static_cast<size_t>(channels));
    std::vector<float> frames(static_cast<size_t>(block) * 2);
    const auto duration = std::chrono::duration<double>(static_cast<double>(block) / s.sr);
    auto next = std::chrono::steady_clock::now();
    std::unique_lock lock(r->mutex);
    while (!r->stop) {
        // The lock is dropped while rendering so that offline_thread_stop can set the flag without
        // waiting for the block to finish.
        lock.unlock();
        for (long at = 0; at < block; at += vs) {
            for (long c = 0; c < channels; ++c)
                outs[static_cast<size_t>(c)] = out[static_cast<size_t>(c)].data() + at;
            audioengine_tick(nullptr, 0, outs.data(), channels);
        }
        if (r->file) {
            // The file holds the first two device channels.
            for (long i = 0; i < block; ++i)
                for (long c = 0; c < 2; ++c)
                    frames[static_cast<size_t>(i * 2 + c)] =
                        c < channels ? static_cast<float>(out[static_cast<size_t>(c)][static_cast<size_t>(i)]) : 0.0f;
            sndfile_library_writef_float(r->file, frames.data(), block);
        }
        // Counts on from the previous deadline and not from the present time, so delays do not add
        // up. After a late block the wait ends at once and rendering catches up.
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration);
        lock.lock();
        r->wake.wait_until(lock, next, [r] { return r->stop; });
    }
}

} // namespace

bool offline_thread_start(t_symbol *file)
{
    // A thread that already runs is kept, and the file named in this call is then ignored.
    if (s_thread)
        return true;
    audioengine_settings s = audioengine_settings_get();
    auto *r = new render_thread;
    if (file && file->s_name[0]) {
        SF_INFO info{};
        info.samplerate = static_cast<int>(s.sr);
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        r->file = sndfile_library_open(file->s_name, SFM_WRITE, &info);
        if (!r->file) {
            delete r;
            return false;
        }
    }
    r->thread = std::thread(render, r, s);
    s_thread = r;
    return true;
}

void offline_thread_stop()
{
    render_thread *r = s_thread;
    if (!r)
        return;
    s_thread = nullptr;
    {
        // Setting the flag under the lock keeps it from falling between the thread's test of stop
        // and its wait, where the wake-up would be lost until the deadline.
        std::lock_guard lock(r->mutex);
        r->stop = true;
    }
    r->wake.notify_all();
    r->thread.join();
    // Only after the join, since the thread may still be writing its last block.
    sndfile_library_close(r->file);
    delete r;
}
