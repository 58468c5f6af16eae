// User-interface objects: a class that also derives from ui_operator<W, H>
// is a box of that default size, with the box set-up of its class, its
// style-bound attributes, and the timers and deferred calls drawing
// objects use.
#pragma once

#include "min/attribute.h"
#include "min/object.h"

#include "zov/attr.h"
#include "zov/clock.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/qelem.h"
#include "zov/style.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace orv::min {

inline bool has_tag(const object_base &o, const char *tag)
{
    const auto tags = o.tags();
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Attributes that follow the patcher's style.
bool is_style_bound(t_symbol *name);

template <int W, int H> class ui_operator : public ui_operator_base {
public:
    static constexpr int default_width = W;
    static constexpr int default_height = H;

    ui_operator(object_base *owner, const atoms &args) : m_owner(owner)
    {
        t_object *x = owner->engine_object();
        if (!x)
            return;
        long flags = 0x247;
        if (owner->is_focusable())
            flags |= 0x100;
        if (owner->has_mousedragdelta())
            flags |= 0x1000;
        if (has_tag(*owner, "multitouch"))
            flags |= 0x4000000;
        auto *box = reinterpret_cast<t_jbox *>(x);
        jbox_new(box, flags, static_cast<long>(args.size()), args.empty() ? nullptr : const_cast<atom *>(args.data()));
        box->b_firstin = x;
    }
    ~ui_operator() override
    {
        if (t_object *x = m_owner->engine_object())
            jbox_free(reinterpret_cast<t_jbox *>(x));
    }
    ui_operator(const ui_operator &) = delete;
    ui_operator &operator=(const ui_operator &) = delete;

    void add_color_attribute(std::pair<t_symbol *, attribute_base *> attr) override { m_colors.push_back(attr); }
    void update_colors() override
    {
        for (auto &[name, attr] : m_colors) {
            atom four[4];
            long ac = 4;
            t_atom *av = four;
            if (object_attr_getvalueof(m_owner->engine_object(), name, &ac, &av) == 0) {
                attr->set(atoms(av, av + ac), false, false);
                if (av != four)
                    sysmem_freeptr(av);
            }
        }
    }

private:
    object_base *m_owner;
    std::vector<std::pair<t_symbol *, attribute_base *>> m_colors;
};

namespace ui {

// The drawing target of a paint call: box, view, context and rectangle.
struct target {
    t_object *box = nullptr;
    t_object *view = nullptr;
    t_jgraphics *graphics = nullptr;
    double x = 0, y = 0, width = 0, height = 0;

    explicit target(const atoms &args)
    {
        if (args.size() < 2)
            return;
        if (args.size() == 3) {
            graphics = static_cast<t_jgraphics *>(atom_getobj(&args[0]));
            width = atom_getfloat(&args[1]);
            height = atom_getfloat(&args[2]);
            return;
        }
        box = static_cast<t_object *>(atom_getobj(&args[0]));
        view = static_cast<t_object *>(atom_getobj(&args[1]));
        graphics = view ? patcherview_get_jgraphics(view) : nullptr;
        t_rect r{};
        if (box && view)
            jbox_get_rect_for_view(box, view, &r);
        x = r.x, y = r.y, width = r.width, height = r.height;
    }
};

} // namespace ui

// 0: the callback runs where the clock fires; 1: deferred to the main thread.
enum class timer_options { immediate = 0, defer_delivery = 1 };

class timer_base {
public:
    timer_base(object_base *owner, timer_options option, function callback);
    virtual ~timer_base();
    timer_base(const timer_base &) = delete;
    timer_base &operator=(const timer_base &) = delete;

    void delay(double ms) { clock_fdelay(m_clock, ms); }
    void stop() { clock_unset(m_clock); }
    void fire() { m_callback(atoms{}, -1); }
    // The clock's tick: at once, or through the queue element.
    void tick()
    {
        if (m_qelem)
            qelem_set(m_qelem);
        else
            fire();
    }

private:
    object_base *m_owner;
    function m_callback;
    t_clock *m_clock = nullptr;
    t_qelem *m_qelem = nullptr;
    t_object *m_carrier = nullptr;
};

template <timer_options option = timer_options::immediate> class timer : public timer_base {
public:
    timer(object_base *owner, function callback) : timer_base(owner, option, std::move(callback)) {}
};

// A call run later on the main thread, once however often it was set.
template <typename placeholder = void> class queue {
public:
    queue(object_base *owner, function callback)
        : m_owner(owner), m_callback(std::move(callback)), m_qelem(qelem_new(this, as_method(&queue::qfn)))
    {
    }
    ~queue() { qelem_free(m_qelem); }
    queue(const queue &) = delete;
    queue &operator=(const queue &) = delete;
    void set() { qelem_set(m_qelem); }

private:
    static void qfn(queue *self) { self->m_callback(atoms{}, -1); }
    object_base *m_owner;
    function m_callback;
    t_qelem *m_qelem;
};

// The class step: box attributes and methods, the dictionary creator and
// the default size.
template <typename T> void wrap_as_zov_external_ui(t_class *c, T &instance)
{
    const bool multitouch = has_tag(instance, "multitouch");
    jbox_initclass(c, multitouch ? 0x4000000 : 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    t_symbol *rect = gensym("patching_rect");
    t_symbol *type = k_sym_float64;
    if (t_object *a = class_attr_get(c, rect))
        if (auto *t = static_cast<t_symbol *>(object_method(a, gensym("gettype"))))
            type = t;
    const std::string text = "0. 0. " + std::to_string(T::default_width) + " " + std::to_string(T::default_height);
    class_attr_addattr_parse(c, rect, "default", type, 0, text.c_str());
}

template <typename T> void ui_register_attribute(t_class *c, attribute_base &a)
{
    class_attr_addattr_parse(c, a.name(), "save", k_sym_long, 0, "1");
    if (is_style_bound(a.name()))
        class_attr_setstyle(c, a.name());
}

} // namespace orv::min
