// The engine's state: live audio objects, the running chain and the settings.
#include "platform/audio/engine.h"

#include "platform/audio/chain.h"
#include "platform/audio/chainobject.h"
#include "platform/audio/compile.h"
#include "core/object/messages/dispatch.h"
#include "zov/qelem.h"
#include "zov/symbol.h"
#include "zov/systimer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

audioengine_settings s_settings;

std::vector<t_object *> s_live;                 // in the order made
std::unordered_map<t_object *, long> s_signals; // signal inlets per object
std::vector<t_object *> s_isolated;

bool s_running = false;
t_qelem *s_rebuild = nullptr;
bool s_rebuild_pending = false;

// The chain the tick runs, and whether a tick is inside it now.
std::atomic<audiochain *> s_chain{nullptr};
std::atomic<bool> s_in_tick{false};
std::atomic<uint64_t> s_ticks{0};

// The load: time spent in ticks against the audio time they stand for,
// over the last second of audio (audio thread writes, anyone reads).
std::atomic<float> s_cpu{0.0f};
double s_busy_seconds = 0, s_audio_seconds = 0;

// Takeover: the record the scheduler published, while the engine drives it,
// and the vectors ticked since it began (audio thread only).
std::atomic<t_sched_takeover *> s_takeover{nullptr};
double s_takeover_start = 0;
uint64_t s_takeover_ticks = 0;

void takeover_begin()
{
    auto *rec = static_cast<t_sched_takeover *>(gensym("__takeover")->s_thing);
    if (!rec || !rec->settakeover)
        return;
    rec->settakeover(rec);
    s_takeover_start = rec->time;
    s_takeover_ticks = 0;
    s_takeover.store(rec);
}

void takeover_end()
{
    t_sched_takeover *rec = s_takeover.exchange(nullptr);
    if (rec && rec->settakeover)
        rec->settakeover(nullptr);
}

void takeover_tick(long vs)
{
    t_sched_takeover *rec = s_takeover.load();
    if (!rec || !rec->overdrive || !*rec->overdrive)
        return;
    const double sr = s_settings.sr;
    rec->samplerate = sr;
    rec->vectorsize = vs;
    rec->time = s_takeover_start + static_cast<double>(s_takeover_ticks) * static_cast<double>(vs) * 1000.0 / sr;
    ++s_takeover_ticks;
    if (rec->takeaction)
        rec->takeaction();
}

// The device channels of the tick running now (audio thread only).
const double *const *s_tick_in = nullptr;
double *const *s_tick_out = nullptr;
long s_tick_nin = 0, s_tick_nout = 0;

// Takes the running chain out and waits (2 s at most) until no tick uses
// it; the audio thread then ticks silence.
void swap_in_silence()
{
    audiochain *old = s_chain.exchange(nullptr);
    if (!old)
        return;
    using clock = std::chrono::steady_clock;
    const auto limit = clock::now() + std::chrono::seconds(2);
    while (s_in_tick.load() && clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    // A tick that outlived the wait still holds the chain: keep it rather
    // than free memory under it.
    if (!s_in_tick.load())
        delete old;
}

void rebuild_qfn(void *)
{
    audioengine_rebuild_if_pending();
}

} // namespace

audioengine_settings &audioengine_settings_get()
{
    return s_settings;
}

void audioengine_register(t_object *x, long nsignals)
{
    if (!x || s_signals.count(x))
        return;
    s_live.push_back(x);
    s_signals.emplace(x, nsignals);
    audioengine_schedule_rebuild();
}

void audioengine_unregister(t_object *x)
{
    if (!s_signals.erase(x))
        return;
    s_live.erase(std::remove(s_live.begin(), s_live.end(), x), s_live.end());
    // Its routine must never run again once the free call returns.
    audiochain *running = s_chain.load();
    if (running && audiochain_has(*running, x))
        swap_in_silence();
    audioengine_schedule_rebuild();
}

bool audioengine_is_registered(t_object *x)
{
    return s_signals.count(x) != 0;
}

long audioengine_signal_inlets(t_object *x)
{
    auto it = s_signals.find(x);
    return it == s_signals.end() ? 0 : it->second;
}

bool audioengine_running()
{
    return s_running;
}

void audioengine_rebuild()
{
    swap_in_silence();
    s_rebuild_pending = false;
    if (s_rebuild)
        qelem_unset(s_rebuild);
    if (!s_running)
        return;
    std::unique_ptr<audiochain> chain = audiocompile_build(audiochainobject_get(), s_isolated);
    s_chain.store(chain.release());
}

void audioengine_start(bool takeover)
{
    s_running = true;
    audioengine_rebuild();
    if (takeover)
        takeover_begin();
}

void audioengine_stop()
{
    s_running = false;
    s_rebuild_pending = false;
    if (s_rebuild)
        qelem_unset(s_rebuild);
    swap_in_silence();
    takeover_end();
}

void audioengine_schedule_rebuild()
{
    if (!s_running)
        return;
    s_rebuild_pending = true;
    if (!s_rebuild)
        s_rebuild = qelem_new(nullptr, fn_cast<method>(rebuild_qfn));
    if (s_rebuild)
        qelem_set(s_rebuild);
}

void audioengine_rebuild_if_pending()
{
    if (s_rebuild_pending)
        audioengine_rebuild();
}

void audioengine_isolated_add(t_object *toppatcher)
{
    if (!toppatcher || std::find(s_isolated.begin(), s_isolated.end(), toppatcher) != s_isolated.end())
        return;
    s_isolated.push_back(toppatcher);
    audioengine_schedule_rebuild();
}

void audioengine_isolated_remove(t_object *toppatcher)
{
    auto it = std::find(s_isolated.begin(), s_isolated.end(), toppatcher);
    if (it == s_isolated.end())
        return;
    s_isolated.erase(it);
    audioengine_schedule_rebuild();
}

void audioengine_tick(const double *const *in, long nin, double *const *out, long nout)
{
    const auto began = std::chrono::steady_clock::now();
    // The scheduler's poll may free objects, whose free swaps the chain out:
    // it runs before the tick enters the chain.
    takeover_tick(s_settings.vs);
    s_in_tick.store(true);
    audiochain *chain = s_chain.load();
    const long vs = chain ? chain->vs : s_settings.vs;
    for (long c = 0; c < nout; ++c)
        std::memset(out[c], 0, static_cast<size_t>(vs) * sizeof(double));
    if (chain) {
        s_tick_in = in;
        s_tick_nin = nin;
        s_tick_out = out;
        s_tick_nout = nout;
        audiochain_run(*chain);
        s_tick_in = nullptr;
        s_tick_out = nullptr;
        s_tick_nin = s_tick_nout = 0;
    }
    s_ticks.fetch_add(1, std::memory_order_relaxed);
    s_in_tick.store(false);
    const auto ended = std::chrono::steady_clock::now();
    s_busy_seconds += std::chrono::duration<double>(ended - began).count();
    s_audio_seconds += static_cast<double>(vs) / s_settings.sr;
    if (s_audio_seconds >= 1.0) {
        s_cpu.store(static_cast<float>(100.0 * s_busy_seconds / s_audio_seconds), std::memory_order_relaxed);
        s_busy_seconds = s_audio_seconds = 0;
    }
}

float audioengine_cpu()
{
    return s_audio_seconds == 0 && !s_running ? 0.0f : s_cpu.load(std::memory_order_relaxed);
}

double *audioengine_output_channel(long index)
{
    return index >= 0 && index < s_tick_nout ? s_tick_out[index] : nullptr;
}

const double *audioengine_input_channel(long index)
{
    return index >= 0 && index < s_tick_nin ? s_tick_in[index] : nullptr;
}

uint64_t audioengine_ticks()
{
    return s_ticks.load(std::memory_order_relaxed);
}
