#pragma once

// Turns typed MIDI messages into the messages instrument blocks take, and
// remembers the note id of each held (channel, note) in a fixed map.

#include <compare>
#include <cstdint>
#include <type_traits>
#include <variant>

#include "externals/dsp/container/static_linear_unordered_map.h"
#include "externals/dsp/midi/io_messages.h"
#include "externals/dsp/midi/messages.h"

namespace kelmara::midi {

struct ChannelAndNoteNumber {
    std::uint8_t channel;
    std::uint8_t note;
    friend auto operator<=>(const ChannelAndNoteNumber &, const ChannelAndNoteNumber &) = default;
};

/// N is the number of notes that may be held at once; further notes are
/// dropped, and so are their note offs. Used by one thread at a time.
template <std::size_t N> class IoToExtendedMessageConverter {
  public:
    /// Calls callback with each message m converts to (none, one or two), in order.
    template <typename Callback> void process(const io::Message &m, Callback &&callback)
    {
        std::visit([&](const auto &message) { convert(message, callback); }, m);
    }

  private:
    using Map = container::static_linear_unordered_map<ChannelAndNoteNumber, std::uint64_t, N>;

    template <typename Callback> void convert(const io::NoteOn &m, Callback &callback)
    {
        const ChannelAndNoteNumber key{m.channel, m.note};
        auto *held = notes.find(key);
        if (m.velocity == 0) {
            if (held)
                end(held, 64.0f, callback);
            return;
        }
        if (!held && !(held = notes.insert(key, noNoteId)))
            return; // full: the note is dropped
        // A repeated note on ends the sounding note first.
        if (held->second != noNoteId)
            callback(Message(NoteOff{m.note, 64.0f, held->second}));
        held->second = generateNoteId();
        callback(Message(NoteOn{m.note, static_cast<float>(m.velocity), held->second}));
    }

    template <typename Callback> void convert(const io::NoteOff &m, Callback &callback)
    {
        if (auto *held = notes.find({m.channel, m.note}))
            end(held, static_cast<float>(m.velocity), callback);
    }

    template <typename Callback> void convert(const io::Aftertouch &m, Callback &callback)
    {
        if (auto *held = notes.find({m.channel, m.note}))
            callback(Message(PerNoteControlChange{-1, static_cast<float>(m.pressure), held->second}));
    }

    template <typename Callback> void convert(const io::ControlChange &m, Callback &callback)
    {
        // All sound off and all notes off forget the held notes without note offs.
        if (m.controller == 120 || m.controller == 123)
            notes.clear();
        callback(Message(ControlChange{m.controller, static_cast<float>(m.value)}));
    }

    template <typename Callback> void convert(const io::ChannelPressure &m, Callback &callback)
    {
        callback(Message(ControlChange{-1, static_cast<float>(m.pressure)}));
    }

    template <typename Callback> void convert(const io::PitchBend &m, Callback &callback)
    {
        callback(Message(ControlChange{-2, static_cast<float>(int(m.value) - 8192)}));
    }

    template <typename Callback> void convert(const io::RealtimeMessage<(unsigned char)250> &, Callback &callback)
    {
        callback(Message(RealtimeStart{}));
    }
    template <typename Callback> void convert(const io::RealtimeMessage<(unsigned char)251> &, Callback &callback)
    {
        callback(Message(RealtimeContinue{}));
    }
    template <typename Callback> void convert(const io::RealtimeMessage<(unsigned char)252> &, Callback &callback)
    {
        callback(Message(RealtimeStop{}));
    }
    template <typename Callback> void convert(const io::RealtimeMessage<(unsigned char)248> &, Callback &callback)
    {
        callback(Message(RealtimeClock{}));
    }
    template <typename Callback> void convert(const io::RealtimeMessage<(unsigned char)255> &, Callback &callback)
    {
        callback(Message(RealtimeReset{}));
    }

    // Program changes, system common messages and exclusive data give nothing.
    template <typename Other, typename Callback> void convert(const Other &, Callback &) {}

    template <typename Callback> void end(typename Map::value_type *held, float velocity, Callback &callback)
    {
        const NoteOff off{held->first.note, velocity, held->second};
        notes.erase(held);
        callback(Message(off));
    }

    Map notes;
};

} // namespace kelmara::midi
