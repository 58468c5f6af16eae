// The modulator objects: one program over the modulation block for every
// generator, so each bundle differs only by its generator type, its class
// name and its description. The class template modulator_object makes the
// outlets; pland_modulator declares the attributes and binds them to the
// block the wrapper holds at the time of the call.
#pragma once

#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/modulators/blocks/pland/modulation_block.h"

#include "zov/audio.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace orv::kel {

namespace detail {

/// An index into transformer_names.
enum class transformer_type : int32_t {};

// Entry i names the kind at type_map[i], so the two lists must change together: "Gate" is entry 3
// in both. The position is also the number a user can set, so an insertion anywhere but at the end
// shifts the meaning of every later number.
inline const std::vector<std::string> transformer_names = {"None",
                                                           "Offset",
                                                           "Attenuverter",
                                                           "Gate",
                                                           "Skew unipolar",
                                                           "Skew bipolar",
                                                           "Unipolarizer",
                                                           "Quantizer",
                                                           "Sample and hold",
                                                           "Independent sample and hold",
                                                           "Clipper",
                                                           "Fade in",
                                                           "Fade out",
                                                           "Slew down",
                                                           "Slew up",
                                                           "Slew up and down",
                                                           "Triggered envelope",
                                                           "Comparator"};

using kelmara::blocks::pland::ModTransformerType;
/// The transformer kind of each index the user chooses.
inline constexpr std::array<ModTransformerType, 18> type_map = {
    ModTransformerType::Bypass,        ModTransformerType::Offset,
    ModTransformerType::Attenuverter,  ModTransformerType::Gate,
    ModTransformerType::SkewUnipolar,  ModTransformerType::SkewBipolar,
    ModTransformerType::Unipolarizer,  ModTransformerType::Quantizer,
    ModTransformerType::SampleAndHold, ModTransformerType::IndependentSampleAndHold,
    ModTransformerType::Clipper,       ModTransformerType::FadeIn,
    ModTransformerType::FadeOut,       ModTransformerType::SlewDown,
    ModTransformerType::SlewUp,        ModTransformerType::SlewUpDown,
    ModTransformerType::TriggeredEnvelope, ModTransformerType::Comparator};

// Takes a copy, so the caller's string keeps its capitals: the macro's name serves in lower case
// as the attribute's name and unchanged as its label.
inline std::string lower_case(std::string s)
{
    // std::tolower is undefined for negative values other than EOF, which a signed char holds for
    // bytes above 127, hence the step through unsigned char.
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace detail

/// The attributes of a modulator object and their block operations, in
/// the order the user meets them; a new block gets the object's generator.
template <typename Owner> class pland_modulator {
public:
    using ModGeneratorType = kelmara::blocks::pland::ModGeneratorType;

    // The setters capture the owner pointer by value and outlive this constructor, so the owner
    // must stay at its address as long as its attributes exist. They ask for block() at each call,
    // because a block fetched once here would go stale when the wrapper makes a new one.
    pland_modulator(Owner *owner, ModGeneratorType type) : m_owner(owner)
    {
        Owner &o = *owner;
        // The block does not clamp the frequency, and its tick takes at most one 1 off the phase
        // per sample, so this range is what bounds the phase step.
        o.add_inlet_attribute(info{"frequency", "Frequency", "Sets the frequency of the modulator (in Hz)."}, 1.0,
                              {0.01, 200.0}, [owner](double v) { owner->block().setFrequency(static_cast<float>(v)); });
        // Sets the running phase and not an offset, so the modulator carries on from the new
        // place. The upper end 1.0 sounds like 0: tick wraps the generator's phase 1.0 to 0 and
        // the stored phase to the bare increment.
        o.add_inlet_attribute(info{"phase", "Phase", "Sets the normalized phase."}, 0.0, {0.0, 1.0},
                              [owner](double v) { owner->block().setPhase(static_cast<float>(v)); });
        o.add_attribute(info{"fx1", "FX 1", "Apply a transformer to the modulator."}, 0.0, {0.0, 1.0},
                        [owner](double v) { owner->block().setTransformerAmount(0, static_cast<float>(v)); });
        o.add_attribute(info{"fx2", "FX 2", "Apply a second transformer to the modulator."}, 0.0, {0.0, 1.0},
                        [owner](double v) { owner->block().setTransformerAmount(1, static_cast<float>(v)); });
        // The default 2 is "Attenuverter". No check is asked of the attribute, so set_kind must
        // turn away indices outside the list.
        o.add_attribute(info{"fx1_type", "FX 1 type", "Set the type of the first modulator transformation"},
                        detail::transformer_type{2}, detail::transformer_names,
                        [owner](int32_t i) { set_kind(*owner, 0, i); }, enum_check::none);
        // The default 11 is "Fade in".
        o.add_attribute(info{"fx2_type", "FX 2 type", "Set the type of the second modulator transformation"},
                        detail::transformer_type{11}, detail::transformer_names,
                        [owner](int32_t i) { set_kind(*owner, 1, i); }, enum_check::none);

        // The list is indexed by the generator type's value and gives a pair of names, the first
        // for macro 1 and the second for macro 2.
        const auto &names = kelmara::blocks::pland::getModGeneratorMacroNameList()[static_cast<std::size_t>(type)];
        if (type == ModGeneratorType::Alternate) {
            // Levels on -1..1 reach the generator, which maps m to 2m - 1, as (l + 1) / 2.
            o.add_inlet_attribute(info{detail::lower_case(names.first), names.first, names.first}, -1.0, {-1.0, 1.0},
                                  [owner](double v) { owner->block().setMacro1(static_cast<float>((v + 1.0) * 0.5)); });
            // The default 1 becomes macro 1 and the first level's default -1 becomes macro 0, so
            // the two levels start at the ends of the range. A level of 0.5 is sent as 0.75, and 2
            // x 0.75 - 1 gives 0.5 again.
            o.add_inlet_attribute(info{detail::lower_case(names.second), names.second, names.second}, 1.0, {-1.0, 1.0},
                                  [owner](double v) { owner->block().setMacro2(static_cast<float>((v + 1.0) * 0.5)); });
        } else {
            o.add_inlet_attribute(info{detail::lower_case(names.first), names.first, names.first}, 0.0, {0.0, 1.0},
                                  [owner](double v) { owner->block().setMacro1(static_cast<float>(v)); });
            o.add_inlet_attribute(info{detail::lower_case(names.second), names.second, names.second}, 0.0, {0.0, 1.0},
                                  [owner](double v) { owner->block().setMacro2(static_cast<float>(v)); });
        }
        // A fresh block has generator index 0 selected whatever the object is, so the type has to
        // be chosen again for each new block and not just once here.
        o.set_block_hook([owner, type](double, int) { owner->block().setGenerator(type); });
    }

private:
    // An index outside the list changes nothing.
    static void set_kind(Owner &o, int slot, int32_t index)
    {
        // The size is cast to a signed type so that the comparison stays signed. Index 17, the
        // comparator, is the last one taken; 18 and -1 leave the slot's kind alone.
        if (index < 0 || index >= static_cast<int32_t>(detail::type_map.size()))
            return;
        o.block().setTransformerType(slot, detail::type_map[static_cast<std::size_t>(index)]);
    }

    Owner *m_owner;
};

// Indexed by the value of ModGeneratorType, so the order must follow that enumeration. The lookup
// happens in a constant expression, where an index past the sixth entry fails to compile.
inline constexpr std::array<const char *, 6> modulator_descriptions = {
    "A modulator that alternates between two values.",
    "A modulator that morphs between basic shapes.",
    "A modulator that produces a sequence of decreasing ramps with onsets distributed according to the Euclidean "
    "rhythm algorithm.",
    "A modulator that emits random pulses.",
    "A ramp modulation source.",
    "A modulator that ramps between random levels.",
};

/// A modulator object of one generator: two signal outlets, the raw and
/// the transformed modulation, over four signal inlets.
template <typename Object, kelmara::blocks::pland::ModGeneratorType Type, const char *Name>
class modulator_object : public dsp_wrapper<Object, kelmara::blocks::pland::ModulationBlock, 0, 0> {
    using base = dsp_wrapper<Object, kelmara::blocks::pland::ModulationBlock, 0, 0>;

public:
    static constexpr const char *class_description = modulator_descriptions[static_cast<std::size_t>(Type)];
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "generator";

    // The members below are initialised before this body runs, so the outlets and all the
    // attributes exist by the time add_io is called.
    explicit modulator_object(const orv::min::atoms & = {}) : base(static_cast<float>(sys_getsr())) { this->add_io(); }

    orv::min::message<> m_class_setup{this, "zovclass_setup", refpage_setup<Name>()};
    orv::min::outlet<> m_modulator_out{this, "Modulator signal", "signal"};
    orv::min::outlet<> m_transformed_out{this, "Transformed modulator", "signal"};
    // Declared after the outlets and built after the base, whose attribute functions its
    // constructor calls through the pointer. Moving it changes the order in which the object's
    // parts are registered.
    pland_modulator<base> m_modulator{this, Type};

    void operator()(orv::min::audio_bundle input, orv::min::audio_bundle output) override
    {
        this->prepare_to_process();
        const long n = output.frame_count;
        // Both channels are written below, so a bundle with fewer than two is left untouched, as
        // is an empty one. The preparation above has run even then.
        if (n < 1 || output.channel_count < 2)
            return;
        double *raw = output.samples[0];
        double *transformed = output.samples[1];
        for (long i = 0; i < n; ++i) {
            // Attributes and signal inlets are brought up to frame i before the block ticks, so a
            // change at that frame is already in its output. Signals come second, so a value they
            // set replaces one set by attr_tick in the same frame.
            this->attr_tick();
            this->drive_signals(input, i);
            // One call for both outlets: each tick advances the phase, so a second call in the
            // same frame would double the speed and pair values of different phases.
            const auto y = this->block().tick();
            // The generator's value goes out as it is; the clamp to -1..1 inside the block applies
            // only to what the transformer slots read.
            raw[i] = static_cast<double>(y.generator);
            transformed[i] = static_cast<double>(y.transformed);
        }
    }
};

} // namespace orv::kel
