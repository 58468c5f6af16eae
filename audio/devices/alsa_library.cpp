/*
 * Gives the program its own definitions of the ALSA functions it calls, so that it can run on a
 * system where the sound library is absent. One table of calls is expanded three times: into the
 * slots of a struct, into the lookups that fill them, and into the exported functions that go
 * through them. The first forwarded call, or the first query for the library, opens it, and the
 * outcome is kept for the life of the process. Two functions are written by hand, because they may
 * be called early and must not cause the opening themselves.
 */
#include "audio/devices/alsa_library.h"

#include "platform/forwarded_calls.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cerrno>
#include <mutex>

// Every call made of the library: result type, name, parameters, arguments,
// and the answer without the library (a failure, and no device).
#define ZOV_ALSA_CALLS(X) \
    X(int, snd_card_next, (int *card), (card), (*card = -1, -ENOENT)) \
    X(int, snd_ctl_card_info, (snd_ctl_t *ctl, snd_ctl_card_info_t *info), (ctl, info), -ENOENT) \
    X(const char *, snd_ctl_card_info_get_id, (const snd_ctl_card_info_t *obj), (obj), "") \
    X(const char *, snd_ctl_card_info_get_name, (const snd_ctl_card_info_t *obj), (obj), "") \
    X(size_t, snd_ctl_card_info_sizeof, (void), (), 0) \
    X(int, snd_ctl_close, (snd_ctl_t *ctl), (ctl), -ENOENT) \
    X(int, snd_ctl_open, (snd_ctl_t **ctl, const char *name, int mode), (ctl, name, mode), (*ctl = nullptr, -ENOENT)) \
    X(int, snd_ctl_pcm_info, (snd_ctl_t *ctl, snd_pcm_info_t *info), (ctl, info), -ENOENT) \
    X(int, snd_ctl_pcm_next_device, (snd_ctl_t *ctl, int *device), (ctl, device), -ENOENT) \
    X(int, snd_device_name_free_hint, (void **hints), (hints), -ENOENT) \
    X(char *, snd_device_name_get_hint, (const void *hint, const char *id), (hint, id), nullptr) \
    X(int, snd_device_name_hint, (int card, const char *iface, void ***hints), (card, iface, hints), -ENOENT) \
    X(long, snd_midi_event_decode, (snd_midi_event_t *dev, unsigned char *buf, long count, const snd_seq_event_t *ev), (dev, buf, count, ev), -ENOENT) \
    X(long, snd_midi_event_encode, (snd_midi_event_t *dev, const unsigned char *buf, long count, snd_seq_event_t *ev), (dev, buf, count, ev), -ENOENT) \
    X(void, snd_midi_event_free, (snd_midi_event_t *dev), (dev), 0) \
    X(int, snd_midi_event_new, (size_t bufsize, snd_midi_event_t **rdev), (bufsize, rdev), (*rdev = nullptr, -ENOENT)) \
    X(void, snd_midi_event_reset_decode, (snd_midi_event_t *dev), (dev), 0) \
    X(void, snd_midi_event_reset_encode, (snd_midi_event_t *dev), (dev), 0) \
    X(snd_pcm_sframes_t, snd_pcm_avail_update, (snd_pcm_t *pcm), (pcm), -ENOENT) \
    X(int, snd_pcm_close, (snd_pcm_t *pcm), (pcm), -ENOENT) \
    X(int, snd_pcm_hw_params, (snd_pcm_t *pcm, snd_pcm_hw_params_t *params), (pcm, params), -ENOENT) \
    X(int, snd_pcm_hw_params_any, (snd_pcm_t *pcm, snd_pcm_hw_params_t *params), (pcm, params), -ENOENT) \
    X(int, snd_pcm_hw_params_get_channels_max, (const snd_pcm_hw_params_t *params, unsigned int *val), (params, val), -ENOENT) \
    X(int, snd_pcm_hw_params_get_channels_min, (const snd_pcm_hw_params_t *params, unsigned int *val), (params, val), -ENOENT) \
    X(int, snd_pcm_hw_params_get_period_size, (const snd_pcm_hw_params_t *params, snd_pcm_uframes_t *frames, int *dir), (params, frames, dir), -ENOENT) \
    X(int, snd_pcm_hw_params_get_periods, (const snd_pcm_hw_params_t *params, unsigned int *val, int *dir), (params, val, dir), -ENOENT) \
    X(int, snd_pcm_hw_params_set_access, (snd_pcm_t *pcm, snd_pcm_hw_params_t *params, snd_pcm_access_t _access), (pcm, params, _access), -ENOENT) \
    X(int, snd_pcm_hw_params_set_channels, (snd_pcm_t *pcm, snd_pcm_hw_params_t *params, unsigned int val), (pcm, params, val), -ENOENT) \
    X(int, snd_pcm_hw_params_set_format, (snd_pcm_t *pcm, snd_pcm_hw_params_t *params, snd_pcm_format_t val), (pcm, params, val), -ENOENT) \
    X(int, snd_pcm_hw_params_set_period_size_near, (snd_pcm_t *pcm, snd_pcm_hw_params_t *params, snd_pcm_uframes_t *val, int *dir), (pcm, params, val, dir), -ENOENT) \
    X(int, snd_pcm_hw_params_set_periods_near, (snd_pcm_t *pcm, snd_pcm_hw_params_t *params, unsigned int *val, int *dir), (pcm, params, val, dir), -ENOENT) \
    X(int, snd_pcm_hw_params_set_rate_near, (snd_pcm_t *pcm, snd_pcm_hw_params_t *params, unsigned int *val, int *dir), (pcm, params, val, dir), -ENOENT) \
    X(size_t, snd_pcm_hw_params_sizeof, (void), (), 0) \
    X(int, snd_pcm_hw_params_test_rate, (snd_pcm_t *pcm, snd_pcm_hw_params_t *params, unsigned int val, int dir), (pcm, params, val, dir), -ENOENT) \
    X(const char *, snd_pcm_info_get_name, (const snd_pcm_info_t *obj), (obj), "") \
    X(const char *, snd_pcm_info_get_subdevice_name, (const snd_pcm_info_t *obj), (obj), "") \
    X(unsigned int, snd_pcm_info_get_subdevices_count, (const snd_pcm_info_t *obj), (obj), 0) \
    X(void, snd_pcm_info_set_device, (snd_pcm_info_t *obj, unsigned int val), (obj, val), 0) \
    X(void, snd_pcm_info_set_stream, (snd_pcm_info_t *obj, snd_pcm_stream_t val), (obj, val), 0) \
    X(void, snd_pcm_info_set_subdevice, (snd_pcm_info_t *obj, unsigned int val), (obj, val), 0) \
    X(size_t, snd_pcm_info_sizeof, (void), (), 0) \
    X(int, snd_pcm_link, (snd_pcm_t *pcm1, snd_pcm_t *pcm2), (pcm1, pcm2), -ENOENT) \
    X(int, snd_pcm_open, (snd_pcm_t **pcm, const char *name, snd_pcm_stream_t stream, int mode), (pcm, name, stream, mode), (*pcm = nullptr, -ENOENT)) \
    X(int, snd_pcm_prepare, (snd_pcm_t *pcm), (pcm), -ENOENT) \
    X(snd_pcm_sframes_t, snd_pcm_readi, (snd_pcm_t *pcm, void *buffer, snd_pcm_uframes_t size), (pcm, buffer, size), -ENOENT) \
    X(snd_pcm_sframes_t, snd_pcm_readn, (snd_pcm_t *pcm, void **bufs, snd_pcm_uframes_t size), (pcm, bufs, size), -ENOENT) \
    X(int, snd_pcm_recover, (snd_pcm_t *pcm, int err, int silent), (pcm, err, silent), -ENOENT) \
    X(int, snd_pcm_sw_params, (snd_pcm_t *pcm, snd_pcm_sw_params_t *params), (pcm, params), -ENOENT) \
    X(int, snd_pcm_sw_params_current, (snd_pcm_t *pcm, snd_pcm_sw_params_t *params), (pcm, params), -ENOENT) \
    X(int, snd_pcm_sw_params_get_boundary, (const snd_pcm_sw_params_t *params, snd_pcm_uframes_t *val), (params, val), -ENOENT) \
    X(int, snd_pcm_sw_params_set_silence_size, (snd_pcm_t *pcm, snd_pcm_sw_params_t *params, snd_pcm_uframes_t val), (pcm, params, val), -ENOENT) \
    X(int, snd_pcm_sw_params_set_silence_threshold, (snd_pcm_t *pcm, snd_pcm_sw_params_t *params, snd_pcm_uframes_t val), (pcm, params, val), -ENOENT) \
    X(int, snd_pcm_sw_params_set_start_threshold, (snd_pcm_t *pcm, snd_pcm_sw_params_t *params, snd_pcm_uframes_t val), (pcm, params, val), -ENOENT) \
    X(int, snd_pcm_sw_params_set_stop_threshold, (snd_pcm_t *pcm, snd_pcm_sw_params_t *params, snd_pcm_uframes_t val), (pcm, params, val), -ENOENT) \
    X(size_t, snd_pcm_sw_params_sizeof, (void), (), 0) \
    X(int, snd_pcm_wait, (snd_pcm_t *pcm, int timeout), (pcm, timeout), -ENOENT) \
    X(snd_pcm_sframes_t, snd_pcm_writei, (snd_pcm_t *pcm, const void *buffer, snd_pcm_uframes_t size), (pcm, buffer, size), -ENOENT) \
    X(snd_pcm_sframes_t, snd_pcm_writen, (snd_pcm_t *pcm, void **bufs, snd_pcm_uframes_t size), (pcm, bufs, size), -ENOENT) \
    X(int, snd_seq_client_id, (snd_seq_t *handle), (handle), -ENOENT) \
    X(int, snd_seq_client_info_get_client, (const snd_seq_client_info_t *info), (info), -ENOENT) \
    X(int, snd_seq_client_info_get_num_ports, (const snd_seq_client_info_t *info), (info), -ENOENT) \
    X(size_t, snd_seq_client_info_sizeof, (void), (), 0) \
    X(int, snd_seq_close, (snd_seq_t *handle), (handle), -ENOENT) \
    X(int, snd_seq_connect_from, (snd_seq_t *seq, int my_port, int src_client, int src_port), (seq, my_port, src_client, src_port), -ENOENT) \
    X(int, snd_seq_connect_to, (snd_seq_t *seq, int my_port, int dest_client, int dest_port), (seq, my_port, dest_client, dest_port), -ENOENT) \
    X(int, snd_seq_create_simple_port, (snd_seq_t *seq, const char *name, unsigned int caps, unsigned int type), (seq, name, caps, type), -ENOENT) \
    X(int, snd_seq_delete_simple_port, (snd_seq_t *seq, int port), (seq, port), -ENOENT) \
    X(int, snd_seq_event_input, (snd_seq_t *handle, snd_seq_event_t **ev), (handle, ev), -ENOENT) \
    X(int, snd_seq_event_input_pending, (snd_seq_t *seq, int fetch_sequencer), (seq, fetch_sequencer), -ENOENT) \
    X(int, snd_seq_event_output_direct, (snd_seq_t *handle, snd_seq_event_t *ev), (handle, ev), -ENOENT) \
    X(int, snd_seq_free_event, (snd_seq_event_t *ev), (ev), -ENOENT) \
    X(int, snd_seq_nonblock, (snd_seq_t *handle, int nonblock), (handle, nonblock), -ENOENT) \
    X(int, snd_seq_open, (snd_seq_t **handle, const char *name, int streams, int mode), (handle, name, streams, mode), (*handle = nullptr, -ENOENT)) \
    X(int, snd_seq_poll_descriptors, (snd_seq_t *handle, struct pollfd *pfds, unsigned int space, short events), (handle, pfds, space, events), 0) \
    X(int, snd_seq_poll_descriptors_count, (snd_seq_t *handle, short events), (handle, events), 0) \
    X(unsigned int, snd_seq_port_info_get_capability, (const snd_seq_port_info_t *info), (info), 0) \
    X(const char *, snd_seq_port_info_get_name, (const snd_seq_port_info_t *info), (info), "") \
    X(int, snd_seq_port_info_get_port, (const snd_seq_port_info_t *info), (info), -ENOENT) \
    X(void, snd_seq_port_info_set_client, (snd_seq_port_info_t *info, int client), (info, client), 0) \
    X(void, snd_seq_port_info_set_port, (snd_seq_port_info_t *info, int port), (info, port), 0) \
    X(size_t, snd_seq_port_info_sizeof, (void), (), 0) \
    X(int, snd_seq_query_next_client, (snd_seq_t *handle, snd_seq_client_info_t *info), (handle, info), -ENOENT) \
    X(int, snd_seq_query_next_port, (snd_seq_t *handle, snd_seq_port_info_t *info), (handle, info), -ENOENT) \
    X(int, snd_seq_set_client_name, (snd_seq_t *seq, const char *name), (seq, name), -ENOENT) \
    X(int, snd_seq_system_info, (snd_seq_t *handle, snd_seq_system_info_t *info), (handle, info), -ENOENT) \
    X(int, snd_seq_system_info_get_cur_clients, (const snd_seq_system_info_t *info), (info), -ENOENT) \
    X(size_t, snd_seq_system_info_sizeof, (void), (), 0) \
    X(const char *, snd_strerror, (int errnum), (errnum), "")

namespace {

// One slot for each library function. A null slot means that the function was not found or that
// the library is not there.
struct alsa_calls {
    // A call added to the table gets its slot, its lookup and its exported function from the same
    // row, so the three can't drift apart.
    ZOV_ALSA_CALLS(ZOV_FORWARDED_SLOT)
    decltype(&::snd_lib_error_set_handler) snd_lib_error_set_handler = nullptr;
    // These two stay out of the table since their answer depends on whether the library is open,
    // not just on whether it exists. The leading :: names the function from the ALSA header rather
    // than the member being declared, and decltype takes the signature from there without calling
    // or needing the function.
    decltype(&::snd_config_update_free_global) snd_config_update_free_global = nullptr;
};

// The error handler is set at start-up (the MIDI driver's set-up, the
// toolkit's device type) and cleared at shut-down, before the library may be
// open: it waits here and is handed over when the library opens.
std::mutex handler_lock;
// Null is a real value here: it is what a caller passes to go back to the library's default
// handler. It therefore can't also mean that nothing was set.
snd_lib_error_handler_t handler = nullptr;
// Tells a handler cleared with null from one never set. Guarded by handler_lock, as is the handler
// itself.
bool handler_set = false;
// Becomes true only after a successful opening and never goes back. It is atomic because
// snd_config_update_free_global reads it without taking the lock.
std::atomic<bool> opened{false};

// Opened once, by whichever thread asks first, and kept.
const alsa_calls &alsa()
{
    // The language runs the initialiser of a local static once and makes other threads wait for
    // it. A failed opening is kept as well: a library installed while the program runs is not
    // noticed until the next start.
    static const alsa_calls found = [] {
        // The callback fills the struct from the opened library and reports whether the lookups
        // succeeded. Its parameter c hides the outer c, which doesn't have its value yet at that
        // point.
        auto c = zov_forwarded::open<alsa_calls>("libasound.so.2", [](void *library, alsa_calls &c) {
            using zov_forwarded::bind;
            bool ok = bind(library, c.snd_lib_error_set_handler, "snd_lib_error_set_handler");
            // The lookup stands before "&& ok" so that it is still made when an earlier one
            // failed; the other way round, the short circuit would skip it.
            ok = bind(library, c.snd_config_update_free_global, "snd_config_update_free_global") && ok;
            ZOV_ALSA_CALLS(ZOV_FORWARDED_BIND)
            return ok;
        });
        // Without the library, opened stays false, so the two hand-written functions below never
        // reach a null slot through this path.
        if (!c.snd_lib_error_set_handler)
            return c;
        // Held across both the handover and the change of opened. A handler set by another thread
        // thus comes either before, and is handed over here, or after, and goes straight to the
        // library; none is lost in between.
        std::lock_guard<std::mutex> hold(handler_lock);
        // If no one has set a handler, the library keeps its own default. If one was set and then
        // cleared before the opening, handler_set is true and null is handed over.
        if (handler_set)
            c.snd_lib_error_set_handler(handler);
        // From here other threads may call alsa() although the static isn't complete yet. They
        // wait briefly for it, and this thread needs no further lock to finish, so the wait ends.
        opened.store(true, std::memory_order_release);
        return c;
    }();
    return found;
}

} // namespace

// Asking is enough to open the library, if no earlier call has. The answer rests on the one slot
// for snd_pcm_open.
bool alsa_library()
{
    return alsa().snd_pcm_open != nullptr;
}

// A table row has five fields, while ZOV_FORWARD also needs to know where the slots come from;
// this adapter adds alsa as that sixth argument.
#define ZOV_FORWARD_ALSA(ret, name, params, args, fallback) ZOV_FORWARD(ret, name, params, args, fallback, alsa)

extern "C" {
// Defines the functions under their real ALSA names, so callers include the usual header and need
// no changes. Where a fallback is a comma expression, it first sets the output and then gives the
// result: without the library, snd_card_next stores -1 in the card and returns -ENOENT, so a loop
// over the cards ends at once.
ZOV_ALSA_CALLS(ZOV_FORWARD_ALSA)

int snd_lib_error_set_handler(snd_lib_error_handler_t h)
{
    // The same lock as in the initialiser of alsa(). That is why alsa() may be called below only
    // once opened is true: calling it earlier could run the initialiser on this thread, which
    // would then wait for a lock it already holds.
    std::lock_guard<std::mutex> hold(handler_lock);
    // Stored in either case, though only the opening reads it; after that the library has its own
    // copy of the setting.
    handler = h;
    handler_set = true;
    if (opened.load(std::memory_order_acquire))
        return alsa().snd_lib_error_set_handler(h);
    // Reports success, since the handler is remembered and takes effect if the library opens
    // later.
    return 0;
}

// Frees the configuration the library read: nothing to free before it opens.
int snd_config_update_free_global(void)
{
    // Going through alsa() unconditionally would load the library at shut-down just to free
    // nothing. The acquire pairs with the release made at the end of the opening.
    if (!opened.load(std::memory_order_acquire))
        return 0;
    return alsa().snd_config_update_free_global();
}
}
