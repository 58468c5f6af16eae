// The engine record of a framework object (the engine's header, then T)
// and the generic creator and destructor the class is made with.
#pragma once

#include "min/argument.h"
#include "min/message.h"
#include "min/object.h"
#include "min/port.h"
#include "min/symbols.h"

#include "zov/attr_args.h"
#include "zov/audio.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"

#include <exception>
#include <memory>
#include <new>
#include <type_traits>

namespace orv::min {

template <typename T>
using engine_header_t = std::conditional_t<
    is_ui_class_v<T>, std::conditional_t<is_audio_class_v<T>, t_zaudio_box, t_jbox>,
    std::conditional_t<is_audio_class_v<T>, t_zaudio_object, t_object>>;

template <typename T> struct minwrap {
    engine_header_t<T> header;
    // T on its alignment, which may exceed the allocator's.
    alignas(16) unsigned char storage[sizeof(T) + (alignof(T) > 16 ? alignof(T) : 0)];
    // Whether T is alive: a failed creation has already taken it down.
    bool alive;
    // Proxy inlets 1..n-1 of a plain or box class with several inlets.
    t_atom_long inletnum;
    void **proxies;

    T *obj() noexcept
    {
        void *p = storage;
        size_t space = sizeof(storage);
        return std::launder(static_cast<T *>(std::align(alignof(T), sizeof(T), p, space)));
    }
    t_object *engine() noexcept { return reinterpret_cast<t_object *>(&header); }
};

namespace detail {

template <typename T> T *construct(void *where, const atoms &args)
{
    if constexpr (std::is_constructible_v<T, const atoms &>)
        return new (where) T(args);
    else
        return new (where) T();
}

template <typename T> void free_proxies(minwrap<T> *self)
{
    if (!self->proxies)
        return;
    for (size_t i = 0; self->proxies[i]; ++i)
        proxy_delete(self->proxies[i]);
    delete[] self->proxies;
    self->proxies = nullptr;
}

// Plain and box classes get their extra inlets here (a box shows its
// object's inlets and makes none); audio classes, boxes or not, get theirs
// from the audio set-up.
template <typename T> void make_proxies(minwrap<T> *self, size_t count)
{
    if constexpr (!is_audio_class_v<T>) {
        if (count < 2)
            return;
        self->proxies = new void *[count]();
        for (size_t i = count - 1; i >= 1; --i)
            self->proxies[i - 1] = proxy_new(self->engine(), static_cast<t_atom_long>(i), &self->inletnum);
    }
}

} // namespace detail

template <typename T> void *wrapper_new(t_symbol *name, long ac, t_atom *av)
{
    const long n = attr_args_offset(ac, av);
    auto *self = static_cast<minwrap<T> *>(object_alloc(this_class));
    if (!self)
        return nullptr;
    self->alive = false;
    self->proxies = nullptr;
    bool dsp = false;
    T *instance = nullptr;
    try {
        object_base::set_constructing(self->engine());
        instance = detail::construct<T>(self->obj(), atoms(av, av + n));
        self->alive = true;
        auto &args = instance->arguments();
        for (size_t i = 0; i < args.size() && i < static_cast<size_t>(n); ++i)
            (*args[i])(av[i]);
        instance->mark_initialized(name);
        if constexpr (is_audio_class_v<T>) {
            // A box's audio fields follow its box record, not an object's.
            if constexpr (is_ui_class_v<T>)
                z_jbox_dsp_setup(&self->header, static_cast<long>(instance->inlets().size()));
            else
                z_dsp_setup(reinterpret_cast<t_zaudio_object *>(&self->header),
                            static_cast<long>(instance->inlets().size()));
            dsp = true;
            self->header.z_misc |= Z_MISC_FRAMEWORK;
        }
        detail::make_proxies(self, instance->inlets().size());
        auto &outs = instance->outlets();
        for (auto it = outs.rbegin(); it != outs.rend(); ++it)
            (*it)->create();
        if (auto found = instance->messages().find("setup"); found != instance->messages().end())
            (*found->second)(atoms{}, -1);
        if constexpr (is_ui_class_v<T>) {
            if (struct dictionary *d = object_dictionaryarg(ac, av)) {
                attr_dictionary_process(self->engine(), d);
                jbox_ready(reinterpret_cast<t_jbox *>(&self->header));
            }
        } else {
            object_attach_byptr_register(self->engine(), self->engine(), k_sym_box);
            attr_args_process(self->engine(), ac, av);
        }
        return self;
    } catch (const std::exception &e) {
        object_base::set_constructing(nullptr);
        object_error(nullptr, "%s", e.what());
    }
    // Taken down in reverse, so that neither the audio engine nor the
    // destructor meets a half-made object.
    if constexpr (is_audio_class_v<T>) {
        if (dsp) {
            if constexpr (is_ui_class_v<T>)
                z_jbox_dsp_free(&self->header);
            else
                z_dsp_free(reinterpret_cast<t_zaudio_object *>(&self->header));
        }
    }
    detail::free_proxies(self);
    if (self->alive) {
        self->alive = false;
        instance->~T();
    }
    object_free(self);
    return nullptr;
}

template <typename T> void wrapper_free(minwrap<T> *self)
{
    if (!self->alive)
        return;
    if constexpr (is_audio_class_v<T>) {
        if constexpr (is_ui_class_v<T>)
            z_jbox_dsp_free(reinterpret_cast<t_zaudio_box *>(&self->header));
        else
            z_dsp_free(reinterpret_cast<t_zaudio_object *>(&self->header));
    }
    detail::free_proxies(self);
    self->alive = false;
    self->obj()->~T();
}

} // namespace orv::min
