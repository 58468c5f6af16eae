// The "coremidi" driver over the toolkit's MIDI devices. Devices are listed
// when the manager first needs them ("listdevices": a lookup, "openports")
// and at "driver rescan" (the toolkit reports no device changes), so a run
// that never asks pays no device scan; opened at "openports"; received messages are queued stamped now.
// "createinport"/"createoutport" make virtual sequencer ports, the only
// ports it deletes.
#include "audio/midi/juce/coremidi.h"

#include "audio/midi/sysmidi.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/logging.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <alsa/asoundlib.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// One port's device: opened at "openports", or made virtual.
struct device final : juce::MidiInputCallback {
    juce::String identifier;
    // Null until sysmidi_createport has answered, and again just before scan erases the device.
    t_midiportinfo *port = nullptr;
    bool input = false;
    bool isvirtual = false;
    // Used by scan alone, to tell devices still listed from those that have vanished.
    bool present = true;
    std::unique_ptr<juce::MidiInput> in;
    std::unique_ptr<juce::MidiOutput> out;

    void handleIncomingMidiMessage(juce::MidiInput *, const juce::MidiMessage &m) override
    {
        // Runs on a toolkit MIDI thread, so the message is only queued here. One that arrives
        // before the port exists is dropped.
        if (port)
            sysmidi_enqbigpacket(port, m.getRawData(), m.getRawDataSize(), 1, 0);
    }

    void open()
    {
        // A virtual port got its in or out when it was made and has no identifier to open a device
        // by.
        if (isvirtual)
            return;
        // The null tests make repeated calls harmless, and a device that failed to open is tried
        // again next time.
        if (input && !in) {
            in = juce::MidiInput::openDevice(identifier, this);
            // An opened input delivers nothing until it is started.
            if (in)
                in->start();
        } else if (!input && !out) {
            out = juce::MidiOutput::openDevice(identifier);
        }
    }

    void close()
    {
        // Stopped first, so that no message comes in while the input is being destroyed.
        if (in)
            in->stop();
        in.reset();
        out.reset();
    }
};

struct t_coremidi {
    t_sysmididriver d;
    // A pointer, because object_alloc runs no constructors. The devices are held one by one
    // through unique_ptr so that their addresses survive growth of the vector: ports and toolkit
    // inputs keep plain pointers to them.
    std::vector<std::unique_ptr<device>> *devices;
    char opened;
    char listed;
};

t_class *s_class = nullptr;

// The sequencer's own complaints go to the log, not to standard error.
void alsa_errors(const char *file, int line, const char *function, int err, const char *fmt, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    // A longer text is cut to fit, with its terminating zero kept.
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    zovlogger_log(nullptr, ZOVLOG_LEVEL_DEBUG, "ALSA lib %s:%i:(%s) %s (%d)", file, line, function, text, err);
}

void send(t_sysmididriver *, t_midiportinfo *port, long count, long b1, long b2, long b3)
{
    auto *dev = port ? static_cast<device *>(port->driverdata) : nullptr;
    // Messages to a missing port, or to an output that is not open, are dropped silently.
    if (!dev || !dev->out || count < 1)
        return;
    const juce::uint8 bytes[3] = {static_cast<juce::uint8>(b1), static_cast<juce::uint8>(b2),
                                  static_cast<juce::uint8>(b3)};
    // At most three bytes go out: a count of 2 sends b1 and b2, and a count of 5 sends just the
    // three.
    dev->out->sendMessageNow(juce::MidiMessage(bytes, static_cast<int>(count > 3 ? 3 : count)));
}

// Makes the device and its port together. If no port can be made, the device is deleted on return
// and the result is null.
device *add_device(t_coremidi *x, const juce::MidiDeviceInfo &info, bool input, bool isvirtual, long flags)
{
    auto dev = std::make_unique<device>();
    dev->identifier = info.identifier;
    dev->input = input;
    dev->isvirtual = isvirtual;
    dev->port = sysmidi_createport(sysmidi_uniqueid(), dev.get(), S(info.name.toRawUTF8()), &x->d, input, flags);
    if (!dev->port)
        return nullptr;
    // Covers a device plugged in after "openports": it is opened at once rather than waiting for
    // another such message.
    if (x->opened)
        dev->open();
    x->devices->push_back(std::move(dev));
    return x->devices->back().get();
}

// The direction is compared too, since an input and an output may share an identifier. Virtual
// ports are skipped because theirs is empty.
device *find(t_coremidi *x, const juce::String &identifier, bool input)
{
    for (auto &d : *x->devices)
        if (!d->isvirtual && d->input == input && d->identifier == identifier)
            return d.get();
    return nullptr;
}

// Lists the devices: new ones get ports, vanished ones lose theirs.
void scan(t_coremidi *x)
{
    x->listed = 1;
    // Everything but the virtual ports must be found again below to count as present; those are
    // not looked up in the toolkit's lists.
    for (auto &d : *x->devices)
        d->present = d->isvirtual;
    for (bool input : {true, false}) {
        const auto infos = input ? juce::MidiInput::getAvailableDevices() : juce::MidiOutput::getAvailableDevices();
        for (const auto &info : infos) {
            if (device *d = find(x, info.identifier, input))
                d->present = true;
            else
                add_device(x, info, input, false, SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_SAVED);
        }
    }
    // Indexed by direction, 1 for inputs and 0 for outputs, matching the argument of
    // sysmidi_deletemarked.
    bool gone[2] = {false, false};
    for (auto it = x->devices->begin(); it != x->devices->end();) {
        device *d = it->get();
        if (d->present) {
            ++it;
            continue;
        }
        // Closed before its port is given up, so that no further message is queued for that port.
        d->close();
        // Ports are only marked in this loop; sysmidi_deletemarked then runs once for each side
        // that lost some, however many there were.
        if (d->port)
            d->port->deleted = 1;
        gone[d->input ? 1 : 0] = true;
        d->port = nullptr;
        // Destroys the device, so d must not be used after this; erase returns the next one to
        // look at.
        it = x->devices->erase(it);
    }
    for (long input = 0; input < 2; ++input)
        if (gone[input])
            sysmidi_deletemarked(input);
}

void *coremidi_new()
{
    auto *x = static_cast<t_coremidi *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->d.d_name = S("coremidi");
    x->d.d_send = send;
    x->devices = new std::vector<std::unique_ptr<device>>;
    return x;
}

void coremidi_free(t_coremidi *x)
{
    for (auto &d : *x->devices)
        d->close();
    delete x->devices;
}

void mididriverinfo(t_coremidi *x)
{
    x->d.d_usable = 1;
}

void setup(t_coremidi *, t_object *)
{
    // The library keeps one handler for the whole process, so this also catches errors from its
    // audio side.
    snd_lib_error_set_handler(alsa_errors);
}

void listdevices(t_coremidi *x)
{
    // The first lookup scans and later ones reuse the list; only "rescan" looks at the hardware
    // again.
    if (!x->listed)
        scan(x);
}

void openports(t_coremidi *x)
{
    // Stays set from here on, so add_device opens whatever later scans find. The loop covers the
    // devices listed so far.
    x->opened = 1;
    for (auto &d : *x->devices)
        d->open();
}

void portenable(t_coremidi *, t_midiportinfo *, long) {}

void saveprefs(t_coremidi *, t_symbol *, void *) {}

// Closes the devices but keeps their records and ports, so listed hardware can be opened again by
// "openports".
void stop(t_coremidi *x)
{
    for (auto &d : *x->devices)
        d->close();
}

void rescan(t_coremidi *x)
{
    scan(x);
    // Told after the scan, so that whoever reacts to the notice finds the new list.
    if (t_object *m = sysmidi_getinstance())
        object_method(m, S("notify"), x->d.d_name, S("driverchanged"), x, nullptr);
}

void createport(t_coremidi *x, long argc, t_atom *argv, bool input)
{
    // The port's name must be the first argument; without a symbol there the message is ignored.
    if (argc < 1 || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    // Devices come before the ports made at will, as when listed at set-up.
    listdevices(x);
    const juce::String name(atom_getsym(argv)->s_name);
    auto dev = std::make_unique<device>();
    dev->input = input;
    dev->isvirtual = true;
    // The device itself is the receiver of the input's messages, so it has to exist before the
    // input is made.
    if (input)
        dev->in = juce::MidiInput::createNewDevice(name, dev.get());
    else
        dev->out = juce::MidiOutput::createNewDevice(name);
    // The toolkit returns null when it cannot make the port. The unfinished device is deleted on
    // return and nothing is listed.
    if (!dev->in && !dev->out) {
        object_error(&x->d.d_ob, "cannot create port %s", name.toRawUTF8());
        return;
    }
    if (dev->in)
        dev->in->start();
    dev->port = sysmidi_createport(sysmidi_uniqueid(), dev.get(), atom_getsym(argv), &x->d, input,
                                   SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_USERCREATED | SYSMIDI_PORT_SAVED);
    // Without a port record the device is not kept: leaving the function destroys it, and the
    // virtual port with it.
    if (dev->port)
        x->devices->push_back(std::move(dev));
}

void createinport(t_coremidi *x, t_symbol *, long argc, t_atom *argv)
{
    createport(x, argc, argv, true);
}

void createoutport(t_coremidi *x, t_symbol *, long argc, t_atom *argv)
{
    createport(x, argc, argv, false);
}

// Only virtual ports may go; the device closes before its record is freed.
void deleteport(t_coremidi *x, t_midiportinfo *port, long, short *answer)
{
    // Set first, so a port that is unknown or belongs to real hardware is answered with 0.
    if (answer)
        *answer = 0;
    for (auto it = x->devices->begin(); it != x->devices->end(); ++it)
        if ((*it)->port == port && (*it)->isvirtual) {
            (*it)->close();
            // The erase invalidates the iterator, so the function has to return without going
            // round the loop again.
            x->devices->erase(it);
            if (answer)
                *answer = 1;
            return;
        }
}

}

extern "C" {

void coremidi_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("coremidi", fn_cast<method>(coremidi_new), fn_cast<method>(coremidi_free),
                           sizeof(t_coremidi), nullptr, 0);
    class_addmethod(c, fn_cast<method>(mididriverinfo), "mididriverinfo", 0);
    class_addmethod(c, fn_cast<method>(setup), "setup", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(listdevices), "listdevices", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(openports), "openports", 0);
    class_addmethod(c, fn_cast<method>(portenable), "portenable", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(saveprefs), "saveprefs", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(stop), "stop", 0);
    class_addmethod(c, fn_cast<method>(rescan), "rescan", 0);
    class_addmethod(c, fn_cast<method>(createinport), "createinport", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(createoutport), "createoutport", ATOM_VARARGS, 0);
    // One function serves both messages, since the port alone identifies the device, whichever its
    // direction.
    class_addmethod(c, fn_cast<method>(deleteport), "deleteinport", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(deleteport), "deleteoutport", ATOM_PRIVATE, 0);
    // s_class is set only after a successful registration; after a failure the class is freed and
    // a later call can try again.
    if (class_register(S("nobox"), c) == ERR_NONE)
        s_class = c;
    else
        class_free(c);
}

}
