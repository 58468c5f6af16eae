// dova.adsrui: an envelope editor drawn in its box. The geometry and drag
// rules are adsrui_model.h's, the paint adsrui_draw.h's; this file is the
// object: ports, attributes with their ranges, pointer and key handling,
// and the outlets.
#include "min.h"

#include "externals/host/host_colors.h"

#include "externals/host/adsrui_draw.h"
#include "externals/host/adsrui_model.h"

#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jinput.h"
#include "zov/param_global.h"
#include "zov/parameter.h"

#include <algorithm>
#include <cfloat>
#include <iterator>
#include <string>
#include <utility>

using namespace orv::min;

// The pointer calls are the application's: a program that hosts objects
// without a UI (an offline render) has none, and the pointer stays put.
#pragma weak jmouse_setcursor
#pragma weak jmouse_setposition_box

namespace {

// The nine colours: attribute, label, theme colour (none: opaque white,
// not following the theme).
constexpr host_color_spec k_colors[] = {
    {"bgcolor", "Background Color (Inactive)", "lcd_bg"},
    {"activebgcolor", "Background Color (Active)", "lcd_bg"},
    {"linecolor", "Line Color (Inactive)", "lcd_control_fg_zombie"},
    {"activelinecolor", "Line Color (Active)", "lcd_control_fg_alt"},
    {"handlecolor", "Handle Color (Inactive)", "lcd_control_fg_zombie"},
    {"activehandlecolor", "Handle Color (Active)", "lcd_control_fg"},
    {"slopehandlecolor", "Slope Handle Color (Inactive)", "lcd_control_fg_zombie"},
    {"activeslopehandlecolor", "Slope Handle Color (Active)", "active_automation"},
    {"activehovercolor", "Hover Color (Active)", nullptr},
};
// Must equal the number of entries in k_colors: it sizes m_colors and the index sequence used for
// class setup. The first eight entries are inactive/active pairs, and paint picks from them by
// position.
constexpr int k_color_count = 9;

// Indexed by adsrui_param, like the outlet texts, since the inlet number is used directly as the
// value's number.
const char *const k_inlet_texts[adsrui_param_count] = {
    "(number) attack time", "(number) decay time", "(number) sustain", "(number) release time", "(number) initial",
    "(number) peak", "(number) end", "(number) attack slope", "(number) decay slope", "(number) release slope",
};
const char *const k_outlet_texts[adsrui_param_count] = {
    "(number) attack time", "(number) decay time", "(number) sustain", "(number) release time", "(number) initial",
    "(number) peak", "(number) final", "(number) attack slope", "(number) decay slope", "(number) release slope",
};

} // namespace

// Every change of an envelope value takes one path: assign clamps it and sets the attribute, the
// attribute's setter stores it in m_model through clamp_param, and the resulting notification
// reaches attribute_modified, which sends it and repaints. Pointer drags, arrow keys, inlets, new
// domains and enable switches all enter at assign. Writing m_model.value directly would leave the
// attribute behind and send nothing.
class adsrui : public orv::min::object<adsrui, threadsafe::no>, public ui_operator<184, 68> {
public:
    // With this set, drags are handled by the mousedragdelta message, whose event carries movement
    // instead of a position.
    static constexpr bool mousedragdelta = true;
    static constexpr bool focusable = true;

    explicit adsrui(const atoms &args = {}) : ui_operator<184, 68>(this, args)
    {
        // Runs after all members are built. m_colors has no initialiser, so this loop gives the
        // colours their first values.
        for (int i = 0; i < k_color_count; ++i)
            m_colors[i] = host_theme_rgba(k_colors[i].theme);
        // The defaults were stored without a notification to consume them.
        std::fill(std::begin(m_changed), std::end(m_changed), false);
    }

    // No bounds check: i must be 0 to k_color_count - 1, in the order of k_colors.
    t_jrgba &color(int i) noexcept { return m_colors[i]; }

private:
    // The values, ranges and switches as the setters store them: a range
    // is right while its own attribute is still being stored, and the
    // model reads no attribute that is not built yet.
    adsrui_values m_model;
    // Whether the value's last store is still to be sent: the engine tells
    // of every set, also of one the attribute ignored as unchanged.
    bool m_changed[adsrui_param_count] = {};
    t_jrgba m_colors[k_color_count];

    t_object *box() { return engine_object(); }
    void redraw()
    {
        if (box())
            jbox_redraw(reinterpret_cast<t_jbox *>(box()));
    }

    // The model for geometry and dragging. The exponents and show_slopehandles have no setter that
    // writes to m_model, so there they keep their defaults and are copied in here. Ranges do not
    // depend on them, which is why clamping can use m_model directly.
    adsrui_values values() const
    {
        adsrui_values v = m_model;
        v.sustain_exponent = sustain_exponent;
        v.domain_exponent = domain_exponent;
        v.show_slopehandles = show_slopehandles;
        return v;
    }

    // The value clamped into its present range (levels by their switch,
    // durations by their domain).
    atoms clamp_param(adsrui_param p, const atoms &args)
    {
        // A duration clamped back to the value it holds stays silent (the
        // framework's own check compares before the domain's clamp).
        if (!args.empty())
            m_changed[p] = adsrui_assign(m_model, p, atom_getfloat(&args[0]));
        // Returns the stored value, not the argument, so the attribute ends up with the clamped
        // number. With no arguments that is the present value.
        return atoms{make_atom(m_model.value[p])};
    }

    // Gives access to the attribute behind a value, so that setting it runs its setter and
    // notification. The default branch stands for the release slope, so a new value needs its own
    // case here.
    attribute_base &param_attribute(adsrui_param p)
    {
        switch (p) {
        case adsrui_attack_time: return attack_time;
        case adsrui_decay_time: return decay_time;
        case adsrui_sustain: return sustain;
        case adsrui_release_time: return release_time;
        case adsrui_initial_level: return initial;
        case adsrui_peak_level: return peak;
        case adsrui_final_level: return final_level;
        case adsrui_attack_slope_value: return attack_slope;
        case adsrui_decay_slope_value: return decay_slope;
        default: return release_slope;
        }
    }

    // Clamped first, so that a duration or slope left where it is sends
    // nothing and a new range reaches a value the attribute already holds.
    void assign(adsrui_param p, double value)
    {
        // The range comes from m_model, so a changed domain or switch must be stored there before
        // this is called. With a decay domain of 1.5..20000, a value of 0 is set as 1.5.
        const adsrui_domain r = adsrui_param_range(m_model, p);
        param_attribute(p) = atoms{make_atom(value < r.lo ? r.lo : (value > r.hi ? r.hi : value))};
    }

    // Sends the clamped value held by the model. For sustain that is the plain level, without the
    // exponent used for display.
    void send(adsrui_param p) { m_outlets[p]->send(m_model.value[p]); }

    void output_values()
    {
        // Right to left: the release slope goes out first and the attack time last, so a receiver
        // triggered by the leftmost outlet already has the other nine.
        for (int i = adsrui_param_count - 1; i >= 0; --i)
            send(static_cast<adsrui_param>(i));
    }

    // which selects the domain (0 attack, 1 decay, 2 release), and duration must name the value
    // that belongs to it.
    atoms domain_setter(int which, adsrui_param duration, const atoms &args)
    {
        // Fewer than two numbers keep the present domain.
        adsrui_domain &d = which == 0 ? m_model.attack_domain : which == 1 ? m_model.decay_domain : m_model.release_domain;
        if (args.size() >= 2)
            d = adsrui_domain_sanitise(atom_getfloat(&args[0]), atom_getfloat(&args[1]));
        // Pulls the duration into the new domain: a decay of 600 with a domain of 1000..5000
        // becomes 1000. The domain has to be stored first, as assign reads it.
        assign(duration, m_model.value[duration]);
        return atoms{make_atom(d.lo), make_atom(d.hi)};
    }

    atoms enable_setter(int which, adsrui_param level, const atoms &args)
    {
        bool &on = which == 0 ? m_model.enable_initial : which == 1 ? m_model.enable_peak : m_model.enable_final;
        // An empty argument list switches the level on.
        on = args.empty() || atom_getlong(&args[0]) != 0;
        // Switching off moves the level to its pinned value, for instance a peak of 0.4 to 1. The
        // old level is not remembered, so switching on again leaves the peak at 1.
        assign(level, m_model.value[level]);
        return args;
    }

    // dx and dy are in pixels, with dy downwards. Dividing by the box size makes them unit
    // movements, so an empty box has to be turned away first.
    void drag(const ui::event &e, double dx, double dy)
    {
        if (e.width <= 0 || e.height <= 0)
            return;
        dx /= e.width;
        dy /= e.height;
        // Fine adjustment at a tenth of the speed: 10 pixels in a box 200 wide are 0.05 of the
        // width, or 0.005 with this modifier.
        if (e.modifiers & 2) {
            dx *= 0.1;
            dy *= 0.1;
        }
        adsrui_assignment out[2];
        // Both assignments are worked out from one snapshot before either is applied, so setting
        // the level cannot affect the duration. Before the first mousedown m_drag_state is
        // adsrui_none, n is 0 and no value moves.
        const size_t n = adsrui_drag_delta(values(), m_drag_state, dx, dy, out);
        for (size_t i = 0; i < n; ++i)
            assign(out[i].param, out[i].value);
        redraw();
    }

    void attribute_modified(t_object *attr)
    {
        t_symbol *name = attr ? static_cast<t_symbol *>(object_method(attr, gensym("getname"))) : nullptr;
        if (!name)
            return;
        const adsrui_param p = adsrui_param_by_name(name->s_name);
        // Not one of the ten values, but a colour, exponent or switch for example: it may change
        // the picture, yet there is nothing to send.
        if (p == adsrui_param_count)
            return redraw();
        const bool changed = m_changed[p];
        // Cleared before sending, so that a set of the same value caused by the send keeps its own
        // mark. It is cleared under suppression too, otherwise a muted change could go out with a
        // later notification.
        m_changed[p] = false;
        if (!m_suppress_output && changed)
            send(p);
        redraw();
    }

    // Event messages carry a pointer to the event as their first atom. The result is borrowed for
    // the duration of the call, and is null when there are no arguments.
    static const ui::event *event_of(const atoms &args)
    {
        return args.empty() ? nullptr : static_cast<const ui::event *>(atom_getobj(&args[0]));
    }

    void take_input(const atoms &args, int inlet)
    {
        // attribute_modified reads this flag, so with tethering off the values set below are
        // stored and drawn but not sent. It is reset at the end so that later drags reach the
        // outlets.
        m_suppress_output = !tethering;
        // A single number sets the value of its inlet. Otherwise the numbers fill the values from
        // attack time onwards: three numbers set attack, decay and sustain and leave the rest, and
        // anything past the tenth is ignored.
        if (args.size() == 1 && inlet >= 0 && inlet < adsrui_param_count)
            assign(static_cast<adsrui_param>(inlet), atom_getfloat(&args[0]));
        else
            for (size_t i = 0; i < args.size() && i < adsrui_param_count; ++i)
                assign(static_cast<adsrui_param>(i), atom_getfloat(&args[i]));
        m_suppress_output = false;
        redraw();
    }

public:
    adsrui_handle m_hover_state = adsrui_none;
    // Set by mousedown and kept after mouseup, which lets the arrow keys nudge the handle that was
    // grabbed last.
    adsrui_handle m_drag_state = adsrui_none;
    // Pointer minus handle at the press, in unit coordinates. mouseup adds it back to place the
    // pointer.
    adsrui_point m_grab_offset{0, 0};
    bool m_suppress_output = false;

    // Declared in the order of adsrui_param, because take_input casts the inlet number to that
    // enum.
    inlet<> m_in1{this, k_inlet_texts[0]}, m_in2{this, k_inlet_texts[1]}, m_in3{this, k_inlet_texts[2]},
        m_in4{this, k_inlet_texts[3]}, m_in5{this, k_inlet_texts[4]}, m_in6{this, k_inlet_texts[5]},
        m_in7{this, k_inlet_texts[6]}, m_in8{this, k_inlet_texts[7]}, m_in9{this, k_inlet_texts[8]},
        m_in10{this, k_inlet_texts[9]};
    outlet<> m_out1{this, k_outlet_texts[0]}, m_out2{this, k_outlet_texts[1]}, m_out3{this, k_outlet_texts[2]},
        m_out4{this, k_outlet_texts[3]}, m_out5{this, k_outlet_texts[4]}, m_out6{this, k_outlet_texts[5]},
        m_out7{this, k_outlet_texts[6]}, m_out8{this, k_outlet_texts[7]}, m_out9{this, k_outlet_texts[8]},
        m_out10{this, k_outlet_texts[9]};
    // Lets send find an outlet by value number. The entries point at this object's own members, so
    // a copied array would still refer to the first object.
    outlet<> *m_outlets[adsrui_param_count] = {&m_out1, &m_out2, &m_out3, &m_out4, &m_out5,
                                               &m_out6, &m_out7, &m_out8, &m_out9, &m_out10};

    // The arguments are the object, a symbol, the message, the sender and the data. An attribute
    // change counts when the sender is the object itself; the data is then the attribute.
    message<> notify{this, "notify", [this](const atoms &args, int) -> atoms {
                         if (args.size() < 5)
                             return {};
                         if (atom_getsym(&args[2]) == gensym("attr_modified") &&
                             atom_getobj(&args[3]) == atom_getobj(&args[0]))
                             attribute_modified(static_cast<t_object *>(atom_getobj(&args[4])));
                         // Then the box's own handling, as for any box.
                         if (box())
                             jbox_notify(reinterpret_cast<t_jbox *>(box()), atom_getsym(&args[1]),
                                         atom_getsym(&args[2]), atom_getobj(&args[3]), atom_getobj(&args[4]));
                         return {};
                     }};
    message<> key{this, "key", "Use the arrow keys on the keyboard to nudge handles when this object is selected.",
                  [this](const atoms &args, int) -> atoms {
                      double dx = 0, dy = 0;
                      // The answer is 0 for a key that is not an arrow, and 1 at the end for one
                      // that was handled.
                      if (args.size() < 4 || !adsrui_arrow_movement(atom_getlong(&args[2]), dx, dy))
                          return atoms{make_atom(t_atom_long{0})};
                      // A made-up event lets a key press share the drag path, with its size check
                      // and fine modifier. Without a patcher view the rectangle stays empty and
                      // drag returns without a change.
                      ui::event e{};
                      e.self = e.box = box();
                      e.patcherview = static_cast<t_object *>(atom_getobj(&args[1]));
                      t_rect r{};
                      if (e.patcherview)
                          jbox_get_rect_for_view(box(), e.patcherview, &r);
                      e.x = r.x, e.y = r.y, e.width = r.width, e.height = r.height;
                      e.modifiers = static_cast<int32_t>(atom_getlong(&args[3]));
                      drag(e, dx, dy);
                      return atoms{make_atom(t_atom_long{1})};
                  }};
    message<> focusgained{this, "focusgained", [](const atoms &, int) -> atoms { return {}; }};
    message<> focuslost{this, "focuslost", [](const atoms &, int) -> atoms { return {}; }};

    // Read by paint alone: it selects the active or inactive colours and whether hovering is
    // shown.
    attribute<bool> active{this, "active", true, title{"Enabled"}, gensym("Behavior")};
    attribute<bool> outputmode{this, "outputmode", true, title{"Output Values Saved in Patch"}, gensym("Behavior")};
    attribute<bool> tethering{this, "tethering", true, title{"Send Incoming Values to Outlets"}, gensym("Behavior")};

    message<> number{this, "number", [this](const atoms &args, int inlet) -> atoms {
                         take_input(args, inlet);
                         return {};
                     }};
    message<> list{this, "list", [this](const atoms &args, int) -> atoms {
                       // Passing -1 as the inlet makes even a list of one element start at attack
                       // time, whichever inlet it came in by.
                       take_input(args, -1);
                       return {};
                   }};

    // Used by loadbang so that the saved values go out when the queue runs, not from inside the
    // loadbang call.
    queue<> m_deferrer{this, [this](const atoms &, int) -> atoms {
                           output_values();
                           redraw();
                           return {};
                       }};
    message<> loadbang{this, "loadbang", [this](const atoms &, int) -> atoms {
                           if (outputmode)
                               m_deferrer.set();
                           return {};
                       }};
    // Sends all ten values whatever their change marks, tethering or m_suppress_output say.
    message<> bang{this, "bang", [this](const atoms &, int) -> atoms {
                       output_values();
                       return {};
                   }};

    // Changes where sustain is drawn, not its value: with exponent 2, a sustain of 0.5 sits at
    // level 0.25 while the outlet still sends 0.5.
    attribute<double> sustain_exponent{this, "sustain_exponent", 1.0, title{"Sustain Exponent"}};
    // Values above 1 give short durations more room. For a duration of 20 in 0..20000, exponent 4
    // gives a warped position of about 0.18, against 0.001 with exponent 1.
    attribute<double> domain_exponent{this, "domain_exponent", 4.0, title{"Domain Exponent"}};
    // The levels take a set at once on whatever thread makes it (their range
    // follows the enable switches, so the setter clamps); the durations and
    // slopes wait for the main thread.
    using level_attribute = attribute<double, threadsafe::yes>;
    // The level attributes are declared before the enable switches, whose setters assign to them.
    // In the other order, a switch set during construction would reach an attribute that does not
    // exist yet.
    level_attribute initial{this, "initial", 0.0, title{"Initial Value"},
                            setter{[this](const atoms &a, int) { return clamp_param(adsrui_initial_level, a); }}};
    level_attribute peak{this, "peak", 1.0, title{"Peak Value"},
                         setter{[this](const atoms &a, int) { return clamp_param(adsrui_peak_level, a); }}};
    level_attribute sustain{this, "sustain", 1.0, title{"Sustain Level"},
                            setter{[this](const atoms &a, int) { return clamp_param(adsrui_sustain, a); }}};
    // The attribute is called "final" although the member is not. Notifications are matched by
    // that string, so it must agree with the model's name table.
    level_attribute final_level{this, "final", 0.0, title{"Final Value"},
                                setter{[this](const atoms &a, int) { return clamp_param(adsrui_final_level, a); }}};
    attribute<bool> show_bounds{this, "show_bounds", false, title{"Show Bounds"}};
    attribute<bool> enable_final{this, "enable_final", true, title{"Enable Final Handle"},
                                 setter{[this](const atoms &a, int) { return enable_setter(2, adsrui_final_level, a); }}};
    attribute<bool> enable_peak{this, "enable_peak", true, title{"Enable Peak Handle"},
                                setter{[this](const atoms &a, int) { return enable_setter(1, adsrui_peak_level, a); }}};
    attribute<bool> enable_initial{
        this, "enable_initial", true, title{"Enable Initial Handle"},
        setter{[this](const atoms &a, int) { return enable_setter(0, adsrui_initial_level, a); }}};
    attribute<bool> show_slopehandles{this, "show_slopehandles", true, title{"Show Slope Handles"}};
    // The range here is a fixed outer bound; the working limit is the attack domain, applied in
    // the setter. The default values of these attributes repeat those in adsrui_values, so change
    // both together.
    attribute<double, threadsafe::no, limit::clamp, allow_repetitions::no> attack_time{
        this, "attack_time", 0.0, title{"Attack Time"}, range{0.0, DBL_MAX}, gensym("Duration"),
        setter{[this](const atoms &a, int) { return clamp_param(adsrui_attack_time, a); }}};
    attribute<double, threadsafe::no, limit::clamp, allow_repetitions::no> attack_slope{
        this, "attack_slope", 0.0, title{"Attack Slope"}, range{-1.0, 1.0}, gensym("Duration"),
        setter{[this](const atoms &a, int) { return clamp_param(adsrui_attack_slope_value, a); }}};
    attribute<double, threadsafe::no, limit::clamp, allow_repetitions::no> decay_time{
        this, "decay_time", 600.0, title{"Decay Time"}, range{0.0, DBL_MAX}, gensym("Duration"),
        setter{[this](const atoms &a, int) { return clamp_param(adsrui_decay_time, a); }}};
    // At 1 the decay makes most of its fall early: halfway through, about 3 percent of the step
    // from peak to sustain is left.
    attribute<double, threadsafe::no, limit::clamp, allow_repetitions::no> decay_slope{
        this, "decay_slope", 1.0, title{"Decay Slope"}, range{-1.0, 1.0}, gensym("Duration"),
        setter{[this](const atoms &a, int) { return clamp_param(adsrui_decay_slope_value, a); }}};
    attribute<double, threadsafe::no, limit::clamp, allow_repetitions::no> release_time{
        this, "release_time", 50.0, title{"Release Time"}, range{0.0, DBL_MAX}, gensym("Duration"),
        setter{[this](const atoms &a, int) { return clamp_param(adsrui_release_time, a); }}};
    attribute<double, threadsafe::no, limit::clamp, allow_repetitions::no> release_slope{
        this, "release_slope", 1.0, title{"Release Slope"}, range{-1.0, 1.0}, gensym("Duration"),
        setter{[this](const atoms &a, int) { return clamp_param(adsrui_release_slope_value, a); }}};
    // The domains come after the durations for the same reason as the switches after the levels:
    // domain_setter assigns to the duration.
    attribute<list_of_doubles> attack_domain{
        this, "attack_domain", list_of_doubles{0.0, 20000.0}, title{"Attack Domain"}, gensym("Duration"),
        setter{[this](const atoms &a, int) { return domain_setter(0, adsrui_attack_time, a); }}};
    attribute<list_of_doubles> decay_domain{
        this, "decay_domain", list_of_doubles{1.5, 20000.0}, title{"Decay Domain"}, gensym("Duration"),
        setter{[this](const atoms &a, int) { return domain_setter(1, adsrui_decay_time, a); }}};
    attribute<list_of_doubles> release_domain{
        this, "release_domain", list_of_doubles{1.5, 20000.0}, title{"Release Domain"}, gensym("Duration"),
        setter{[this](const atoms &a, int) { return domain_setter(2, adsrui_release_time, a); }}};

    message<> mousemove{this, "mousemove", [this](const atoms &args, int) -> atoms {
                            if (const ui::event *e = event_of(args); e && e->width > 0 && e->height > 0) {
                                // The position is divided by the box size to reach unit
                                // coordinates, while the size is passed along so that distances
                                // are compared in pixels.
                                m_hover_state = adsrui_closest_handle(
                                    values(), {e->position_x / e->width, e->position_y / e->height}, e->width, e->height);
                                redraw();
                            }
                            return {};
                        }};
    message<> mouseleave{this, "mouseleave", [this](const atoms &, int) -> atoms {
                             m_hover_state = adsrui_none;
                             redraw();
                             return {};
                         }};
    message<> mousedown{this, "mousedown", [this](const atoms &args, int) -> atoms {
                            const ui::event *e = event_of(args);
                            if (!e || e->width <= 0 || e->height <= 0)
                                return {};
                            const adsrui_values v = values();
                            const adsrui_point p{e->position_x / e->width, e->position_y / e->height};
                            // There is no distance limit, so a press anywhere in the box takes the
                            // nearest handle.
                            m_hover_state = adsrui_closest_handle(v, p, e->width, e->height);
                            const adsrui_point q = adsrui_point_for_handle(v, m_hover_state);
                            // Stored while the handle is still at its starting place. In a box 200
                            // wide, a press 4 pixels right of the handle gives x = 0.02.
                            m_grab_offset = {p.x - q.x, p.y - q.y};
                            // The function is declared weak and is null in a host without pointer
                            // calls, so its address is tested before use.
                            if (e->patcherview && jmouse_setcursor)
                                jmouse_setcursor(e->patcherview, box(), JMOUSE_CURSOR_NONE);
                            m_drag_state = m_hover_state;
                            redraw();
                            return {};
                        }};
    message<> mouseup{this, "mouseup", [this](const atoms &args, int) -> atoms {
                          const ui::event *e = event_of(args);
                          if (!e || !e->patcherview || !jmouse_setposition_box || !jmouse_setcursor)
                              return {};
                          // The hidden pointer reappears at its old distance from the handle's
                          // present place. If the handle stopped at the end of its range, the
                          // pointer is put back there too. It is moved before the cursor is shown
                          // again, so no jump is seen.
                          const adsrui_point q = adsrui_point_for_handle(values(), m_drag_state);
                          jmouse_setposition_box(e->patcherview, box(), (q.x + m_grab_offset.x) * e->width,
                                                 (q.y + m_grab_offset.y) * e->height);
                          jmouse_setcursor(e->patcherview, box(), JMOUSE_CURSOR_ARROW);
                          return {};
                      }};
    message<> mousedragdelta_message{this, "mousedragdelta", [this](const atoms &args, int) -> atoms {
                                         if (const ui::event *e = event_of(args))
                                             drag(*e, e->position_x, e->position_y);
                                         return {};
                                     }};
    message<> oksize{this, "oksize", [](const atoms &args, int) -> atoms {
                         // Changes the caller's rectangle in place: a request for 60 x 40 becomes
                         // 100 x 50.
                         if (auto *r = args.empty() ? nullptr : static_cast<t_rect *>(atom_getobj(&args[0]))) {
                             r->width = r->width < 100 ? 100 : r->width;
                             r->height = r->height < 50 ? 50 : r->height;
                         }
                         return atoms{make_atom(reinterpret_cast<void *>(1))}; // taken as the box's answer
                     }};
    message<> paint{this, "paint", [this](const atoms &args, int) -> atoms {
                        if (args.size() < 2)
                            return {};
                        auto *b = static_cast<t_object *>(atom_getobj(&args[0]));
                        auto *view = static_cast<t_object *>(atom_getobj(&args[1]));
                        t_jgraphics *g = view ? patcherview_get_jgraphics(view) : nullptr;
                        if (!b || !g)
                            return {};
                        t_rect r{};
                        jbox_get_rect_for_view(b, view, &r);
                        const bool on = active;
                        // The even index of each pair is the inactive colour, the odd one the
                        // active. Hover has a single colour at index 8, used when the box is
                        // active.
                        const adsrui_look look{m_colors[on ? 1 : 0], m_colors[on ? 3 : 2], m_colors[on ? 5 : 4],
                                               m_colors[on ? 7 : 6], m_colors[8],        on,
                                               show_bounds};
                        // Width and height are passed without r.x and r.y, because the paint works
                        // from the box's own origin.
                        adsrui_paint(g, r.width, r.height, values(), look, m_hover_state, m_drag_state);
                        return {};
                    }};
    // Works on the class and not on an instance, so neither the lambda nor setup_class may use
    // object state.
    message<> zovclass_setup{this, "zovclass_setup", [](const atoms &args, int) -> atoms {
                                 setup_class(static_cast<t_class *>(atom_getobj(&args[0])));
                                 return {};
                             }};

private:
    static void setup_class(t_class *c);
};

void adsrui::setup_class(t_class *c)
{
    // The sequence 0 to 8 supplies each colour's index as a compile-time constant, matching the
    // positions in k_colors and m_colors.
    host_add_colors<adsrui>(c, k_colors, std::make_integer_sequence<int, k_color_count>{});
}

MIN_EXTERNAL(adsrui);
