#include "ui/toolbar/items/toolbarcpumeter.h"
#include "ui/text/system_font.h"

#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/toolbar/toolbar_mixer.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"
#include "zov/utils.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

t_class *s_class = nullptr;
constexpr long k_refresh_ms = 1000;

bool is_world(t_object *o)
{
    t_symbol *c = o ? object_classname(o) : nullptr;
    return c == gensym("vdr.world") || c == gensym("vdr.pworld");
}

// Appends the patcher's worlds not yet listed; whether any was.
bool find_worlds(t_toolbarcpumeter *x)
{
    t_object *patcher = x->view ? patcherview_get_patcher(x->view) : nullptr;
    bool added = false;
    for (t_object *b = patcher ? jpatcher_get_firstobject(patcher) : nullptr; b; b = jbox_get_nextobject(b)) {
        t_object *o = jbox_get_object(b);
        if (!is_world(o) || std::find(x->worlds->begin(), x->worlds->end(), o) != x->worlds->end())
            continue;
        x->worlds->push_back(o);
        object_attach_byptr_register(x, o, _sym_box);
        added = true;
    }
    return added;
}

void cpumeter_tick(t_toolbarcpumeter *x)
{
    qelem_set(x->qelem);
    clock_delay(x->clock, k_refresh_ms);
}

void cpumeter_qfn(t_toolbarcpumeter *x)
{
    if (x->component)
        x->component->repaint();
}

void *cpumeter_new(PatcherToolbarItemComponent *owner, t_jcontrol *control)
{
    auto *x = static_cast<t_toolbarcpumeter *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->control = control;
    x->component = nullptr;
    x->view = nullptr;
    x->worlds = new std::vector<t_object *>;
    x->current = nullptr;
    x->mode = 0;
    x->clock = clock_new(x, fn_cast<method>(cpumeter_tick));
    x->qelem = qelem_new(x, fn_cast<method>(cpumeter_qfn));
    x->caption[0] = 0;
    return x;
}

// The holder deletes the component before freeing the object.
void cpumeter_free(t_toolbarcpumeter *x)
{
    if (x->view)
        object_detach_byptr(x, x->view);
    for (t_object *w : *x->worlds)
        object_detach_byptr(x, w);
    delete x->worlds;
    object_free(x->clock);
    qelem_free(x->qelem);
}

void cpumeter_createcomponent(t_toolbarcpumeter *x, juce::Component **out)
{
    x->component = new ToolbarCpuMeterComponent(x->owner, &x->ob, x->control);
    x->view = x->owner ? x->owner->getActivePatcherview() : nullptr;
    if (x->view)
        object_attach_byptr_register(x, x->view, _sym_nobox);
    if (find_worlds(x)) {
        x->mode = 1;
        x->current = x->worlds->front();
    }
    clock_delay(x->clock, 0);
    *out = x->component;
}

void cpumeter_getcaptioninfo(t_toolbarcpumeter *x, char **out)
{
    std::string text = str_tr("Audio CPU Meter");
    if (x->mode == 1) {
        t_symbol *name = x->current ? object_attr_getsym(x->current, _sym_name) : nullptr;
        // The translation keeps its place for the name; it is no format of its own.
        text = str_tr("%s FPS Meter");
        if (const size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, name && name->s_name[0] ? name->s_name : "vdr.world");
    }
    cpumeter_copy_utf8(x->caption, sizeof x->caption, text);
    *out = x->caption;
}

t_object *cpumeter_getcurrentworld(t_toolbarcpumeter *x)
{
    return x->current;
}

// CPU, world 1, world 2, ..., CPU.
void cpumeter_mousedown(t_toolbarcpumeter *x)
{
    auto &worlds = *x->worlds;
    if (x->mode == 1) {
        const auto at = std::find(worlds.begin(), worlds.end(), x->current);
        if (at == worlds.end() || at + 1 == worlds.end()) {
            x->current = nullptr;
            x->mode = 0;
        } else {
            x->current = *(at + 1);
        }
    } else if (!worlds.empty()) {
        x->current = worlds.front();
        x->mode = 1;
    }
}

void cpumeter_notify(t_toolbarcpumeter *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg == _sym_free) {
        if (sender == x->view && x->view) {
            x->view = nullptr;
            return;
        }
        auto &worlds = *x->worlds;
        const auto at = std::find(worlds.begin(), worlds.end(), sender);
        if (at == worlds.end())
            return;
        worlds.erase(at);
        if (x->current == sender) {
            x->current = worlds.empty() ? nullptr : worlds.front();
            if (!x->current)
                x->mode = 0;
        }
    } else if (msg == gensym("endtransaction") && sender == x->view && x->view) {
        if (!find_worlds(x) || x->mode != 0)
            return;
        // Audio runs for the view's top patcher: the frame rate waits for a click.
        if (toolbar_mixer_owner(x->view))
            return;
        x->current = x->worlds->front();
        x->mode = 1;
        if (x->component)
            x->component->repaint();
    }
}

}

void cpumeter_copy_utf8(char *buffer, size_t size, const std::string &text)
{
    if (!size)
        return;
    size_t n = std::min(text.size(), size - 1);
    // Step back over continuation bytes to the start of the cut character.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

bool ToolbarCpuMeterComponent::text(juce::String &shown, bool &disabled) const
{
    auto *x = reinterpret_cast<t_toolbarcpumeter *>(object);
    disabled = false;
    if (x->mode == 1) {
        if (!x->current) {
            shown = {};
            disabled = true;
            return true;
        }
        const int fps = static_cast<int>(object_attr_getfloat(x->current, gensym("running_fps")) + 0.5);
        shown = fps < 100 ? juce::String(fps) + " fps" : juce::String(fps);
        return true;
    }
    auto *dsp = static_cast<t_object *>(gensym("dsp")->s_thing);
    if (!dsp)
        return false;
    shown = juce::String(static_cast<int>(object_attr_getfloat(dsp, gensym("attr_cpu")))) + "%";
    disabled = object_attr_getlong(dsp, gensym("attr_dspstate")) == 0;
    return true;
}

void ToolbarCpuMeterComponent::mouseDown(const juce::MouseEvent &e)
{
    if (e.mods.isCtrlDown() || e.mods.isAltDown() || e.mods.isRightButtonDown() || e.mods.isCommandDown())
        return;
    object_method(object, gensym("mousedown"));
    repaint();
    // The caption names what the meter now shows.
    if (item)
        item->dialValueChanged();
}

void ToolbarCpuMeterComponent::paint(juce::Graphics &g)
{
    juce::String shown;
    bool disabled = false;
    if (!text(shown, disabled))
        return;
    juce::Colour on, off, greyed;
    getEnabledColors(on, off);
    jcolor_getjucecolor(gensym(isToolbarWindowActive() ? "toolbar_disabled_active" : "toolbar_disabled_inactive"),
                        greyed);
    g.setColour(disabled ? greyed : off);
    g.setFont(juce::Font(zov_ui::system_font_face(), 11.0f, juce::Font::plain));
    g.drawText(shown, getLocalBounds(), juce::Justification::centred, true);
}

extern "C" void toolbarcpumeter_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("toolbarcpumeter", fn_cast<method>(cpumeter_new), fn_cast<method>(cpumeter_free),
                           sizeof(t_toolbarcpumeter), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(cpumeter_createcomponent), "createcomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(cpumeter_getcaptioninfo), "getcaptioninfo", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(cpumeter_getcurrentworld), "getcurrentworld", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(cpumeter_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(cpumeter_notify), "notify", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("mode", _sym_char, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_toolbarcpumeter, mode))));
    class_register(_sym_nobox, c);
    s_class = c;
}
