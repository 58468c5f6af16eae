/*
 * Links a slider component to mixer objects that are created on demand. Enabling the component
 * runs toolbarmeterslider_setup, loads the current gain and starts a timer; each tick polls the
 * meter object's peaks, turns them into levels and repaints only if something visible changed.
 * Gain travels both ways: a press writes it to the gain control, and a change reported by that
 * control comes back through meterslider_notify into the slider. Slider values, levels and the
 * drawing share one scale of 0 to 127 with unity at 100.
 */
#include "ui/toolbar/items/toolbarmeterslider.h"

#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/toolbar/toolbar_mixer.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

t_class *s_class = nullptr;
// Pixels kept free above and below the knob's travel. paint() writes the same distance as 8 and
// 16, so the numbers must change together or the knob drifts away from the pointer.
constexpr int k_inset = 8;
constexpr int k_refresh_ms = 33;

t_symbol *gain_symbol()
{
    static t_symbol *s = gensym("gain");
    return s;
}

// With no gain control the gain reads as 0, which puts the slider at the bottom.
double read_gain(t_toolbarmeterslider *x)
{
    return x->gainControl ? object_attr_getfloat(x->gainControl, gain_symbol()) : 0;
}

void *meterslider_new(PatcherToolbarItemComponent *owner, t_jcontrol *control)
{
    auto *x = static_cast<t_toolbarmeterslider *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->control = control;
    x->component = nullptr;
    // The mixer objects start out null and are filled in by toolbarmeterslider_setup, which takes
    // null to mean "still to be made".
    x->mixerOwner = nullptr;
    x->global = nullptr;
    x->gainControl = nullptr;
    x->meter = nullptr;
    return x;
}

// The holder deletes the component before freeing the object.
void meterslider_free(t_toolbarmeterslider *x)
{
    if (x->gainControl) {
        // Detach first, so that freeing the control does not send its notice to an object that is
        // itself going away.
        object_detach_byptr(x, x->gainControl);
        object_free(x->gainControl);
    }
    if (x->meter)
        object_free(x->meter);
    if (x->global)
        object_free(x->global);
}

void meterslider_createcomponent(t_toolbarmeterslider *x, juce::Component **out)
{
    x->component = new ToolbarMeterSliderComponent(x->owner, x, x->control);
    // JUCE calls this only when the enabled state changes, so the first call is made by hand. For
    // an enabled component it creates the mixer objects and starts the timer.
    x->component->enablementChanged();
    *out = x->component;
}

void meterslider_notify(t_toolbarmeterslider *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (!x->gainControl || sender != x->gainControl)
        return;
    if (msg == _sym_free) {
        // Freed by someone else: ours no longer.
        x->gainControl = nullptr;
        return;
    }
    t_symbol *attr = data && msg == _sym_attr_modified ? static_cast<t_symbol *>(object_method(data, _sym_getname))
                                                       : nullptr;
    // Attributes other than the gain do not concern the slider.
    if (attr != gain_symbol())
        return;
    toolbarmeterslider_setup(x);
    if (x->component)
        x->component->setValue(ToolbarMeterSliderComponent::valueOfGain(read_gain(x)));
}

// Fills the first three atoms only, so the array needs room for at least three. The gain control's
// message adds two more after them.
void patcher_args(t_symbol *name, t_atom *args)
{
    atom_setsym(args, name);
    atom_setsym(args + 1, gensym("audiooutput"));
    atom_setsym(args + 2, gensym("Output"));
}

}

// Can be called repeatedly: each step is skipped when its object exists, so a call made before a
// mixer owner was available is completed by a later one. The order matters, because the global
// object needs the owner, and nothing else is made without the global object.
void toolbarmeterslider_setup(t_toolbarmeterslider *x)
{
    if (!x->mixerOwner && x->owner)
        x->mixerOwner = toolbar_mixer_owner(x->owner->getActivePatcherview());
    t_symbol *name = x->mixerOwner ? object_attr_getsym(x->mixerOwner, gensym("uniquename")) : nullptr;
    if (!name)
        name = gensym("");
    if (x->mixerOwner && !x->global)
        x->global = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("mixer_global"), 0, nullptr));
    if (!x->global)
        return;
    t_atom args[5];
    if (!x->gainControl) {
        char control[512];
        // The control's name is the owner's unique name plus a suffix: "abc" gives
        // "abc.OutputGain". A name too long for the buffer is cut at 511 characters.
        std::snprintf(control, sizeof control, "%s.OutputGain", name->s_name);
        t_atom arg;
        atom_setsym(&arg, gensym(control));
        x->gainControl = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("mixer_gaincontrol"), 1, &arg));
        if (x->gainControl) {
            patcher_args(name, args);
            atom_setsym(args + 3, gensym("gaincontrol"));
            atom_setsym(args + 4, gensym(control));
            object_method_typed(x->global, gensym("patcher"), 5, args, nullptr);
            // Attached last, so notices sent during the registration above do not reach
            // meterslider_notify. enablementChanged reads the gain itself after setup.
            object_attach_byptr_register(x, x->gainControl, _sym_nobox);
        }
    }
    if (!x->meter) {
        x->meter = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("mixer_audiometer"), 0, nullptr));
        if (x->meter) {
            patcher_args(name, args);
            object_method_typed(x->meter, gensym("patcher"), 3, args, nullptr);
        }
    }
}

ToolbarMeterSliderComponent::ToolbarMeterSliderComponent(PatcherToolbarItemComponent *item,
                                                         t_toolbarmeterslider *object, t_jcontrol *control)
    : ToolbarControlComponent(item, &object->ob, control), owner(object)
{
}

ToolbarMeterSliderComponent::~ToolbarMeterSliderComponent()
{
    stopTimer();
}

// Converts dB to amplitude, then bends it by the slider's curve. 0 dB gives 100; -6 dB is about
// 0.501 and gives 86; -200 dB gives 0. Peaks above 0 dB get 4 extra, so +6 dB gives 119 instead of
// 115, and +10 dB would reach 131 and is held at 127.
int ToolbarMeterSliderComponent::levelOf(double dB)
{
    const double amplitude = std::pow(10.0, dB * 0.05);
    const int level = static_cast<int>(100 * std::pow(amplitude, 1 / kGainMidiPower) + (dB > 0 ? 4 : 0));
    return std::clamp(level, 0, 127);
}

bool ToolbarMeterSliderComponent::valueAt(int y, int h, int &value)
{
    // No room between the insets: the press changes nothing.
    const int range = h - 2 * k_inset;
    if (range <= 0)
        return false;
    // Positions beyond the insets are held at the ends, so a drag may leave the component. With h
    // = 100 the range is 84: y = 8 or less gives 127, y = 50 gives 63, y = 92 or more gives 0.
    const int at = y < k_inset ? 0 : std::min(y, h - k_inset) - k_inset;
    value = static_cast<int>(static_cast<double>(range - at) / range * 127);
    return true;
}

int ToolbarMeterSliderComponent::valueOfGain(double gain)
{
    // The nudge keeps a gain set from a value from reading back one lower.
    return static_cast<int>(100 * std::pow(std::max(gain, 0.0), 1 / kGainMidiPower) + 1e-9);
}

double ToolbarMeterSliderComponent::gainOfValue(int value)
{
    return std::pow(value / 100.0, kGainMidiPower);
}

void ToolbarMeterSliderComponent::changed()
{
    ++changes;
    repaint();
}

void ToolbarMeterSliderComponent::enablementChanged()
{
    if (isEnabled()) {
        // Setup must come before the gain is read, or a newly enabled slider would show 0.
        toolbarmeterslider_setup(owner);
        setValue(valueOfGain(read_gain(owner)));
        // Runs on once disabled: a disabled meter still follows the levels.
        startTimer(k_refresh_ms);
    }
    repaint();
}

void ToolbarMeterSliderComponent::timerCallback()
{
    if (!owner->meter)
        return;
    long count = 0;
    t_atom *peaks = nullptr;
    static t_symbol *const peakvalue = gensym("peakvalue");
    object_attr_getvalueof(owner->meter, peakvalue, &count, &peaks);
    // At least two bars are shown, even if fewer peaks or none arrive, and at most as many as the
    // arrays hold. A single peak leaves the second bar at -200 dB, level 0.
    const int n = std::clamp(static_cast<int>(count), 2, kMaxMeters);
    bool differs = false;
    if (n != meterCount) {
        meterCount = n;
        differs = true;
    }
    for (int i = 0; i < n; ++i) {
        const double dB = i < count ? atom_getfloat(peaks + i) : -200.0;
        // The same peak gives the same level: most ticks change nothing.
        if (dB == peaksShown[i])
            continue;
        peaksShown[i] = dB;
        const int level = levelOf(dB);
        // Different peaks can round to the same level, so the peak alone does not decide on a
        // repaint.
        if (level != levels[i]) {
            levels[i] = level;
            differs = true;
        }
    }
    // The attribute call handed over this array, so it is released here on each tick.
    if (peaks)
        sysmem_freeptr(peaks);
    if (differs)
        changed();
}

// Drags and releases come here too. A double click or the Alt key keeps the preset 100, unity
// gain, and ignores the position; otherwise valueAt replaces it.
void ToolbarMeterSliderComponent::mouseDown(const juce::MouseEvent &e)
{
    if (e.mods.isPopupMenu() || !isEnabled())
        return;
    int v = 100;
    if (e.getNumberOfClicks() < 2 && !e.mods.isAltDown() && !valueAt(e.y, getHeight(), v))
        return;
    setValue(v);
    // The gain is taken from getValue() and not from v, so it matches what the slider holds after
    // setValue.
    if (owner->gainControl)
        object_attr_setfloat(owner->gainControl, gain_symbol(), gainOfValue(getValue()));
}

std::vector<juce::Rectangle<int>> ToolbarMeterSliderComponent::getMeterBounds() const
{
    // The height is rounded down to a multiple of 4 so that drawMeter fits whole segments.
    // meterCount stays between 2 and 16, so the division by n below is always defined.
    const int w = getWidth(), h = (getHeight() / 4) * 4, n = meterCount;
    std::vector<juce::Rectangle<int>> bars;
    if (n == 2) {
        bars.emplace_back(static_cast<int>(w * 0.5 - 2 - 7), 0, 7, h);
        bars.emplace_back(static_cast<int>(w * 0.5 + 2), 0, 7, h);
        return bars;
    }
    // Bars take half of each step, at least one pixel, and the group is centred. With w = 40 and n
    // = 4 the step is 10 and the bar 5, which puts the bars at 2, 12, 22 and 32.
    const int step = w / n, bar = std::max(1, static_cast<int>(step * 0.5));
    for (int i = 0; i < n; ++i)
        bars.emplace_back(static_cast<int>(i * step + (w - ((n - 1) * step + bar)) * 0.5), 0, bar, h);
    return bars;
}

void ToolbarMeterSliderComponent::drawMeter(juce::Graphics &g, int i, juce::Rectangle<int> r, juce::Colour bright,
                                            juce::Colour base) const
{
    const int h = r.getHeight();
    if (h < 4)
        return;
    const int bottom = r.getY() + h;
    const double zeroLine = bottom - h * 100.0 / 127;
    // Counted from 0 and not from r.getY(); this fits because getMeterBounds starts its bars at y
    // = 0. With h = 100, level 100 gives 22, so segments from y = 24 down are lit, and the 0 dB
    // line lies at about 21.3.
    const int levelTop = h - static_cast<int>(levels[i] * h / 127);
    juce::Colour background;
    jcolor_getjucecolor(gensym(isToolbarWindowActive() ? "toolbar_background_active" : "toolbar_background_inactive"),
                        background);
    for (int k = 0; k < h / 4; ++k) {
        const int y = r.getY() + 4 * k;
        int top = y, height = 4;
        if (y > zeroLine) {
            // Below 0 dB the segments stand apart.
            g.setColour(background);
            g.fillRect(r.getX(), y, r.getWidth(), 1);
            top = y + 1;
            height = 3;
        }
        if (y >= levelTop) {
            g.setColour(y <= zeroLine ? bright : base);
            g.fillRect(r.getX(), top, r.getWidth(), height);
        }
    }
}

bool ToolbarMeterSliderComponent::isLocal() const
{
    return toolbar_audio_is_local(item ? item->getActivePatcherview() : nullptr, owner->mixerOwner);
}

void ToolbarMeterSliderComponent::paint(juce::Graphics &g)
{
    juce::Colour track;
    jcolor_getjucecolor(gensym(isToolbarWindowActive() ? "toolbar_disabled_active" : "toolbar_disabled_inactive"),
                        track);
    const auto bars = getMeterBounds();
    // Painting goes from back to front: the unlit tracks, then the lit segments with their gaps,
    // then the knob.
    g.setColour(track);
    for (const auto &r : bars)
        g.fillRect(r);
    juce::Colour base;
    jcolor_getjucecolor(gensym(isLocal() ? "local_audiocolor" : "audiocolor"), base);
    juce::Colour bright = base.brighter(0.65f);
    if (!isEnabled()) {
        // Disabled bars lose their colour and darken but keep moving.
        base = base.withSaturation(0).darker(0.4f);
        bright = bright.withSaturation(0).darker(0.4f);
    }
    for (size_t i = 0; i < bars.size(); ++i)
        drawMeter(g, static_cast<int>(i), bars[i], bright, base);
    if (!owner->mixerOwner)
        return;
    const int h = getHeight();
    // Mirrors valueAt: value 127 sits at y = 8 and value 0 at h - 8. With h = 100, value 100 lands
    // at y = 25.
    const int knobY = static_cast<int>((h - 16) / 127.0 * (127 - getValue()) + 8);
    const int knobX = static_cast<int>(getWidth() * 0.5);
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    // A faint shadow, two pixels right of and below the knob drawn over it.
    g.fillEllipse(static_cast<float>(knobX - 3), static_cast<float>(knobY - 3), 10, 10);
    juce::Colour on, off;
    getEnabledColors(on, off);
    g.setColour(off);
    g.fillEllipse(static_cast<float>(knobX - 5), static_cast<float>(knobY - 5), 10, 10);
}

extern "C" void toolbarmeterslider_initclass(void)
{
    // Makes repeated calls harmless. meterslider_new allocates from s_class, so registration has
    // to come first.
    if (s_class)
        return;
    t_class *c = class_new("toolbarmeterslider", fn_cast<method>(meterslider_new), fn_cast<method>(meterslider_free),
                           sizeof(t_toolbarmeterslider), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(meterslider_createcomponent), "createcomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(meterslider_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}
