// The devices over the chorus block (chorus, ensemble, vibrato) set up in a
// patcher and rendered, and the block run here as they drive it.
#pragma once

#include "externals/devices/effects/effects_fixture.h"

#include "externals/dsp/blocks/chorus/chorus.h"
#include "externals/dsp/fast_math.h"

namespace zov_test {

// Every parameter of the three; offset only the vibrato has, shaping not
// the chorus.
struct chorus_settings {
    double mix = 1, rate = 0.9, mod = 0.5, feedback = 0;
    bool invert = false;
    double shaping = 0, width = 0.5, warmth = 0, gain = 0, offset = 0;
};

class chorus_devices : public effects_devices {
protected:
    using Chorus = kelmara::blocks::chorus::Chorus;
    using ChorusModes = kelmara::blocks::chorus::ChorusModes;

    t_object *made(const char *name, const chorus_settings &s)
    {
        t_object *b = wired(name);
        t_object *d = object_of(b);
        const std::pair<const char *, double> values[] = {{"mix", s.mix},       {"rate", s.rate},
                                                          {"mod", s.mod},       {"feedback", s.feedback},
                                                          {"width", s.width},   {"warmth", s.warmth},
                                                          {"gain", s.gain}};
        for (const auto &[attr, v] : values)
            object_attr_setfloat(d, gensym(attr), v);
        object_attr_setlong(d, gensym("invert"), s.invert);
        for (const auto &[attr, v] : {std::pair{"shaping", s.shaping}, std::pair{"offset", s.offset}})
            if (object_attr_get(d, gensym(attr)))
                object_attr_setfloat(d, gensym(attr), v);
        return b;
    }

    // With a signal, when given, from input 3 into the parameter inlet
    // given (2 rate, 3 mod, 4 feedback).
    std::vector<std::vector<double>> play(const char *name, double rate, const chorus_settings &s,
                                          const std::vector<std::vector<double>> &x,
                                          const std::vector<double> &driving = {}, long inlet = 2)
    {
        zovaudio_stop();
        open(rate, 64);
        t_object *b = made(name, s);
        if (!driving.empty())
            connect(box("zovtest.in~ 3"), 0, b, inlet);
        zovaudio_start();
        auto out = render(static_cast<long>(x[0].size()) / 64, {x[0], x[1], driving});
        object_free(b);
        return out;
    }

    // The block as a device drives it: its mode, then every value (in the
    // classic mode the vibrato offset changes nothing).
    static void configure(Chorus &c, ChorusModes mode, const chorus_settings &s)
    {
        c.setMode(mode);
        c.setDryWet(static_cast<float>(s.mix));
        for (size_t i = 0; i < 3; ++i)
            c.modulator(i).setFrequency(static_cast<float>(s.rate));
        c.setAmount(static_cast<float>(s.mod));
        c.setFeedback(static_cast<float>(s.feedback));
        c.setInvertFeedback(s.invert);
        c.setLfoShaping(static_cast<float>(s.shaping));
        c.setVibratoOffset(static_cast<float>(s.offset));
        c.setWidth(static_cast<float>(s.width));
        c.setWarmth(static_cast<float>(s.warmth));
        c.setGain(kelmara::dsp::fastExp2(static_cast<float>(s.gain) * 0.1660964f));
    }
    static std::vector<std::vector<double>> expected(ChorusModes mode, double rate, const chorus_settings &s,
                                                     const std::vector<std::vector<double>> &x)
    {
        Chorus c(static_cast<float>(rate));
        configure(c, mode, s);
        return through(c, x);
    }

    // A "reset" between two renders reaches the block before the second:
    // that one is the block's output after a reset of its own.
    void expect_reset_at_the_next_vector(const char *name, ChorusModes mode)
    {
        zovaudio_stop();
        open(48000, 64);
        t_object *b = made(name, {});
        zovaudio_start();
        const auto x = stereo_signal(640, 0.5);
        render(10, x);
        object_method_typed(object_of(b), gensym("reset"), 0, nullptr, nullptr);
        const auto after = render(10, x);
        Chorus c(48000.0f);
        configure(c, mode, {});
        through(c, x);
        c.reset();
        expect_same(after, through(c, x), "after reset");
        object_free(b);
    }
};

} // namespace zov_test
