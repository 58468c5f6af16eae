#include "min/ui.h"

#include "zov/class.h"
#include "zov/object.h"
#include "zov/scheduler.h"

#include <array>
#include <cstring>

namespace orv::min {

namespace {

// The engine object that owns a timer's clock.
struct timer_carrier {
    t_object ob;
    timer_base *timer;
};

void carrier_tick(timer_carrier *x)
{
    x->timer->tick();
}

void carrier_deliver(timer_carrier *x)
{
    x->timer->fire();
}

// One class for every bundle's timers in the process; kept per bundle once
// found.
t_class *carrier_class()
{
    static t_class *c = nullptr;
    if (c)
        return c;
    t_symbol *nobox = gensym("nobox");
    c = class_findbyname(nobox, gensym("min_timer_impl"));
    if (!c) {
        c = class_new("min_timer_impl", nullptr, nullptr, sizeof(timer_carrier), nullptr, 0);
        class_register(nobox, c);
    }
    return c;
}

} // namespace

bool is_style_bound(t_symbol *name)
{
    static const std::array<t_symbol *, 18> names = {
        gensym("fontname"),       gensym("fontsize"),          gensym("fontface"),     gensym("textjustification"),
        gensym("centerjust"),     gensym("color"),             gensym("bgcolor"),      gensym("bgfillcolor"),
        gensym("accentcolor"),    gensym("gradientcolor"),     gensym("textcolor_inverse"), gensym("textcolor"),
        gensym("bordercolor"),    gensym("elementcolor"),      gensym("selectioncolor"), gensym("stripecolor"),
        gensym("patchlinecolor"), gensym("clearcolor")};
    return std::find(names.begin(), names.end(), name) != names.end();
}

timer_base::timer_base(object_base *owner, timer_options option, function callback)
    : m_owner(owner), m_callback(std::move(callback))
{
    auto *carrier = static_cast<timer_carrier *>(object_alloc(carrier_class()));
    if (!carrier)
        return;
    carrier->timer = this;
    m_carrier = &carrier->ob;
    if (t_object *x = owner->engine_object())
        object_obex_storeflags(m_carrier, gensym("#S"), scheduler_fromobject(x), 1);
    m_clock = clock_new(m_carrier, as_method(&carrier_tick));
    if (option == timer_options::defer_delivery)
        m_qelem = qelem_new(m_carrier, as_method(&carrier_deliver));
}

timer_base::~timer_base()
{
    if (m_clock) {
        clock_unset(m_clock);
        object_free(m_clock);
    }
    if (m_qelem)
        qelem_free(m_qelem);
    if (m_carrier)
        object_free(m_carrier);
}

} // namespace orv::min
