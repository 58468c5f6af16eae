// dova.scope~: a signal scope drawn in its box. The capture is
// scope_capture.h's, the drawing steps scope_draw.h's; this file is the
// object: ports, attributes, timers, layers and the size check.
#include "min.h"

#include "externals/host/host_colors.h"

#include "externals/host/scope_capture.h"
#include "externals/host/scope_draw.h"

#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/param_global.h"
#include "zov/parameter.h"

#include <chrono>
#include <map>
#include <string>

using namespace orv::min;

namespace {

// The six colours: attribute, label, theme colour.
constexpr host_color_spec k_colors[] = {
    {"bgcolor", "Background Color (Inactive)", "lcd_bg"},
    {"activebgcolor", "Background Color (Active)", "lcd_bg"},
    {"linecolor", "Waveform Color (Inactive)", "lcd_control_fg_zombie"},
    {"activelinecolor", "Waveform Color (Active)", "lcd_control_fg"},
    {"gridcolor", "Grid Color (Inactive)", "lcd_frame"},
    {"activegridcolor", "Grid Color (Active)", "lcd_frame"},
};
// Must equal the number of rows in k_colors. It sizes m_colors, bounds the constructor's loop and
// sets the index sequence used in setup_class.
constexpr int k_color_count = 6;

// Read from the monotonic clock, so the difference of two readings never goes negative when the
// wall clock is changed. The value is only useful as a difference.
int64_t steady_nanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Two self-rearming timers drive the object. The capture timer queues process_tick about every
// millisecond; the draw timer queues a bang, which asks for a redraw, and the host answers with
// paint. Painting also calls process_tick, so a frame does not depend on the capture timer having
// just run. The overrides below are how dova_scope_base reads the attributes and reports back.
class dova_scope : public dova_scope_base,
                   public orv::min::object<dova_scope, threadsafe::no>,
                   public vector_operator<0>,
                   public ui_operator<184, 68> {
public:
    enum class mode_kind { history, trigger };
    enum class direction_kind { up, down };
    enum class grid_kind { off, horizontal, vertical, both };
    enum class smooth_kind { off, type1, type2 };

    explicit dova_scope(const atoms &args = {}) : ui_operator<184, 68>(this, args)
    {
        // The theme colours are the defaults. They are filled in here because m_colors has no
        // initialiser of its own.
        for (int i = 0; i < k_color_count; ++i)
            m_colors[i] = host_theme_rgba(k_colors[i].theme);
        // Saved patchers may hold the misspelt name; the saved dictionary is
        // applied after the constructor, so the value arrives renamed.
        if (!args.empty()) {
            if (t_dictionary *d = object_dictionaryarg(static_cast<long>(args.size()), const_cast<atom *>(args.data()))) {
                t_symbol *old_name = gensym("horizonal_divisions");
                if (dictionary_hasentry(d, old_name)) {
                    long ac = 0;
                    t_atom *av = nullptr;
                    // Copies the value only if it can be read and is not empty. The old entry is
                    // deleted either way, so the old key is gone when the dictionary is applied.
                    if (dictionary_getatoms(d, old_name, &ac, &av) == 0 && ac > 0)
                        dictionary_appendatoms(d, gensym("horizontal_divisions"), ac, av);
                    dictionary_deleteentry(d, old_name);
                }
            }
        }
        // The timers are started from a queue and not here, so the first ticks come after
        // construction, and interval is read once the saved value has been applied.
        m_load_deferrer.set();
    }
    // Both timers rearm themselves in their callbacks, so they have to be stopped before the
    // members those callbacks use are destroyed.
    ~dova_scope() override
    {
        m_capture_timer.stop();
        m_draw_timer.stop();
    }

    // Capture settings (scope_capture.h).
    void on_trigger() override { m_trigger_outlet.send("bang"); }
    int get_trigger_direction() override { return static_cast<int>(static_cast<direction_kind>(trigger_direction)); }
    double get_trigger_threshold() override { return trigger_threshold; }
    std::vector<double> get_range() override { return range_attribute; }
    // The widest view decides, so one capture has enough detail for all of them: with views 184
    // and 300 wide the answer is 300. Until the first paint has recorded a width, m_default_width
    // stands in.
    double get_object_width() override
    {
        if (m_view_widths.empty())
            return m_default_width;
        double widest = m_view_widths.begin()->second;
        for (const auto &[view, w] : m_view_widths)
            if (w > widest)
                widest = w;
        return widest;
    }
    uint64_t get_samples_to_capture() override { return scope_samples_count(samples); }
    int get_mode() override { return static_cast<int>(static_cast<mode_kind>(mode)); }
    bool get_active() override { return active; }
    // Only raises a flag; the next paint_view turns it into a layer invalidation and clears it.
    void new_samples_data_available() override { m_new_data = true; }

    // Audio thread: only appends to the queues.
    void operator()(audio_bundle input, audio_bundle) override
    {
        const double *in = input.channel(0);
        // With nothing connected to the second inlet, the input signal is its own trigger source.
        const double *trigger = m_trigger_inlet.has_signal_connection() ? input.channel(1) : in;
        // Samples are pushed in pairs, so each input sample stays aligned with the trigger sample
        // of the same frame.
        for (long i = 0; i < input.frame_count; ++i)
            push_samples_from_audio_thread(in[i], trigger[i]);
    }

    t_jrgba &color(int i) noexcept { return m_colors[i]; }

private:
    // True while the draw timer is armed. The interval setter relies on it to avoid arming a timer
    // that already rearms itself.
    bool m_draw_timer_running = false;
    bool m_new_data = false;
    t_symbol *m_background = gensym("background");
    t_symbol *m_waveform = gensym("waveform");
    t_symbol *m_decay = gensym("decay");
    // Last painted width for each view. The pointer serves only as a key and is not dereferenced
    // through this map.
    std::map<t_object *, double> m_view_widths;
    // Time of the last decay pass in steady-clock nanoseconds. It starts at 0, so the first pass
    // measures from the clock's epoch and not from an earlier frame.
    int64_t m_last_decay_time = 0;
    // Starts at the default box width given to ui_operator and is replaced by oksize.
    double m_default_width = 184;
    t_jrgba m_colors[k_color_count];

    // Relies on k_colors listing each inactive colour directly before its active partner, so the
    // argument must be even: pick(4) reads entry 4 when inactive and entry 5 when active.
    t_jrgba pick(int inactive) const noexcept { return m_colors[active ? inactive + 1 : inactive]; }
    t_object *box() { return engine_object(); }

    // The null view stands for all views of the box, so a box shown in several windows is
    // refreshed in each.
    void invalidate_everywhere(t_symbol *layer) { jbox_invalidate_layer(box(), nullptr, layer); }

    void paint_view(t_object *b, t_object *view)
    {
        // Runs first so that samples queued since the last tick are in this frame. It can also
        // raise m_new_data, which is tested further down.
        process_tick();
        t_rect r{};
        jbox_get_rect_for_view(b, view, &r);
        // Recorded before the waveform is drawn, because get_object_width supplies the capture
        // with this width.
        m_view_widths[view] = r.width;

        // A context comes back only when the layer needs drawing again; otherwise the block is
        // skipped and the cached picture is painted below.
        if (t_jgraphics *g = jbox_start_layer(b, view, m_background, r.width, r.height)) {
            const scope_background_look look{pick(0), pick(4), rounded, static_cast<long>(static_cast<grid_kind>(grid)),
                                             horizontal_divisions, vertical_divisions, grid_line_width};
            scope_draw_background(g, r.width, r.height, look);
            jbox_end_layer(b, view, m_background);
        }
        jbox_paint_layer(b, view, m_background, 0, 0);

        // Has to come before the waveform layer is started, or the stale cached layer would be
        // kept. One view clears the flag for all, which works because the layer is invalidated in
        // every view.
        if (m_new_data) {
            invalidate_everywhere(m_waveform);
            m_new_data = false;
        }
        if (get_samples_to_capture() != 0) {
            if (t_jgraphics *g = jbox_start_layer(b, view, m_waveform, r.width, r.height)) {
                // Indexing 0 and 1 is valid because the range setter never lets the list drop
                // below two values.
                const std::vector<double> range = range_attribute;
                const scope_waveform_look look{pick(2), line_width, range[0], range[1],
                                               static_cast<long>(static_cast<smooth_kind>(smooth))};
                scope_draw_waveform(g, r.width, r.height, calculate_and_get_samples_per_pixels(), look);
                jbox_end_layer(b, view, m_waveform);
            }
            // Without decay the waveform goes straight to the screen. With decay it stays an
            // offscreen source that decay_pass blends into the trail.
            if (decay_time == 0.0)
                jbox_paint_layer(b, view, m_waveform, 0, 0);
        }
        if (decay_time > 0)
            decay_pass(b, view, r);
    }

    // Keeps the trail in a layer of its own. That layer is never invalidated by name on new data,
    // so its pixels survive from paint to paint; each pass fades them and blends in the current
    // waveform.
    void decay_pass(t_object *b, t_object *view, const t_rect &r)
    {
        if (t_jgraphics *g = jbox_start_layer(b, view, m_decay, r.width, r.height)) {
            const t_jrgba clear{0, 0, 0, 0};
            jgraphics_set_source_jrgba(g, &clear);
            jgraphics_rectangle(g, 0, 0, r.width, r.height);
            jgraphics_fill(g);
            jbox_end_layer(b, view, m_decay);
        }
        // Asks the view for the box's layer, then the layer for its pixels. Gives null if the
        // layer does not exist, for example when no waveform has been drawn yet.
        auto surface_of = [&](t_symbol *name) -> t_jsurface * {
            t_object *layer = static_cast<t_object *>(object_method(view, gensym("getboxlayer"), b, name));
            return layer ? static_cast<t_jsurface *>(object_method(layer, gensym("getsurface"))) : nullptr;
        };
        t_jsurface *wave = surface_of(m_waveform);
        t_jsurface *decay = surface_of(m_decay);
        if (wave && decay) {
            // The waveform's size is used to lock both surfaces; both layers were started with the
            // same rectangle.
            const int w = jgraphics_image_surface_get_width(wave), h = jgraphics_image_surface_get_height(wave);
            int wave_line = 0, wave_pixel = 0, decay_line = 0, decay_pixel = 0;
            unsigned char *wp = jgraphics_image_surface_lockpixels(wave, 0, 0, w, h, &wave_line, &wave_pixel);
            unsigned char *dp = jgraphics_image_surface_lockpixels(decay, 0, 0, w, h, &decay_line, &decay_pixel);
            const int64_t now = steady_nanoseconds();
            // Nanoseconds become whole milliseconds: 16,700,000 ns counts as 16. Fading by elapsed
            // time keeps the trail's length from depending on the redraw rate.
            const uint32_t k = scope_decay_factor(decay_time, (now - m_last_decay_time) / 1000000);
            // The blend works on bytes of four-byte pixels, so other formats are left alone. Rows
            // are stepped by each surface's own line stride, which can be larger than w * 4; for w
            // = 184, 736 bytes are blended in each row.
            if (wp && dp && wave_pixel == 4 && decay_pixel == 4)
                for (int y = 0; y < h; ++y)
                    scope_decay_blend(dp + static_cast<size_t>(y) * decay_line, wp + static_cast<size_t>(y) * wave_line,
                                      static_cast<size_t>(w) * 4, k);
            // Each surface is unlocked if its own lock succeeded, whether or not the blend ran.
            if (dp)
                jgraphics_image_surface_unlockpixels(decay, dp);
            if (wp)
                jgraphics_image_surface_unlockpixels(wave, wp);
            m_last_decay_time = now;
        }
        jbox_paint_layer(b, view, m_decay, 0, 0);
    }

public:
    inlet<> m_input{this, "(signal) input", "signal"};
    inlet<> m_trigger_inlet{this, "(signal) input 2", "signal"};
    outlet<> m_trigger_outlet{this, "(bang) on trigger", "bang"};

    // Runs once after construction. An interval of 0 leaves the draw timer off, and then only a
    // bang, an attribute change or the host causes a repaint.
    queue<> m_load_deferrer{this, [this](const atoms &, int) -> atoms {
                                m_capture_timer.delay(1);
                                if (interval != 0.0) {
                                    m_draw_timer.delay(1);
                                    m_draw_timer_running = true;
                                }
                                return {};
                            }};

    // Only requests a repaint; the drawing happens later in paint. The draw timer comes through
    // here too.
    message<> bang{this, "bang", [this](const atoms &, int) -> atoms {
                       if (box())
                           jbox_redraw(reinterpret_cast<t_jbox *>(box()));
                       return {};
                   }};

    queue<> m_capture_deferrer{this, [this](const atoms &, int) -> atoms {
                                   process_tick();
                                   return {};
                               }};
    // The timer itself does no capture work: it hands process_tick to the queue and rearms for the
    // next millisecond.
    timer<> m_capture_timer{this, [this](const atoms &, int) -> atoms {
                                m_capture_deferrer.set();
                                m_capture_timer.delay(1);
                                return {};
                            }};
    // Reads interval at each rearm, so a new nonzero value takes hold after the tick already
    // pending.
    timer<> m_draw_timer{this, [this](const atoms &, int) -> atoms {
                             m_draw_deferrer.set();
                             m_draw_timer.delay(interval);
                             return {};
                         }};
    queue<> m_draw_deferrer{this, [this](const atoms &, int) -> atoms {
                                bang(atoms{});
                                return {};
                            }};

    attribute<bool> active{this, "active", true, title{"Active"}};
    // Time between redraws in milliseconds; 16 gives about 62 frames a second, and 0 turns
    // automatic redraws off. Negative input is clamped to 0.
    attribute<double, threadsafe::no, limit::clamp> interval{
        this, "interval", 16.0, title{"Update Interval"}, range{0.0, 1.7976931348623157e308},
        setter{[this](const atoms &args, int) -> atoms {
            const double v = args.empty() ? 16.0 : atom_getfloat(&args[0]);
            // Going from 16 to 0 stops the timer, and from 0 to 33 arms it for 33 ms. From 16 to
            // 33 nothing is done here, since the running timer picks the value up itself. The
            // delay uses v because the attribute takes the new value only once the setter has
            // returned.
            if (v == 0.0) {
                if (m_draw_timer_running)
                    m_draw_timer.stop();
                m_draw_timer_running = false;
            } else if (!m_draw_timer_running) {
                m_draw_timer.delay(v);
                m_draw_timer_running = true;
            }
            return args;
        }}};
    attribute<mode_kind> mode{this, "mode", mode_kind::history, title{"Mode"}, enum_names{"history", "trigger"}};
    // Clamped, so there is always at least one division: 0 becomes 1 and 150 becomes 100.
    attribute<int, threadsafe::no, limit::clamp> horizontal_divisions{
        this, "horizontal_divisions", 4, title{"Horizontal Divisions"}, range{1, 100}, gensym("Grid")};
    attribute<double, threadsafe::no, limit::clamp> rounded{
        this, "rounded", 9.0, title{"Roundness of Box Corners"}, range{0.0, 10.0}, gensym("Appearance")};
    attribute<int, threadsafe::no, limit::clamp> vertical_divisions{
        this, "vertical_divisions", 3, title{"Vertical Divisions"}, range{1, 100}, gensym("Grid")};
    attribute<double, threadsafe::no, limit::clamp> samples{
        this, "samples", 44100.0, title{"Samples"}, range{1.0, 1.7976931348623157e308}};
    attribute<double> trigger_threshold{this, "trigger_threshold", 0.0, title{"Trigger Threshold"}};
    attribute<direction_kind> trigger_direction{this, "trigger_direction", direction_kind::up,
                                                title{"Trigger Direction"}, enum_names{"up", "down"}};
    // Registered as "range", which is the name notify compares with. Extra values are dropped: 0 1
    // 5 is stored as 0 1.
    attribute<list_of_doubles> range_attribute{
        this, "range", list_of_doubles{-1.0, 1.0}, title{"Range"},
        setter{[this](const atoms &args, int) -> atoms {
            // Two values kept; fewer leave the range as it is.
            if (args.size() < 2)
                return to_atoms(static_cast<list_of_doubles>(range_attribute));
            return atoms{args[0], args[1]};
        }}};
    // The names must follow the order of grid_kind, whose numeric value is what
    // scope_draw_background receives.
    attribute<grid_kind> grid{this, "grid", grid_kind::off, title{"Display Grid"},
                              enum_names{"off", "horizontal", "vertical", "horizontal and vertical"}, gensym("Grid")};
    attribute<double> grid_line_width{this, "grid_line_width", 1.0, title{"Grid Line Width"}, gensym("Grid")};
    attribute<double> line_width{this, "line_width", 1.0, title{"Line Width"}};
    // 0 paints the plain waveform; a positive value switches paint_view to the decay layer.
    attribute<double> decay_time{this, "decay_time", 0.0, title{"Decay Time"}};
    attribute<smooth_kind> smooth{this, "smooth", smooth_kind::type1, title{"Smoothing"},
                                  enum_names{"off", "type 1", "type 2"}};

    message<> oksize{this, "oksize", [this](const atoms &args, int) -> atoms {
                         auto *r = args.empty() ? nullptr : static_cast<t_rect *>(atom_getobj(&args[0]));
                         // The rectangle is edited in place, so the caller sees the corrected
                         // size: 6 by 200 becomes 10 by 200.
                         if (r) {
                             r->width = r->width < 10 ? 10 : r->width;
                             r->height = r->height < 10 ? 10 : r->height;
                             // Gives the capture a width to work with before any view has been
                             // painted.
                             m_default_width = r->width;
                         }
                         jbox_invalidate_layer(box(), nullptr, nullptr);
                         return atoms{make_atom(reinterpret_cast<void *>(1))}; // taken as the box's answer
                     }};
    message<> paint{this, "paint", [this](const atoms &args, int) -> atoms {
                        if (args.size() >= 2) {
                            auto *b = static_cast<t_object *>(atom_getobj(&args[0]));
                            auto *view = static_cast<t_object *>(atom_getobj(&args[1]));
                            if (b && view)
                                paint_view(b, view);
                        }
                        return {};
                    }};
    // Maps a changed attribute to the layers that show it, so the others keep their cached
    // picture. "rounded" redraws only the background, while "active" is in both lists because it
    // switches every colour pair. Attributes in neither list do not cause a redraw here. A new
    // attribute that affects a cached layer has to be added to the matching list.
    message<> notify{this, "notify", [this](const atoms &args, int) -> atoms {
                         // The message name is read from position 2 and the attribute object from
                         // position 4, so at least five atoms are needed.
                         if (args.size() < 5 || atom_getsym(&args[2]) != gensym("attr_modified"))
                             return {};
                         auto *attr = static_cast<t_object *>(atom_getobj(&args[4]));
                         t_symbol *name = attr ? static_cast<t_symbol *>(object_method(attr, gensym("getname"))) : nullptr;
                         if (!name || !box())
                             return {};
                         const std::string n = name->s_name;
                         bool redraw = false;
                         for (const char *a : {"grid", "grid_line_width", "bgcolor", "activebgcolor", "gridcolor",
                                               "activegridcolor", "horizontal_divisions", "vertical_divisions", "rounded",
                                               "active"})
                             if (n == a) {
                                 invalidate_everywhere(m_background);
                                 redraw = true;
                             }
                         for (const char *a : {"line_width", "linecolor", "activelinecolor", "range", "samples", "smooth",
                                               "active"})
                             if (n == a) {
                                 invalidate_everywhere(m_waveform);
                                 redraw = true;
                             }
                         if (redraw)
                             jbox_redraw(reinterpret_cast<t_jbox *>(box()));
                         return {};
                     }};
    message<> zovclass_setup{this, "zovclass_setup", [this](const atoms &args, int) -> atoms {
                                 auto *c = static_cast<t_class *>(atom_getobj(&args[0]));
                                 setup_class(c);
                                 return {};
                             }};

private:
    static atoms to_atoms(const list_of_doubles &v)
    {
        atoms out;
        for (double d : v)
            out.push_back(make_atom(d));
        return out;
    }
    static void setup_class(t_class *c);
};

namespace {

// Forwards to the correctly spelt attribute, so the alias holds no value of its own and the two
// names cannot disagree.
t_zov_err alias_get(t_object *x, t_object *, long *ac, t_atom **av)
{
    return object_attr_getvalueof(x, gensym("horizontal_divisions"), ac, av);
}

t_zov_err alias_set(t_object *x, t_object *, long ac, t_atom *av)
{
    return object_attr_setvalueof(x, gensym("horizontal_divisions"), ac, av);
}

} // namespace

// Defined down here because it needs alias_get and alias_set, which are declared after the class.
void dova_scope::setup_class(t_class *c)
{
    host_add_colors<dova_scope>(c, k_colors, std::make_integer_sequence<int, k_color_count>{});
    // The old spelling is deliberate and must stay, so that patches which still use that name
    // reach horizontal_divisions.
    class_addattr(c, attribute_new("horizonal_divisions", gensym("long"), 0, as_method(alias_get),
                                   as_method(alias_set)));
    class_attr_addattr_parse(c, gensym("horizonal_divisions"), "alias", gensym("symbol"), 0, "horizontal_divisions");
}

MIN_EXTERNAL(dova_scope);
