/*
 * Models a three-band tone control whose bass, mid and treble branches all hang on one common
 * signal f. process() solves f directly from the input and the remembered element states, derives
 * each branch signal from it, and only then updates the states. Admittances are scaled by kO, so
 * branch signals and f can be added without conversion. Slider settings and element coefficients
 * are computed outside process().
 */
#include "externals/devices/pedal/blocks/devices/pedal/tone_stack.h"

#include <algorithm>

namespace kelmara::blocks::pedal {

namespace {

// A series branch of two elements meeting a slider of admittance w: its
// admittance A w / (w + A) and its source, A the elements in series.
struct Branch {
    Sample current;
    double admittance;
};

// The two elements are first merged into one of admittance a and then put in series with w. The
// result uses the states h as they were before this sample's update.
Branch branch(const ToneElement &e1, const ToneElement &e2, double w) noexcept
{
    const double sum = e1.y + e2.y;
    const double a = e1.y * e2.y / sum;
    return {(e1.h * e2.y + e2.h * e1.y) * w / ((w + a) * sum), a * w / (w + a)};
}

} // namespace

void ToneSlider::set(float x) noexcept
{
    // The travel is steeper in the middle: x = 0 gives 0.5, 0.5 gives 0.9 and 1 gives 1.0, clamped
    // to 0.999. The clamp also keeps position - position * position away from zero in the division
    // below.
    const float p = std::clamp(std::clamp(0.5f * x, -0.25f, 0.25f) * 1.2f + 0.5f + 0.2f * x, 0.001f, 0.999f);
    position = p;
    admittance = PedalToneStack::kO / ((position - position * position) * PedalToneStack::kRw);
}

void PedalToneStack::setSampleRate(double fs) noexcept
{
    // Bass: 330 nF and a simulated 8.2 H.
    const double kb = warpK(607.9055436800645, fs);
    const double yb = 3.3e-7 * kb * kO / (1.0 + 8.91e-4 * kb);
    bass1.set(yb, -yb, (1.0 - 8.91e-4 * kb) / (1.0 + 8.91e-4 * kb));
    const double yl = kO / (8.2 * kb);
    bass2.set(yl, yl, -1.0);
    setMidElements(fs);
    // Treble: 2.2 kOhm with 22 nF.
    const double k = 20661.157024793392 / fs;
    const double z = warpZ(k, 1.0 + kO / 2200.0);
    const double r = warpG(k);
    trebleElement.set((2.0 * z - 2.0) / (r + 2.0), (2.0 - 2.0 * z) / (r + 2.0), (r - 2.0) / (r + 2.0));
}

void PedalToneStack::setMidElements(double fs) noexcept
{
    // 27 nF in series with the selected inductance.
    const double l = kMidInductance[midFrequency];
    const double f0 = 0.15915494309189535 / std::sqrt(2.7e-8 * l);
    const double km = warpK(2.0 * 3.141592653589793 * f0, fs);
    const double y = 2.7e-8 * km * kO / (1.0 + 1.512e-4 * km);
    mid1.set(y, -y, (1.0 - 1.512e-4 * km) / (1.0 + 1.512e-4 * km));
    const double yl = kO / (km * l);
    mid2.set(yl, yl, -1.0);
}

void PedalToneStack::clear() noexcept
{
    for (ToneElement *e : {&bass1, &bass2, &mid1, &mid2, &trebleElement})
        e->h = Sample(0.0);
}

Sample PedalToneStack::process(const Sample &t) noexcept
{
    const Branch b = branch(bass1, bass2, bass.admittance);
    const Branch m = branch(mid1, mid2, mid.admittance);
    const double wt = treble.admittance, yt = trebleElement.y;
    const double l = 1.0 / (wt + yt);
    const double pb = bass.position, pm = mid.position, pt = treble.position;

    // This solves f = t * kInputGain minus the sum of (1 - position) times each branch signal,
    // where the branch signals themselves depend on f.
    const Sample f = (t * kInputGain - (m.current * (1.0 - pm) + trebleElement.h * ((1.0 - pt) * wt * l) +
                                        b.current * (1.0 - pb))) /
                     ((1.0 - pt) * wt * yt * l + 1.0 + (1.0 - pb) * b.admittance + (1.0 - pm) * m.admittance);

    const Sample vb = f * b.admittance + b.current;
    bass1.update(vb);
    bass2.update(vb);
    const Sample vm = f * m.admittance + m.current;
    mid1.update(vm);
    mid2.update(vm);
    const Sample vt = f * (wt * yt * l) + trebleElement.h * (wt * l);
    trebleElement.update(vt);
    // With all sliders at 0.5 the branch terms added here equal those subtracted in f, so the
    // output is t * kInputGain and the response is flat.
    return vt * pt + vm * pm + vb * pb + f;
}

} // namespace kelmara::blocks::pedal
