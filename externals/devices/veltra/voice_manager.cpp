/*
 * Incoming MIDI either becomes NoteData for the handler of the current voice mode or a value
 * written straight into the voice blocks or the shared state. Handlers start and stop voices on
 * the same eight blocks and record each voice's note id in voiceNoteIds, which the per-note
 * controllers search to find their lanes. Voice v is lane v % 4 of block v / 4 throughout. The
 * manager keeps the voice count and the pedal itself, so that reset can hand them to the active
 * handler.
 */
#include "externals/devices/veltra/voice_manager.h"

#include <utility>

#include "externals/dsp/aligned_array.h"

namespace kelmara::blocks::veltra {

// voiceNoteIds is declared after the handlers and so is initialised after them; their constructors
// may bind the reference but must not write through it.
VeltraVoiceManager<VeltraVoiceBlock, 32>::VeltraVoiceManager(State &s)
    : state(s), voiceBlocks(dsp::detail::filledArray(VeltraVoiceBlock(s), std::make_index_sequence<8>{})),
      polyHandler(s, voiceBlocks, voiceNoteIds), monoHandler(s, voiceBlocks, voiceNoteIds),
      stereoHandler(s, voiceBlocks, voiceNoteIds), unisonHandler(s, voiceBlocks, voiceNoteIds)
{
    polyHandler.reset();
    monoHandler.reset();
    stereoHandler.reset();
    unisonHandler.reset();
    // The copies still call the prototype's routines until bound to themselves.
    for (VeltraVoiceBlock &b : voiceBlocks)
        b.init();
    updateRandomTuning();
    reset();
}

VoiceModeHandler &VeltraVoiceManager<VeltraVoiceBlock, 32>::activeHandler() noexcept
{
    switch (voiceMode) {
    case VoiceModes::Mono: return monoHandler;
    case VoiceModes::Stereo: return stereoHandler;
    case VoiceModes::Unison: return unisonHandler;
    default: return polyHandler;
    }
}

void VeltraVoiceManager<VeltraVoiceBlock, 32>::reset()
{
    for (VeltraVoiceBlock &b : voiceBlocks)
        b.reset();
    VoiceModeHandler &h = activeHandler();
    h.setVoiceCount(voiceCount);
    h.enableSustain(sustainPedal);
    h.reset();
}

void VeltraVoiceManager<VeltraVoiceBlock, 32>::onMidi(const midi::Message &message)
{
    // A note-on with velocity 0 is a release, as MIDI allows. Otherwise velocity is scaled to 0 to
    // 1, so 64 becomes about 0.504.
    if (const auto *on = std::get_if<midi::NoteOn>(&message)) {
        if (on->velocity > 0.0f)
            activeHandler().processNoteOn(NoteData{on->note, on->velocity / 127.0f, on->id});
        else
            activeHandler().processNoteOff(NoteData{on->note, 1.0f, midi::noNoteId});
    } else if (const auto *off = std::get_if<midi::NoteOff>(&message)) {
        activeHandler().processNoteOff(NoteData{off->note, 1.0f, midi::noNoteId});
    } else if (const auto *cc = std::get_if<midi::ControlChange>(&message)) {
        onControlChange(*cc);
    } else if (const auto *pn = std::get_if<midi::PerNoteControlChange>(&message)) {
        onPerNoteControlChange(*pn);
    }
}

void VeltraVoiceManager<VeltraVoiceBlock, 32>::onControlChange(const midi::ControlChange &m)
{
    switch (m.controller) {
    case 1: state.global.setModWheelValue(m.value / 127.0f); break;
    // The pedal is down from 64 up: 63 releases, 64 holds. The stored flag outlives a reset by
    // controller 120 or 123.
    case 64:
        sustainPedal = m.value >= 64.0f;
        activeHandler().enableSustain(sustainPedal);
        break;
    case 120:
    case 123: reset(); break;
    case -2: processPitchBend(m.value); break;
    case -1:
        for (VeltraVoiceBlock &b : voiceBlocks)
            b.setGlobalPressure(m.value / 127.0f);
        break;
    default: break;
    }
}

void VeltraVoiceManager<VeltraVoiceBlock, 32>::onPerNoteControlChange(const midi::PerNoteControlChange &m)
{
    float bend = 1.0f;
    if (m.controller == -2) {
        if (!state.global.notePitchBend)
            return;
        // Full scale is four octaves each way: a value of 4096 gives an exponent of 2 and a ratio
        // of about 4.
        bend = dsp::fastExp2(m.value * (1.0f / 8192.0f) * 4.0f);
    } else if (m.controller != 74 && m.controller != -1) {
        return;
    }
    // The search does not stop at the first match, because stereo, unison and mono give several
    // lanes the same id.
    for (std::size_t v = 0; v < voiceNoteIds.size(); ++v) {
        if (voiceNoteIds[v] != m.id)
            continue;
        VeltraVoiceBlock &b = voiceBlocks[v / 4];
        const unsigned long lane = v % 4;
        switch (m.controller) {
        case 74: b.setSlide(lane, m.value / 127.0f); break;
        case -1: b.setChannelPressure(lane, m.value / 127.0f); break;
        default: b.setPerNotePitchBendDetune(lane, bend); break;
        }
    }
}

void VeltraVoiceManager<VeltraVoiceBlock, 32>::processPitchBend(float value)
{
    // pitchBendRange is in octaves: with a range of 1, a value of -8192 halves the pitch.
    const float r = dsp::fastExp2(value * (1.0f / 8192.0f) * state.global.pitchBendRange);
    for (VeltraVoiceBlock &b : voiceBlocks)
        b.setGlobalPitchBendDetune(r);
}

void VeltraVoiceManager<VeltraVoiceBlock, 32>::enableNotePitchBend(bool on)
{
    state.global.enableNotePitchBend(on);
    // Later bend messages are ignored while the option is off, so a bend already applied would
    // otherwise stay on its voice.
    if (!on)
        for (VeltraVoiceBlock &b : voiceBlocks)
            b.resetPerNotePitchBendDetunes();
}

void VeltraVoiceManager<VeltraVoiceBlock, 32>::updateRandomTuning()
{
    state.random.reset();
    const float d = state.global.randomTuningDepth;
    const Vec4 a(0.0192f * d);
    const Vec4 b(0.0012f * d);
    for (VeltraVoiceBlock &block : voiceBlocks) {
        const Vec4 r1 = state.random.tick();
        const Vec4 r2 = state.random.tick();
        const Vec4 r3 = state.random.tick();
        const Vec4 t1 = dsp::fastExp2(r1 * a);
        // t2 is built on t1, so the two drift together and differ only by the much smaller b term.
        // At depth 1 a draw of 1 moves t1 by about 23 cents, and t2 by about 1.4 cents more.
        const Vec4 t2 = dsp::fastExp2(r2 * b) * t1;
        const Vec4 t3 = dsp::fastExp2(r3 * a);
        block.setRandomDetunes(t1, t2, t3);
    }
    for (VeltraVoiceBlock &block : voiceBlocks)
        block.ConsolidateAllDetunes();
}

} // namespace kelmara::blocks::veltra
