// The page-audio ring buffer.
#include "web/audio/cw_audiobuffer.h"

#include "web/audio/cweb_audiobridge.h"

#include "zov/class.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Carries float packets from a writer to a block reader through one ring per channel, with the
// reader kept targetframes behind. Both sides share positions, limits and arrays under the
// buffer's mutex, which the packet, block and set-up functions take themselves. A new block size,
// packet size or rate goes through setlimits, then grow, and only then are positions set. Setting
// up reading also clears writing, so the output is silent until another packet arrives. placeread
// has to run before readpacket, or the first block after a set-up may start at the wrong distance.
t_class *s_class = nullptr;

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Holds the mutex for a scope, so early returns release it too. Copying is deleted because a copy
// would unlock a second time.
class locked {
public:
    explicit locked(t_cw_audiobuffer *x) : m_x(x) { systhread_mutex_lock(x->mutex); }
    ~locked() { systhread_mutex_unlock(m_x->mutex); }
    locked(const locked &) = delete;
    locked &operator=(const locked &) = delete;

private:
    t_cw_audiobuffer *m_x;
};

void setlimits(t_cw_audiobuffer *x)
{
    // Blocks of 512 and packets of 1024 at 48000 Hz give lowframes 1024 (about 21.3 ms) and
    // highframes 3072 (64 ms). A rate of zero makes both millisecond limits zero.
    x->lowframes = std::max(x->blockframes, x->packetframes);
    x->highframes = 3 * x->lowframes;
    const double per_ms = static_cast<double>(x->samplerate) * 0.001;
    x->low_ms = per_ms > 0 ? static_cast<double>(x->lowframes) / per_ms : 0;
    x->high_ms = per_ms > 0 ? static_cast<double>(x->highframes) / per_ms : 0;
}

// The ring's place d frames before p; an I/O block larger than the ring
// still lands inside it.
t_atom_long behind(const t_cw_audiobuffer *x, t_atom_long p, t_atom_long d)
{
    if (x->capacity <= 0)
        return 0;
    // The remainder keeps the sign of p - d: with capacity 8192, p 1024 and d 2048 it is -1024,
    // which becomes 7168 once capacity is added.
    const t_atom_long r = (p - d) % x->capacity;
    return r < 0 ? r + x->capacity : r;
}

// Old samples keep their indexes in the larger arrays, so writepos and readpos stay valid. The
// ring does not shrink: a smaller request returns at once.
void grow(t_cw_audiobuffer *x, t_atom_long capacity)
{
    if (capacity <= x->capacity)
        return;
    for (t_atom_long c = 0; c < x->numchannels; ++c) {
        auto *grown = static_cast<float *>(sysmem_newptrclear(static_cast<t_ptr_size>(capacity * sizeof(float))));
        if (!grown)
            return; // keeps the arrays it has, all of one size
        if (x->channels[c]) {
            std::memcpy(grown, x->channels[c], static_cast<size_t>(x->capacity) * sizeof(float));
            sysmem_freeptr(x->channels[c]);
        }
        x->channels[c] = grown;
    }
    // Raised last, so that after a failed allocation the smaller capacity still fits the arrays
    // already replaced.
    x->capacity = capacity;
}

// The caller holds the mutex. grow comes before behind, because the wrapped read position depends
// on the final capacity.
void setupread_locked(t_cw_audiobuffer *x, t_atom_long blockframes)
{
    x->blockframes = blockframes;
    setlimits(x);
    grow(x, cw_audiobuffer_capacityneed(x->lowframes));
    x->readpos = behind(x, x->writepos, x->targetframes);
    x->blocks_read = 0;
    // The next packet sets this again. Until a block is then read, blocks_read stays zero and
    // placeread goes on correcting readpos.
    x->writing = 0;
}

} // namespace

t_atom_long cw_audiobuffer_clamp(const t_cw_audiobuffer *x, double *latency_ms)
{
    if (x->low_ms > *latency_ms) {
        *latency_ms = x->low_ms;
        return x->lowframes;
    }
    if (*latency_ms > x->high_ms) {
        *latency_ms = x->high_ms;
        return x->highframes;
    }
    // Truncates to whole frames: 25 ms at 44100 Hz is 1102.5, so 1102.
    return static_cast<t_atom_long>(static_cast<double>(x->samplerate) * 0.001 * *latency_ms);
}

t_atom_long cw_audiobuffer_target(t_atom_long frames, t_atom_long ioframes, t_atom_long blockframes)
{
    // With frames 1102 and blocks of 512 this gives two blocks, 1024; an I/O block of 2048 then
    // wins. A request shorter than one block still counts as one.
    const t_atom_long blocks = blockframes > 0 ? blockframes * std::max<t_atom_long>(1, frames / blockframes) : frames;
    return std::max(ioframes, blocks);
}

t_atom_long cw_audiobuffer_capacityneed(t_atom_long lowframes)
{
    // Adding 4095 and masking rounds up: lowframes 1000 needs 8000, which becomes 8192. A result
    // that is not positive as a signed number is returned as 0, which grow ignores.
    const uint32_t need = (static_cast<uint32_t>(lowframes) * 8u + 4095u) & ~4095u;
    return static_cast<int32_t>(need) > 0 ? static_cast<int32_t>(need) : 0;
}

void cw_audiobuffer_initclass()
{
    if (s_class)
        return;
    s_class = class_new("cw_audiobuffer", nullptr, as_method(cw_audiobuffer_free), sizeof(t_cw_audiobuffer),
                        nullptr, ATOM_PRIVATE, 0);
    class_addmethod(s_class, as_method(cw_audiobuffer_writepacket), "writepacket", ATOM_PRIVATE, 0);
    class_addmethod(s_class, as_method(cw_audiobuffer_stopwrite), "stopwrite", 0);
    class_register(gensym("nobox"), s_class);
}

t_cw_audiobuffer *cw_audiobuffer_new(t_atom_long channels, t_atom_long packetframes, t_atom_long blockframes,
                                     t_atom_long samplerate, double latency_ms)
{
    cw_audiobuffer_initclass();
    auto *x = static_cast<t_cw_audiobuffer *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    systhread_mutex_new(&x->mutex, 0);
    x->packetframes = packetframes;
    x->blockframes = blockframes;
    x->samplerate = samplerate;
    setlimits(x);

    const t_atom_long io = cweb_audiobridge_ioblksize();
    const t_atom_long frames = cw_audiobuffer_clamp(x, &latency_ms);
    x->targetframes = cw_audiobuffer_target(frames, io, x->blockframes);
    x->latency_ms = latency_ms;

    x->numchannels = std::max<t_atom_long>(0, channels);
    if (x->numchannels)
        x->channels = static_cast<float **>(
            sysmem_newptrclear(static_cast<t_ptr_size>(x->numchannels * sizeof(float *))));
    // Without the pointer table the count drops to zero, so the loops over channels have nothing
    // to touch.
    if (!x->channels)
        x->numchannels = 0;
    grow(x, cw_audiobuffer_capacityneed(x->lowframes));

    // Reading starts at 0 in cleared arrays, so the first targetframes frames are silence and form
    // the latency.
    x->writepos = x->targetframes;
    x->readpos = 0;
    x->packets_written = 0;
    x->writing = 0;
    return x;
}

void cw_audiobuffer_free(t_cw_audiobuffer *x)
{
    if (x->channels) {
        for (t_atom_long c = 0; c < x->numchannels; ++c)
            if (x->channels[c])
                sysmem_freeptr(x->channels[c]);
        sysmem_freeptr(x->channels);
        x->channels = nullptr;
    }
    if (x->mutex)
        systhread_mutex_free(x->mutex);
    x->mutex = nullptr;
}

void cw_audiobuffer_writepacket(t_cw_audiobuffer *x, float **data, long frames, long channels)
{
    if (!x || !data || frames <= 0)
        return;
    locked hold(x);
    const t_atom_long n = std::min<t_atom_long>(frames, x->capacity);
    // A packet is stored in one piece. With capacity 8192 and writepos 7680, 1024 frames would end
    // at 8704, so they go to the start. An exact fit leaves writepos equal to capacity, and the
    // next packet wraps.
    if (x->writepos + n > x->capacity)
        x->writepos = 0;
    const t_atom_long count = std::min<t_atom_long>(x->numchannels, channels);
    for (t_atom_long c = 0; c < count; ++c)
        if (data[c] && x->channels[c] && n > 0)
            std::memcpy(x->channels[c] + x->writepos, data[c], static_cast<size_t>(n) * sizeof(float));
    x->writepos += n;
    x->packets_written += 1;
    x->writing = 1;
}

void cw_audiobuffer_stopwrite(t_cw_audiobuffer *x)
{
    locked hold(x);
    x->writing = 0;
}

void cw_audiobuffer_readpacket(t_cw_audiobuffer *x, double **outs, long numouts, long frames, long muted)
{
    if (frames <= 0)
        return;
    t_atom_long copied = 0, n = 0;
    {
        locked hold(x);
        // Muting stops only the copy. The position below still advances while packets come, so
        // unmuting resumes at the current place in the stream.
        copied = (!muted && x->writing) ? std::min<t_atom_long>(x->numchannels, numouts) : 0;
        n = std::min<t_atom_long>(frames, x->capacity);
        if (x->readpos + n > x->capacity)
            x->readpos = 0;
        for (t_atom_long c = 0; c < copied; ++c) {
            const float *from = x->channels[c] + x->readpos;
            double *to = outs[c];
            for (t_atom_long i = 0; i < n; ++i)
                to[i] = from[i];
        }
        if (x->writing) {
            x->readpos += n;
            x->blocks_read += 1;
        }
    }
    for (long c = 0; c < numouts; ++c) {
        const t_atom_long from = c < copied ? n : 0;
        std::fill(outs[c] + from, outs[c] + frames, 0.0);
    }
}

void cw_audiobuffer_setupread(t_cw_audiobuffer *x, t_atom_long blockframes)
{
    locked hold(x);
    setupread_locked(x, blockframes);
}

void cw_audiobuffer_placeread(t_cw_audiobuffer *x)
{
    locked hold(x);
    // Once a block has been read, the position belongs to readpacket; moving it again would repeat
    // or skip samples.
    if (x->blocks_read != 0)
        return;
    x->readpos = x->packets_written ? behind(x, x->writepos, x->targetframes) : 0;
}

void cw_audiobuffer_restart(t_cw_audiobuffer *x, t_atom_long packetframes, t_atom_long samplerate)
{
    locked hold(x);
    // Clearing before growing means grow copies zeros, so nothing of the old stream remains.
    // targetframes and latency_ms are kept, even if the new limits exclude them, until the latency
    // is set or enforced.
    for (t_atom_long c = 0; c < x->numchannels; ++c)
        std::fill(x->channels[c], x->channels[c] + x->capacity, 0.0f);
    x->samplerate = samplerate;
    x->packetframes = packetframes;
    setlimits(x);
    grow(x, cw_audiobuffer_capacityneed(x->lowframes));
    x->writepos = x->targetframes;
    x->readpos = 0;
    x->packets_written = 0;
}

double cw_audiobuffer_setlatency(t_cw_audiobuffer *x, double latency_ms)
{
    // Asked before locking, so the signal routine does not wait on the mutex while the bridge
    // answers.
    const t_atom_long io = cweb_audiobridge_ioblksize();
    locked hold(x);
    const t_atom_long frames = cw_audiobuffer_clamp(x, &latency_ms);
    x->targetframes = cw_audiobuffer_target(frames, io, x->blockframes);
    x->latency_ms = latency_ms;
    setupread_locked(x, x->blockframes);
    return x->latency_ms;
}

bool cw_audiobuffer_enforcelatency(t_cw_audiobuffer *x)
{
    double latency = 0;
    {
        locked hold(x);
        latency = x->latency_ms;
        cw_audiobuffer_clamp(x, &latency);
        // An exact comparison works because clamp leaves a value within the limits untouched. The
        // lock's scope ends before cw_audiobuffer_setlatency, which takes the same mutex.
        if (latency == x->latency_ms)
            return false;
    }
    cw_audiobuffer_setlatency(x, latency);
    return true;
}
