// The audio device wrapper: one device of a toolkit device type, made for
// the type's default devices or for the names the engine chooses, opened
// with the requested rate and size and started with its WrapperCallback.
#include "audio/devices/jaudiowrapper.h"
#include "audio/devices/device_names.h"
#include "audio/devices/device_types.h"
#include "audio/devices/jaw_typelist.h"
#include "audio/devices/jaudiowrapper_record.h"

#include "app/platform/avauthchecker.h"
#include "core/object/messages/dispatch.h"

#include "zov/class.h"
#include "zov/logging.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/quittask.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/sysparallel.h"
#include "zov/systhread.h"

#include <algorithm>
#include <new>
#include <vector>

// The application's capture permission; a program without it opens inputs
// without asking.
#pragma weak avauthchecker_hasaudioauthorization
#pragma weak avauthchecker_hasrequestedaudioauthorization
#pragma weak avauthchecker_requestaudioauthorization
#pragma weak avauthchecker_warnaudiocapturedenied

namespace {

// Null until registration is done; object_alloc needs it, and jaudiowrapper_initclass uses it to
// tell a repeated call.
t_class *s_class = nullptr;
// Wrappers alive, so that quitting deletes their devices before the types
// that made them.
std::vector<t_jaudiowrapper *> s_live;
// Whether the toolkit's message manager is ours (headless), to delete at quit.
bool s_made_message_manager = false;

void log_line(const char *text)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "%s", text);
}

juce::String text_of(t_symbol *s)
{
    return s ? juce::String::fromUTF8(s->s_name) : juce::String();
}

// The toolkit gives -1 when a side has no default device; that, or an index past the end, becomes
// an empty name, which asks createDevice for no device on that side.
juce::String entry_or_empty(const juce::StringArray &names, int index)
{
    return index >= 0 && index < names.size() ? names[index] : juce::String();
}

void warn_capture_denied()
{
    if (avauthchecker_warnaudiocapturedenied)
        avauthchecker_warnaudiocapturedenied();
}

// Asks once; the answer comes later as "audiocaptureauth".
void check_capture(t_jaudiowrapper *x)
{
    // The weak functions have null addresses in a program that lacks them, so each is tested
    // before it is called. Here a missing check counts as permission.
    if (!avauthchecker_hasaudioauthorization || avauthchecker_hasaudioauthorization())
        return;
    // A request made before and still not granted is not repeated: the user gets the warning
    // instead.
    if (avauthchecker_hasrequestedaudioauthorization && avauthchecker_hasrequestedaudioauthorization())
        warn_capture_denied();
    else if (avauthchecker_requestaudioauthorization)
        avauthchecker_requestaudioauthorization(&x->ob);
}

// Opens the device with every channel it names, at the stored rate and size. Without a device, or
// with one already open, it does nothing, so changed settings reach an open device only through
// jaudiowrapper_reopen.
void jaudiowrapper_open(t_jaudiowrapper *x)
{
    if (!x->device || x->device->isOpen())
        return;
    log_line("jaudiowrapper_open");
    const int ninputs = x->device->getInputChannelNames().size();
    if (ninputs > 0)
        check_capture(x);
    juce::BigInteger inputs, outputs;
    // One bit stands for each channel: two inputs set bits 0 and 1, and no inputs leave the mask
    // empty.
    inputs.setRange(0, ninputs, true);
    outputs.setRange(0, x->device->getOutputChannelNames().size(), true);
    // Failures show when the device does not start; the engine decides.
    x->device->open(inputs, outputs, x->samplerate.load(), static_cast<int>(x->vectorsize.load()));
}

// Applies a new rate or size to an open device. A closed one is left alone, since the stored
// values are read when it is next opened.
void jaudiowrapper_reopen(t_jaudiowrapper *x)
{
    if (!x->device || !x->device->isOpen())
        return;
    log_line("jaudiowrapper_reopen");
    // The playing state must be read before the close, which ends it; only a device that was
    // playing is started again.
    if (x->device->isPlaying()) {
        x->device->stop();
        x->device->close();
        jaudiowrapper_open(x);
        x->device->start(x->callback.get());
    } else {
        x->device->close();
        jaudiowrapper_open(x);
    }
}

// Makes a wrapper with a device of the named type, or of the first type when no name is given or
// the name is unknown. The device is created but not opened; that waits for "start".
void *jaudiowrapper_new(t_object *owner, t_symbol *type_name)
{
    log_line("jaudiowrapper_new");
    auto *x = static_cast<t_jaudiowrapper *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->type = nullptr;
    new (&x->device) std::unique_ptr<juce::AudioIODevice>();
    new (&x->io) std::atomic<jaudiowrapper_iofn>(nullptr);
    new (&x->hardware) std::atomic<jaudiowrapper_hardwarefn>(nullptr);
    new (&x->callback) std::unique_ptr<WrapperCallback>();
    new (&x->samplerate) std::atomic<double>(0);
    new (&x->vectorsize) std::atomic<long>(0);
    x->inputname = nullptr;
    x->outputname = nullptr;

    juce::AudioIODeviceType *type = device_types_get(0);
    // Symbols are interned, so equal names are the same pointer and comparing addresses is enough,
    // here and in the search below.
    if (type_name && type_name != gensym("")) {
        long found = -1;
        for (long i = 0; i < device_types_count() && found < 0; ++i)
            if (device_types_names()[i] == type_name)
                found = i;
        if (found >= 0) {
            type = device_types_get(found);
            type->scanForDevices();
        } else {
            error("unknown audio device type %s", type_name->s_name);
        }
    }
    // Entered before the early return below, so that a wrapper without a type is tracked like the
    // others.
    s_live.push_back(x);
    // Without any type every query gives its neutral answer.
    if (!type)
        return x;
    // The toolkit requires a scan before a type is asked for its names or default indexes.
    type->scanForDevices();
    x->type = type;
    const juce::StringArray inputs = type->getDeviceNames(true);
    const juce::StringArray outputs = type->getDeviceNames(false);
    // createDevice takes the output name first and the input name second, the reverse of the
    // "createdevice" message.
    x->device.reset(type->createDevice(entry_or_empty(outputs, type->getDefaultDeviceIndex(false)),
                                       entry_or_empty(inputs, type->getDefaultDeviceIndex(true))));
    x->callback = std::make_unique<WrapperCallback>(x);
    // The one callback object serves twice: the device will call it for audio, and the type calls
    // it when its device list changes.
    type->addListener(x->callback.get());
    return x;
}

// Also what quitting does to a wrapper still alive: its type goes next.
void release_device(t_jaudiowrapper *x)
{
    // The device goes first because its thread may be using the callback until it is closed. The
    // callback then leaves the type's listener list before it is deleted, or the type would keep a
    // dangling pointer. Clearing type makes a second call harmless, as when a wrapper is freed
    // after quitting has already released it.
    x->device.reset();
    if (x->callback && x->type)
        x->type->removeListener(x->callback.get());
    x->callback.reset();
    x->type = nullptr;
}

void jaudiowrapper_free(t_jaudiowrapper *x)
{
    log_line("jaudiowrapper_free");
    release_device(x);
    // Leaves the list before the record's memory goes, since jaudiowrapper_shutdown follows each
    // pointer in it.
    s_live.erase(std::remove(s_live.begin(), s_live.end(), x), s_live.end());
    using device_ptr = std::unique_ptr<juce::AudioIODevice>;
    using callback_ptr = std::unique_ptr<WrapperCallback>;
    // The members were built with placement new, so nothing else runs their destructors. Both
    // pointers are empty by now, and the record's own memory is not freed here.
    x->device.~device_ptr();
    x->callback.~callback_ptr();
}

// Lists.

// A new array of the values, each converted, and its count; null and 0
// when there are none.
template <typename Out, typename In>
void copy_values(const juce::Array<In> &values, Out **out, long *count)
{
    *out = nullptr;
    *count = 0;
    auto *copy = static_cast<Out *>(sysmem_newptr(static_cast<t_ptr_size>(values.size()) * sizeof(Out)));
    if (!copy)
        return;
    for (int i = 0; i < values.size(); ++i)
        copy[i] = static_cast<Out>(values[i]);
    *out = copy;
    *count = values.size();
}

void jaudiowrapper_getsamplerates(t_jaudiowrapper *x, double **rates, long *count)
{
    // Both results are needed: if either pointer is null, nothing is written and no array is made.
    if (rates && count)
        copy_values(x->device ? x->device->getAvailableSampleRates() : juce::Array<double>(), rates, count);
}

void jaudiowrapper_getvectorsizes(t_jaudiowrapper *x, long **sizes, long *count)
{
    if (sizes && count)
        copy_values(x->device ? x->device->getAvailableBufferSizes() : juce::Array<int>(), sizes, count);
}

// The type's device names of a side, scanned now, "None" in front.
juce::StringArray names_with_none(t_jaudiowrapper *x, bool outputs)
{
    // Without a type the list is just "None". The toolkit's flag asks for input names, hence the
    // negated argument.
    juce::StringArray names;
    if (x->type) {
        x->type->scanForDevices();
        names = x->type->getDeviceNames(!outputs);
    }
    // This moves the devices up by one: the toolkit's device 0 is entry 1 here. The index messages
    // below count in the same way.
    names.insert(0, "None");
    return names;
}

void jaudiowrapper_getdevicenames(t_jaudiowrapper *x, long output, t_symbol ***names, long *count)
{
    jaudiowrapper_stringarraytosymbols(names_with_none(x, output != 0), names, count, "");
}

void jaudiowrapper_getnuminputchannels(t_jaudiowrapper *x, long *count)
{
    if (count)
        *count = x->device ? x->device->getInputChannelNames().size() : 0;
}

void jaudiowrapper_getnumoutputchannels(t_jaudiowrapper *x, long *count)
{
    if (count)
        *count = x->device ? x->device->getOutputChannelNames().size() : 0;
}

void jaudiowrapper_getinputchannelnames(t_jaudiowrapper *x, t_symbol ***names, long *count)
{
    // Without a device only the count is written; the caller's names pointer keeps its value, so
    // the count has to be looked at first.
    if (!x->device) {
        if (count)
            *count = 0;
        return;
    }
    jaudiowrapper_stringarraytosymbols(x->device->getInputChannelNames(), names, count, "Input");
}

void jaudiowrapper_getoutputchannelnames(t_jaudiowrapper *x, t_symbol ***names, long *count)
{
    if (!x->device) {
        if (count)
            *count = 0;
        return;
    }
    jaudiowrapper_stringarraytosymbols(x->device->getOutputChannelNames(), names, count, "Output");
}

// Answers in positions of the list with "None" in front: toolkit index 2 gives 3. It does not
// scan, so it speaks of the names found by the last scan.
void jaudiowrapper_getdefaultdeviceindex(t_jaudiowrapper *x, long output, long *index)
{
    if (!index)
        return;
    *index = 0;
    const bool inputs = output == 0;
    if (!x->type || x->type->getDeviceNames(inputs).isEmpty())
        return;
    // -1 (no default) becomes 0, "None".
    *index = x->type->getDefaultDeviceIndex(inputs) + 1;
}

// Finds the chosen name's position by building the full name list, which scans the devices on each
// call. A name that is not listed, such as one whose device was unplugged, gives 0, the place of
// "None".
long current_index(t_jaudiowrapper *x, bool output, t_symbol *chosen)
{
    if (!x->device)
        return 0;
    t_symbol **names = nullptr;
    long count = 0;
    jaudiowrapper_getdevicenames(x, output ? 1 : 0, &names, &count);
    long found = 0;
    for (long i = 0; i < count; ++i)
        if (names[i] == chosen) {
            found = i;
            break;
        }
    // Only the array belongs to this function; the symbols in it are interned and shared.
    sysmem_freeptr(names);
    return found;
}

void jaudiowrapper_getcurrentinputdeviceindex(t_jaudiowrapper *x, long *index)
{
    if (index)
        *index = current_index(x, false, x->inputname);
}

void jaudiowrapper_getcurrentoutputdeviceindex(t_jaudiowrapper *x, long *index)
{
    if (index)
        *index = current_index(x, true, x->outputname);
}

// Gives the size both as the result and through the pointer, which may be null. Without a device
// the answer is 512.
long jaudiowrapper_getdefaultvectorsize(t_jaudiowrapper *x, long *size)
{
    const long n = x->device ? x->device->getDefaultBufferSize() : 512;
    if (size)
        *size = n;
    return n;
}

void jaudiowrapper_getdefaultsamplerate(t_jaudiowrapper *x, double *rate)
{
    if (!rate)
        return;
    *rate = 44100;
    if (!x->device)
        return;
    // 44100 stands when the device offers it or lists no rates at all. A device offering only
    // 48000 and 96000 gives 48000, the first in its list.
    const juce::Array<double> available = x->device->getAvailableSampleRates();
    if (!available.isEmpty() && !available.contains(44100.0))
        *rate = available.getFirst();
}

// Changing the device.

void jaudiowrapper_setsamplerate(t_jaudiowrapper *x, long rate)
{
    // An unchanged rate must not reach the reopen below, which would interrupt the sound for
    // nothing.
    if (static_cast<double>(rate) == x->samplerate.load())
        return;
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "jaudiowrapper_setsamplerate: sr=%d", static_cast<int>(rate));
    // Stored before reopening, because the open reads this value and the callback compares the
    // device's actual rate with it.
    x->samplerate.store(static_cast<double>(rate));
    jaudiowrapper_reopen(x);
}

void jaudiowrapper_setvectorsize(t_jaudiowrapper *x, long size)
{
    if (size == x->vectorsize.load())
        return;
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "jaudiowrapper_setvectorsize: vs=%d", static_cast<int>(size));
    // The same order as for the rate: the reopened device is asked for, and checked against, the
    // stored size.
    x->vectorsize.store(size);
    jaudiowrapper_reopen(x);
}

// Replaces the device with one for the given names, a null name counting as empty. The new device
// stays closed until "start", even if the old one was playing.
void jaudiowrapper_createdevice(t_jaudiowrapper *x, t_symbol *input, t_symbol *output)
{
    // The old device is destroyed before the new one is made, so that it no longer holds hardware
    // the new one may need.
    x->device.reset();
    x->inputname = input;
    x->outputname = output;
    if (x->type)
        x->device.reset(x->type->createDevice(text_of(output), text_of(input)));
}

void jaudiowrapper_setiocallback(t_jaudiowrapper *x, jaudiowrapper_iofn fn)
{
    // Pairs with the acquire load in the audio callback: whatever the engine wrote before setting
    // the function is visible to the audio thread when it calls it. Null stops the blocks from
    // reaching the engine while the device runs on.
    x->io.store(fn, std::memory_order_release);
}

void jaudiowrapper_sethardwarecallback(t_jaudiowrapper *x, jaudiowrapper_hardwarefn fn)
{
    x->hardware.store(fn, std::memory_order_release);
}

// Opens the device if needed, then starts it. A failed open leaves it closed, and the check below
// then skips the start without reporting anything.
void jaudiowrapper_start(t_jaudiowrapper *x)
{
    log_line("jaudiowrapper_start");
    jaudiowrapper_open(x);
    if (x->device && x->device->isOpen())
        x->device->start(x->callback.get());
}

void jaudiowrapper_stop(t_jaudiowrapper *x)
{
    log_line("jaudiowrapper_stop");
    if (x->device && x->device->isOpen()) {
        // Stopping comes first, so the callback hears its end before the device is closed. The
        // device object is kept and can be started again.
        x->device->stop();
        x->device->close();
    }
}

// Audio threads. The toolkit has no audio workgroups: every worker gets
// the real-time policy alone, and no token is given out.

long jaudiowrapper_audiothreadcount(t_jaudiowrapper *)
{
    return sysparallel_physical_processorcount();
}

// Called by a worker on itself: the real-time request carries no thread, so it concerns the
// calling one. The null result is what "audiothreadleave" later gets and ignores.
void *jaudiowrapper_audiothreadjoin(t_jaudiowrapper *x)
{
    if (!x || !x->device)
        return nullptr;
    const double rate = x->device->getCurrentSampleRate();
    const int size = x->device->getCurrentBufferSizeSamples();
    // Before the device runs its rate may be 0: no period to ask for.
    if (rate > 0 && size > 0) {
        // Milliseconds per block: 480 frames at 48000 Hz give 10, and half of that, 5, is passed
        // as the second value.
        const double period = size * 1000.0 / rate;
        systhread_setrealtime(period, period / 2, period);
    }
    return nullptr;
}

void jaudiowrapper_audiothreadleave(t_jaudiowrapper *, void *)
{
}

// Receives the answer to the request made in check_capture. Only a refusal has an effect; a grant
// does not reopen the device.
void jaudiowrapper_audiocaptureauth(t_jaudiowrapper *, long granted)
{
    if (granted == 0)
        warn_capture_denied();
}

// Quitting: the wrappers' devices, then the types and the manager.
void jaudiowrapper_shutdown()
{
    // The records themselves stay alive and listed; with device and type null, their query
    // messages fall back to the answers for a wrapper without a device.
    for (t_jaudiowrapper *x : s_live)
        release_device(x);
    device_types_delete();
    if (s_made_message_manager) {
        juce::MessageManager::deleteInstance();
        s_made_message_manager = false;
    }
}

void jaudiowrapper_setup()
{
    // Made here, on the main thread: otherwise the first device message of
    // a JACK thread would make it there.
    s_made_message_manager = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
    // The test above has to come before this call, which creates the manager when there is none
    // and would make it look as if one had existed.
    juce::MessageManager::getInstance();
    device_types_make();
}

// fn_cast has dropped the function's own type, so the compiler cannot check that callers pass the
// arguments it expects.
void add(t_class *c, method fn, const char *name)
{
    class_addmethod(c, fn, name, ATOM_PRIVATE, 0);
}

} // namespace

extern "C" void jaudiowrapper_initclass(void)
{
    if (s_class)
        return;
    jaw_typelist_initclass();
    t_class *c = class_new("jaudiowrapper", fn_cast<method>(jaudiowrapper_new), fn_cast<method>(jaudiowrapper_free),
                           sizeof(t_jaudiowrapper), nullptr, ATOM_PRIVATE, 0);
    add(c, fn_cast<method>(jaudiowrapper_getsamplerates), "getsamplerates");
    add(c, fn_cast<method>(jaudiowrapper_getvectorsizes), "getvectorsizes");
    add(c, fn_cast<method>(jaudiowrapper_getdevicenames), "getdevicenames");
    add(c, fn_cast<method>(jaudiowrapper_getnuminputchannels), "getnuminputchannels");
    add(c, fn_cast<method>(jaudiowrapper_getnumoutputchannels), "getnumoutputchannels");
    add(c, fn_cast<method>(jaudiowrapper_getinputchannelnames), "getinputchannelnames");
    add(c, fn_cast<method>(jaudiowrapper_getoutputchannelnames), "getoutputchannelnames");
    add(c, fn_cast<method>(jaudiowrapper_getdefaultdeviceindex), "getdefaultdeviceindex");
    add(c, fn_cast<method>(jaudiowrapper_getcurrentinputdeviceindex), "getcurrentinputdeviceindex");
    add(c, fn_cast<method>(jaudiowrapper_getcurrentoutputdeviceindex), "getcurrentoutputdeviceindex");
    add(c, fn_cast<method>(jaudiowrapper_getdefaultvectorsize), "getdefaultvectorsize");
    add(c, fn_cast<method>(jaudiowrapper_getdefaultsamplerate), "getdefaultsamplerate");
    add(c, fn_cast<method>(jaudiowrapper_setsamplerate), "setsamplerate");
    add(c, fn_cast<method>(jaudiowrapper_setvectorsize), "setvectorsize");
    add(c, fn_cast<method>(jaudiowrapper_createdevice), "createdevice");
    add(c, fn_cast<method>(jaudiowrapper_setiocallback), "setiocallback");
    add(c, fn_cast<method>(jaudiowrapper_sethardwarecallback), "sethardwarecallback");
    add(c, fn_cast<method>(jaudiowrapper_start), "start");
    add(c, fn_cast<method>(jaudiowrapper_stop), "stop");
    add(c, fn_cast<method>(jaudiowrapper_audiothreadcount), "audiothreadcount");
    add(c, fn_cast<method>(jaudiowrapper_audiothreadjoin), "audiothreadjoin");
    add(c, fn_cast<method>(jaudiowrapper_audiothreadleave), "audiothreadleave");
    add(c, fn_cast<method>(jaudiowrapper_audiocaptureauth), "audiocaptureauth");
    class_register(gensym("nobox"), c);
    s_class = c;
    // Runs only on the first call, so the message manager and the types are made once, before a
    // wrapper can ask for them.
    jaudiowrapper_setup();
    // Installed after the setup, so the quit task finds the types and the message manager flag
    // already in place.
    quittask_install(fn_cast<method>(jaudiowrapper_shutdown), nullptr);
}
