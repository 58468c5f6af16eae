// The plain functions the engine calls for a framework class: each finds
// its message by name, turns the engine's arguments into atoms, calls the
// message with inlet -1 and hands back what the engine expects.
#pragma once

#include "min/attribute.h"
#include "min/wrapper.h"

#include "zov/binbuf.h"
#include "zov/dataobj.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/mouseevent.h"
#include "zov/sysmem.h"

#include <cstring>

namespace orv::min {

namespace ui {
// A mouse call's event, valid only during the call.
struct event {
    t_object *self;
    t_object *box;
    t_object *patcherview;
    t_jgraphics *graphics;
    double x, y, width, height;
    int32_t index;
    double position_x, position_y;
    int32_t modifiers;
    int32_t pointer_type;
    double pressure, orientation, rotation, tilt_x, tilt_y;
    double reserved1, reserved2;
};
} // namespace ui

#define ORV_MIN_MESSAGE_NAME(id)                                                                              \
    struct wrapper_message_name_##id {                                                                        \
        static constexpr const char *name = #id;                                                              \
    };
ORV_MIN_MESSAGE_NAME(bang)
ORV_MIN_MESSAGE_NAME(dblclick)
ORV_MIN_MESSAGE_NAME(okclose)
ORV_MIN_MESSAGE_NAME(edclose)
ORV_MIN_MESSAGE_NAME(loadbang)
ORV_MIN_MESSAGE_NAME(int)
ORV_MIN_MESSAGE_NAME(float)
ORV_MIN_MESSAGE_NAME(dspstate)
ORV_MIN_MESSAGE_NAME(anything)
ORV_MIN_MESSAGE_NAME(getplaystate)
ORV_MIN_MESSAGE_NAME(dictionary)
ORV_MIN_MESSAGE_NAME(notify)
ORV_MIN_MESSAGE_NAME(patchlineupdate)
ORV_MIN_MESSAGE_NAME(fileusage)
ORV_MIN_MESSAGE_NAME(paint)
ORV_MIN_MESSAGE_NAME(focusgained)
ORV_MIN_MESSAGE_NAME(focuslost)
ORV_MIN_MESSAGE_NAME(key)
ORV_MIN_MESSAGE_NAME(oksize)
ORV_MIN_MESSAGE_NAME(mouseenter)
ORV_MIN_MESSAGE_NAME(mouseleave)
ORV_MIN_MESSAGE_NAME(mousedown)
ORV_MIN_MESSAGE_NAME(mouseup)
ORV_MIN_MESSAGE_NAME(mousemove)
ORV_MIN_MESSAGE_NAME(mousedrag)
ORV_MIN_MESSAGE_NAME(mousedragdelta)
ORV_MIN_MESSAGE_NAME(mousedoubleclick)
ORV_MIN_MESSAGE_NAME(mousewheel)
ORV_MIN_MESSAGE_NAME(mt_mouseenter)
ORV_MIN_MESSAGE_NAME(mt_mouseleave)
ORV_MIN_MESSAGE_NAME(mt_mousedown)
ORV_MIN_MESSAGE_NAME(mt_mouseup)
ORV_MIN_MESSAGE_NAME(mt_mousemove)
ORV_MIN_MESSAGE_NAME(mt_mousedrag)
ORV_MIN_MESSAGE_NAME(savestate)
#undef ORV_MIN_MESSAGE_NAME

namespace detail {

template <typename T> T *instance_of(void *x)
{
    return static_cast<minwrap<T> *>(x)->obj();
}

template <typename T> message_base *find_message(void *x, const char *name)
{
    auto &table = instance_of<T>(x)->messages();
    auto found = table.find(name);
    return found == table.end() ? nullptr : found->second;
}

template <typename T, typename Name> atoms call(void *x, const atoms &as)
{
    if (message_base *m = find_message<T>(x, Name::name))
        return (*m)(as, -1);
    return {};
}

template <typename T> ui::event mouse_event(void *x, t_object *view, double px, double py, long modifiers)
{
    ui::event e{};
    e.self = static_cast<t_object *>(x);
    e.box = e.self;
    e.patcherview = view;
    e.graphics = view ? patcherview_get_jgraphics(view) : nullptr;
    t_rect r{};
    if (view)
        jbox_get_rect_for_view(e.self, view, &r);
    e.x = r.x, e.y = r.y, e.width = r.width, e.height = r.height;
    e.position_x = px;
    e.position_y = py;
    e.modifiers = static_cast<int32_t>(modifiers);
    e.pointer_type = 1;
    return e;
}

inline t_atom_long first_result_long(const atoms &r)
{
    return r.empty() ? 0 : atom_getlong(&r[0]);
}

} // namespace detail

template <typename T, typename Name = wrapper_message_name_bang> void wrapper_method_zero(void *x)
{
    detail::call<T, Name>(x, {});
}

template <typename T, typename Name = wrapper_message_name_int> void wrapper_method_int(void *x, t_atom_long v)
{
    detail::call<T, Name>(x, atoms{make_atom(v)});
}

template <typename T> void wrapper_method_float(void *x, double v)
{
    detail::call<T, wrapper_message_name_float>(x, atoms{make_atom(v)});
}

template <typename T> void wrapper_method_anything(void *x, t_symbol *s, long ac, t_atom *av)
{
    atoms as{make_atom(s)};
    as.insert(as.end(), av, av + ac);
    detail::call<T, wrapper_message_name_anything>(x, as);
}

template <typename T> void wrapper_method_generic(void *x, t_symbol *s, long ac, t_atom *av)
{
    if (message_base *m = detail::find_message<T>(x, s->s_name))
        (*m)(atoms(av, av + ac), -1);
}

template <typename T> t_zov_err wrapper_method_generic_typed(void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    message_base *m = detail::find_message<T>(x, s->s_name);
    if (!m)
        return 0;
    const atoms r = (*m)(atoms(av, av + ac), -1);
    if (rv && !r.empty())
        *rv = r[0];
    return 0;
}

// A message name, then zero-terminated strings up to a null pointer.
template <typename T>
void wrapper_method_ellipsis(void *x, const char *name, const char *s1, const char *s2, const char *s3,
                             const char *s4, const char *s5, const char *s6, const char *s7)
{
    if (!name)
        return;
    message_base *m = detail::find_message<T>(x, name);
    if (!m)
        return;
    atoms as;
    for (const char *s : {s1, s2, s3, s4, s5, s6, s7}) {
        if (!s)
            break;
        as.push_back(make_atom(gensym(s)));
    }
    (*m)(as, -1);
}

template <typename T> void wrapper_method_getplaystate(void *x, t_atom_long *a, double *b, t_atom_long *c)
{
    const atoms r = detail::call<T, wrapper_message_name_getplaystate>(x, {});
    if (a)
        *a = r.size() > 0 ? atom_getlong(&r[0]) : 0;
    if (b)
        *b = r.size() > 1 ? atom_getfloat(&r[1]) : 0.0;
    if (c)
        *c = r.size() > 2 ? atom_getlong(&r[2]) : 0;
}

template <typename T> void wrapper_method_dictionary(void *x, t_symbol *s)
{
    t_dictionary *d = dictobj_findregistered_retain(s);
    detail::call<T, wrapper_message_name_dictionary>(x, atoms{make_atom(static_cast<void *>(d))});
    if (d)
        dictobj_release(d);
}

template <typename T>
t_atom_long wrapper_method_notify(void *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    if (!detail::find_message<T>(x, "notify"))
        return 0;
    return detail::first_result_long(detail::call<T, wrapper_message_name_notify>(
        x, atoms{make_atom(x), make_atom(s), make_atom(msg), make_atom(sender), make_atom(data)}));
}

template <typename T>
void wrapper_method_self_ptr_long_ptr_long_ptr_long(void *x, void *cord, t_atom_long kind, void *src,
                                                    t_atom_long outlet, void *dst, t_atom_long inlet)
{
    detail::call<T, wrapper_message_name_patchlineupdate>(
        x, atoms{make_atom(x), make_atom(cord), make_atom(kind), make_atom(src), make_atom(outlet), make_atom(dst),
                 make_atom(inlet)});
}

template <typename T> void wrapper_method_ptr(void *x, void *handle)
{
    detail::call<T, wrapper_message_name_fileusage>(x, atoms{make_atom(handle)});
}

template <typename T, typename Name = wrapper_message_name_paint> void wrapper_method_self_ptr(void *x, void *view)
{
    detail::call<T, Name>(x, atoms{make_atom(x), make_atom(view)});
}
template <typename T> void wrapper_method_paint(void *x, void *view)
{
    wrapper_method_self_ptr<T, wrapper_message_name_paint>(x, view);
}

template <typename T>
t_atom_long wrapper_method_self_ptr_long_long_long(void *x, void *view, t_atom_long keycode, t_atom_long modifiers,
                                                   t_atom_long textchar)
{
    return detail::first_result_long(detail::call<T, wrapper_message_name_key>(
        x, atoms{make_atom(x), make_atom(view), make_atom(keycode), make_atom(modifiers), make_atom(textchar)}));
}

template <typename T> void *wrapper_method_oksize(void *x, t_rect *proposed)
{
    const atoms r = detail::call<T, wrapper_message_name_oksize>(x, atoms{make_atom(static_cast<void *>(proposed))});
    return !r.empty() && r[0].a_type == ATOM_OBJECT ? atom_getobj(&r[0]) : nullptr;
}

template <typename T, typename Name> void wrapper_method_mouse(void *x, t_object *view, t_pt pt, long modifiers)
{
    ui::event e = detail::mouse_event<T>(x, view, pt.x, pt.y, modifiers);
    detail::call<T, Name>(x, atoms{make_atom(static_cast<void *>(&e))});
}

// Installed under the "mt_" name, which is also the name the message of a
// multitouch class was registered under.
template <typename T, typename Name> void wrapper_method_multitouch(void *x, t_object *view, t_mouseevent *me)
{
    if (!me)
        return;
    ui::event e = detail::mouse_event<T>(x, view, me->position.x, me->position.y, me->modifiers);
    e.pointer_type = me->type;
    e.index = static_cast<int32_t>(me->index);
    e.pressure = me->pressure;
    e.orientation = me->orientation;
    e.rotation = me->rotation;
    e.tilt_x = me->tiltX;
    e.tilt_y = me->tiltY;
    detail::call<T, Name>(x, atoms{make_atom(static_cast<void *>(&e))});
}

template <typename T>
void wrapper_method_mousewheel(void *x, t_object *view, t_pt pt, long modifiers, double x_inc, double y_inc)
{
    ui::event e = detail::mouse_event<T>(x, view, pt.x, pt.y, modifiers);
    detail::call<T, wrapper_message_name_mousewheel>(
        x, atoms{make_atom(static_cast<void *>(&e)), make_atom(x_inc), make_atom(y_inc)});
}

template <typename T> void wrapper_method_savestate(void *x, t_dictionary *d)
{
    detail::call<T, wrapper_message_name_savestate>(x, atoms{make_atom(static_cast<void *>(d))});
}

// The engine's accessors of every framework attribute.
template <typename T> attribute_base *attribute_of(void *x, t_object *attr)
{
    auto *name = static_cast<t_symbol *>(object_method(attr, k_sym_getname));
    if (!name)
        return nullptr;
    auto &table = detail::instance_of<T>(x)->attributes();
    auto found = table.find(name->s_name);
    return found == table.end() ? nullptr : found->second;
}

// The caller's array is reused when it is large enough (the engine's own
// readers pass one on their stack), else a new one is made; the caller's
// is never freed here.
template <typename T> t_zov_err min_attr_getter(void *x, t_object *attr, long *ac, t_atom **av)
{
    attribute_base *a = attribute_of<T>(x, attr);
    if (!a || !ac || !av)
        return 0;
    const atoms value = a->get_atoms();
    const long n = static_cast<long>(value.size());
    if (!*av || *ac < n) {
        *av = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_atom) * (n ? n : 1))));
        if (!*av) {
            *ac = 0;
            return ERR_NO_MEMORY;
        }
    }
    *ac = n;
    if (n)
        std::memcpy(*av, value.data(), sizeof(t_atom) * static_cast<size_t>(n));
    return 0;
}

template <typename T> t_zov_err min_attr_setter(void *x, t_object *attr, long ac, t_atom *av)
{
    if (attribute_base *a = attribute_of<T>(x, attr))
        a->set(atoms(av, av + ac), false, false);
    return 0;
}

template <typename T> t_zov_err wrapper_method_getvalueof(void *x, long *ac, t_atom **av)
{
    return object_attr_getvalueof(x, k_sym_value, ac, av);
}

template <typename T> t_zov_err wrapper_method_setvalueof(void *x, long ac, t_atom *av)
{
    return object_attr_setvalueof(x, k_sym_value, ac, av);
}

constexpr long k_preset_max = 13;

template <typename T> void wrapper_method_preset(void *x)
{
    auto *buffer = static_cast<t_binbuf *>(k_sym_preset->s_thing);
    if (!buffer)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x, k_sym_value, &ac, &av) != 0)
        return;
    atoms list{make_atom(x), make_atom(object_classname(x)), make_atom(k_sym_value)};
    if (ac > k_preset_max)
        object_error(x, "%s", "Too many values to be stored as a preset. Truncating list.");
    list.insert(list.end(), av, av + std::min(ac, k_preset_max));
    binbuf_insert(buffer, nullptr, static_cast<short>(list.size()), list.data());
    if (ac && av)
        sysmem_freeptr(av);
}

template <typename T> void wrapper_method_assist(void *x, void *, long kind, long index, char *text)
{
    T *o = detail::instance_of<T>(x);
    const std::string *d = nullptr;
    if (kind == 2) {
        if (index >= 0 && static_cast<size_t>(index) < o->outlets().size())
            d = &o->outlets()[static_cast<size_t>(index)]->description_string();
    } else if (index >= 0 && static_cast<size_t>(index) < o->inlets().size()) {
        d = &o->inlets()[static_cast<size_t>(index)]->description_string();
    }
    if (d && text) {
        const size_t n = std::min<size_t>(d->size(), 255);
        std::memcpy(text, d->data(), n);
        text[n] = '\0';
    }
}

// One frame of a sample operator: the call operator with sample i of each
// of its inputs.
template <typename T, size_t... K> auto sample_call(T &o, double **ins, long i, std::index_sequence<K...>)
{
    return o(ins[K][i]...);
}

// The per-sample loop: signal-connected attribute inlets set their
// attribute first (operators of one input and one output skip that), then
// the call operator computes the frame; results are dropped when the
// routine has no output buffers.
template <typename T> void sample_loop(T &o, double **ins, double **outs, long numouts, long frames)
{
    constexpr bool maps_attributes = !(T::sample_inputs == 1 && T::sample_outputs == 1);
    for (long i = 0; i < frames; ++i) {
        if constexpr (maps_attributes)
            for (auto &[k, a] : o.attribute_map())
                a->set_from_sample(ins[k][i]);
        const auto y = sample_call(o, ins, i, std::make_index_sequence<T::sample_inputs>{});
        if (numouts < static_cast<long>(T::sample_outputs))
            continue;
        if constexpr (T::sample_outputs == 1) {
            outs[0][i] = y;
        } else {
            outs[0][i] = y[0];
            outs[1][i] = y[1];
        }
    }
}

// The audio routine handed to the engine.
template <typename T> struct performer {
    static void perform(t_object *x, t_object *, double **ins, long numins, double **outs, long numouts,
                        long frames, long, void *)
    {
        T *o = detail::instance_of<T>(x);
        if constexpr (is_sample_operator_v<T>)
            sample_loop(*o, ins, outs, numouts, frames);
        else
            (*o)(audio_bundle{ins, numins, frames}, audio_bundle{outs, numouts, frames});
    }
};

template <typename T>
void min_dsp64_sel(void *x, t_object *chain, short *count, double samplerate, long maxvectorsize, long)
{
    T *o = detail::instance_of<T>(x);
    o->set_signal_parameters(samplerate, static_cast<int>(maxvectorsize));
    if (count) {
        const size_t nin = o->inlets().size();
        for (size_t i = 0; i < nin; ++i)
            o->inlets()[i]->update_signal_connection(count[i] != 0);
        for (size_t i = 0; i < o->outlets().size(); ++i)
            o->outlets()[i]->update_signal_connection(count[nin + i] != 0);
    }
    if constexpr (is_sample_operator_v<T>) {
        auto &map = o->attribute_map();
        map.clear();
        for (size_t i = 0; i < o->inlets().size(); ++i) {
            inlet_base *in = o->inlets()[i];
            if (in->has_signal_connection() && in->has_attribute_mapping())
                map.emplace_back(static_cast<int>(i), in->attribute());
        }
    }
    // A failing set-up is posted on the object and adds no routine.
    if (message_base *setup = detail::find_message<T>(x, "dspsetup")) {
        try {
            (*setup)(atoms{make_atom(samplerate), make_atom(static_cast<t_atom_long>(maxvectorsize))}, -1);
        } catch (const std::exception &e) {
            object_error(static_cast<t_object *>(x), "%s", e.what());
            return;
        }
    }
    auto add = reinterpret_cast<void (*)(void *, void *, t_perfroutine64, long, void *)>(
        reinterpret_cast<void (*)()>(object_method_direct_getmethod(chain, gensym("dsp_add64"))));
    void *target = object_method_direct_getobject(chain, gensym("dsp_add64"));
    if (add)
        add(target, x, &performer<T>::perform, 0, nullptr);
}

template <typename T>
void min_dsp64(void *x, t_object *chain, short *count, double samplerate, long maxvectorsize, long flags)
{
    min_dsp64_sel<T>(x, chain, count, samplerate, maxvectorsize, flags);
}

} // namespace orv::min
