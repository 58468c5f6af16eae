// Parameter changes and transport for the hosted plug-in.
#include "audio/plugins/plugin_interface.h"

#include "core/object/messages/dispatch.h"

#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"
#include "zov/usergesture.h"

#include <cstdint>
#include <cstring>

namespace {

// The owner's time-update record, read by byte offset.
template <typename T>
T field(const char *record, int offset) noexcept
{
    // Copying the bytes avoids alignment and aliasing trouble. The caller must name the type
    // really stored at the offset, as nothing checks it.
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// Bits of the 64-bit word at offset 96. Flags of 10 (2 + 8) mean position and tempo are given,
// while the signature falls back to 4/4.
enum : int64_t {
    k_position_valid = 2,
    k_signature_valid = 4,
    k_tempo_valid = 8,
    k_running_valid = 16,
};

} // namespace

void WrapperInterface::audioProcessorParameterChanged(juce::AudioProcessor *, int index, float value)
{
    if (!owner)
        return;
    // Fetching the function and its receiver lets the value travel as a plain float. The cast
    // drops all type checks, so the owner's method must take exactly (void *, int32_t, float).
    t_symbol *name = gensym("parameterchanged");
    method m = object_method_direct_getmethod(owner, name);
    void *receiver = object_method_direct_getobject(owner, name);
    if (m)
        fn_cast<void (*)(void *, int32_t, float)>(m)(receiver, index, value);
}

// The change details are not passed on, so the owner must find out for itself what changed.
void WrapperInterface::audioProcessorChanged(juce::AudioProcessor *, const ChangeDetails &)
{
    if (owner)
        object_method(owner, gensym("processorchanged"));
}

void WrapperInterface::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor *, int)
{
    // The argument must match the one in the end callback, so that both speak of the same kind of
    // gesture.
    usergesture_begin(2);
}

void WrapperInterface::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor *, int)
{
    usergesture_end(2);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> WrapperInterface::getPosition() const
{
    // An empty result tells the plug-in that no position is known.
    if (!owner)
        return {};
    // Looked up once: the plug-in asks from the audio thread.
    static t_symbol *const timeupdate = gensym("timeupdate");
    static t_symbol *const sr = gensym("sr");
    static t_symbol *const legacytransport = gensym("legacytransport");
    // Stays null unless the owner fills it in, which the test below relies on.
    const char *record = nullptr;
    object_method(owner, timeupdate, &record);
    if (!record)
        return {};
    const auto flags = field<int64_t>(record, 96);
    // The fallback also feeds the seconds below: position 9.5 at 120 gives 9.5 / 120 * 60 = 4.75
    // seconds.
    const double tempo = flags & k_tempo_valid ? field<double>(record, 120) : 120.0;
    PositionInfo info;
    info.setBpm(tempo);
    if (flags & k_signature_valid)
        info.setTimeSignature(TimeSignature{field<int32_t>(record, 32),
                                            static_cast<int32_t>(field<int64_t>(record, 40) & 0xffffffff)});
    else
        info.setTimeSignature(TimeSignature{4, 4});
    info.setEditOriginTime(0.0);
    if (flags & k_position_valid) {
        const double position = field<double>(record, 24);
        const auto beat = field<int64_t>(record, 56);
        // The beat counts from 1 and the fraction is the part of it already played. Position 9.5
        // on beat 2 with fraction 0.5 puts the bar start at 9.5 - 1.5 = 8.
        const double fraction = field<double>(record, 72);
        const double seconds = position / tempo * 60.0;
        info.setPpqPosition(position);
        info.setPpqPositionOfLastBarStart(position - (static_cast<double>(beat - 1) + fraction));
        info.setTimeInSeconds(seconds);
        info.setTimeInSamples(static_cast<int64_t>(static_cast<double>(object_attr_getlong(owner, sr))
                                                   * seconds));
    }
    // Either the owner's legacy transport or the record's own running field is enough to report
    // playing. Without the bit, the default of not playing stands.
    if (flags & k_running_valid)
        info.setIsPlaying(object_attr_getchar(owner, legacytransport) != 0
                          || field<int64_t>(record, 88) != 0);
    return info;
}
