// Turning a class T into a registered engine class from one dummy
// instance: the class name from the source file's name, one engine method
// per message, the attributes, audio set-up, the reference page, and the
// name space. Once per bundle.
#pragma once

#include "min/refpage.h"
#include "min/trampolines.h"
#include "min/ui.h"

#include "zov/class.h"

#include <cstdlib>
#include <new>
#include <string>

namespace orv::min {

// The engine class name of a source file: its last path component, with
// "_tilde" before the source extension made "~" and the source extension
// dropped.
std::string deduce_zovclassname(const char *path);

template <typename T> void wrap_as_zov_external_ui(t_class *c, T &instance);
template <typename T> void ui_register_attribute(t_class *c, attribute_base &a);

namespace detail {

inline bool is_one_of(const std::string &n, std::initializer_list<const char *> names)
{
    for (const char *x : names)
        if (n == x)
            return true;
    return false;
}

template <typename T> void add_mouse(t_class *c, const std::string &n)
{
#define ORV_MIN_MOUSE(id)                                                                                     \
    if (n == #id)                                                                                             \
        class_addmethod(c, as_method(&wrapper_method_mouse<T, wrapper_message_name_##id>), #id, ATOM_PRIVATE, 0);
    ORV_MIN_MOUSE(mouseenter)
    ORV_MIN_MOUSE(mouseleave)
    ORV_MIN_MOUSE(mousedown)
    ORV_MIN_MOUSE(mouseup)
    ORV_MIN_MOUSE(mousemove)
    ORV_MIN_MOUSE(mousedrag)
    ORV_MIN_MOUSE(mousedragdelta)
    ORV_MIN_MOUSE(mousedoubleclick)
#undef ORV_MIN_MOUSE
}

template <typename T> void add_multitouch(t_class *c, const std::string &n)
{
#define ORV_MIN_MT(id)                                                                                        \
    if (n == #id)                                                                                             \
        class_addmethod(c, as_method(&wrapper_method_multitouch<T, wrapper_message_name_##id>), #id, ATOM_PRIVATE, \
                        0);
    ORV_MIN_MT(mt_mouseenter)
    ORV_MIN_MT(mt_mouseleave)
    ORV_MIN_MT(mt_mousedown)
    ORV_MIN_MT(mt_mouseup)
    ORV_MIN_MT(mt_mousemove)
    ORV_MIN_MT(mt_mousedrag)
#undef ORV_MIN_MT
}

// One engine method for one message, the first matching row winning.
template <typename T> void install_message(t_class *c, const std::string &n, const message_base &m)
{
    const char *name = n.c_str();
    if (n == "bang")
        class_addmethod(c, as_method(&wrapper_method_zero<T, wrapper_message_name_bang>), name, 0);
    else if (n == "dblclick")
        class_addmethod(c, as_method(&wrapper_method_zero<T, wrapper_message_name_dblclick>), name, ATOM_PRIVATE, 0);
    else if (n == "dspstate")
        class_addmethod(c, as_method(&wrapper_method_int<T, wrapper_message_name_dspstate>), name, ATOM_PRIVATE, 0);
    else if (n == "okclose")
        class_addmethod(c, as_method(&wrapper_method_zero<T, wrapper_message_name_okclose>), name, ATOM_PRIVATE, 0);
    else if (n == "edclose")
        class_addmethod(c, as_method(&wrapper_method_zero<T, wrapper_message_name_edclose>), name, ATOM_PRIVATE, 0);
    else if (n == "loadbang")
        class_addmethod(c, as_method(&wrapper_method_zero<T, wrapper_message_name_loadbang>), name, ATOM_PRIVATE, 0);
    else if (n == "anything")
        class_addmethod(c, as_method(&wrapper_method_anything<T>), name, ATOM_VARARGS, 0);
    else if (n == "int")
        class_addmethod(c, as_method(&wrapper_method_int<T, wrapper_message_name_int>), name, ATOM_LONG, 0);
    else if (n == "float")
        class_addmethod(c, as_method(&wrapper_method_float<T>), name, ATOM_FLOAT, 0);
    else if (n == "getplaystate")
        class_addmethod(c, as_method(&wrapper_method_getplaystate<T>), name, ATOM_PRIVATE, 0);
    else if (n == "dictionary")
        class_addmethod(c, as_method(&wrapper_method_dictionary<T>), name, ATOM_SYMBOL, 0);
    else if (n == "notify")
        class_addmethod(c, as_method(&wrapper_method_notify<T>), name, ATOM_PRIVATE, 0);
    else if (n == "patchlineupdate")
        class_addmethod(c, as_method(&wrapper_method_self_ptr_long_ptr_long_ptr_long<T>), name, ATOM_PRIVATE, 0);
    else if (n == "fileusage")
        class_addmethod(c, as_method(&wrapper_method_ptr<T>), name, ATOM_PRIVATE, 0);
    else if (n == "paint")
        class_addmethod(c, as_method(&wrapper_method_paint<T>), name, ATOM_PRIVATE, 0);
    else if (is_one_of(n, {"mouseenter", "mouseleave", "mousedown", "mouseup", "mousemove", "mousedrag"}))
        add_mouse<T>(c, n);
    else if (is_one_of(n, {"mt_mouseenter", "mt_mouseleave", "mt_mousedown", "mt_mouseup", "mt_mousemove",
                           "mt_mousedrag"}))
        add_multitouch<T>(c, n);
    else if (n == "oksize")
        class_addmethod(c, as_method(&wrapper_method_oksize<T>), name, ATOM_PRIVATE, 0);
    else if (n == "mousedragdelta" || n == "mousedoubleclick")
        add_mouse<T>(c, n);
    else if (n == "focusgained")
        class_addmethod(c, as_method(&wrapper_method_self_ptr<T, wrapper_message_name_focusgained>), name,
                        ATOM_PRIVATE, 0);
    else if (n == "focuslost")
        class_addmethod(c, as_method(&wrapper_method_self_ptr<T, wrapper_message_name_focuslost>), name,
                        ATOM_PRIVATE, 0);
    else if (n == "key")
        class_addmethod(c, as_method(&wrapper_method_self_ptr_long_long_long<T>), name, ATOM_PRIVATE, 0);
    else if (m.type() == k_ellipsis)
        class_addmethod(c, as_method(&wrapper_method_ellipsis<T>), name, ATOM_PRIVATE, 0);
    else if (n == "dspsetup" || n == "zovclass_setup")
        return; // called by the framework itself, never by the engine
    else if (n == "savestate")
        class_addmethod(c, as_method(&wrapper_method_savestate<T>), "appendtodictionary", ATOM_PRIVATE, 0);
    else if (n == "mousewheel")
        class_addmethod(c, as_method(&wrapper_method_mousewheel<T>), name, ATOM_PRIVATE, 0);
    else if (m.type() == ATOM_VARARGS_RESULT)
        class_addmethod(c, as_method(&wrapper_method_generic_typed<T>), name, ATOM_VARARGS_RESULT, 0);
    else
        class_addmethod(c, as_method(&wrapper_method_generic<T>), name, static_cast<int>(m.type()), 0);
}

} // namespace detail

template <typename T>
t_class *wrap_as_zov_external_common(T &instance, const char *cppname, const char *cpppath, void *)
{
    const std::string classname = deduce_zovclassname(cpppath);
    t_class *c = class_new(classname.c_str(), as_method(&wrapper_new<T>), as_method(&wrapper_free<T>),
                           static_cast<long>(sizeof(minwrap<T>)), nullptr, ATOM_VARARGS, 0);
    if (!c)
        return nullptr;
    if constexpr (is_ui_class_v<T>) {
        wrap_as_zov_external_ui<T>(c, instance);
        if (!instance.messages().count("notify"))
            class_addmethod(c, as_method(&wrapper_method_notify<T>), "notify", ATOM_PRIVATE, 0);
    }
    auto &table = instance.messages();
    for (const auto &[name, m] : table) {
        detail::install_message<T>(c, name, *m);
        if (name == "float" && !table.count("int"))
            class_addmethod(c, as_method(&wrapper_method_int<T, wrapper_message_name_float>), "int",
                            ATOM_LONG, 0);
    }
    for (const auto &[name, a] : instance.attributes()) {
        register_attribute(c, *a, as_method(&min_attr_getter<T>), as_method(&min_attr_setter<T>),
                           instance.is_vidra_class());
        if (name == "value") {
            class_addmethod(c, as_method(&wrapper_method_getvalueof<T>), "getvalueof", ATOM_PRIVATE, 0);
            class_addmethod(c, as_method(&wrapper_method_setvalueof<T>), "setvalueof", ATOM_PRIVATE, 0);
            class_addmethod(c, as_method(&wrapper_method_preset<T>), "preset", 0);
        }
        if constexpr (is_ui_class_v<T>)
            ui_register_attribute<T>(c, *a);
    }
    doc_update(instance, class_flags_of<T>(), class_texts_of<T>(), classname, cppname);
    return c;
}

template <typename T> void wrap_as_zov_external(const char *cppname, const char *cpppath, void *resources, T *given)
{
    if (this_class)
        return;
    ensure_symbols();
    T *instance = given;
    void *storage = nullptr;
    if (!instance) {
        // The dummy has no engine object: its members register, nothing
        // that needs the engine is made.
        storage = ::operator new(sizeof(T), std::align_val_t(alignof(T)));
        object_base::set_constructing(nullptr);
        instance = detail::construct<T>(storage, atoms{});
    }
    constexpr flags f = class_flags_of<T>();
    bool skipped = false;
    if (f.host == 1) {
        auto *app = k_sym_zov->s_thing;
        skipped = app && object_attr_getlong(app, gensym("islib")) != 0;
    }
    if (!skipped) {
        t_class *c = wrap_as_zov_external_common<T>(*instance, cppname, cpppath, resources);
        if (c) {
            if constexpr (is_audio_class_v<T>) {
                class_addmethod(c, as_method(&min_dsp64<T>), "dsp64", ATOM_PRIVATE, 0);
                if constexpr (is_ui_class_v<T>)
                    class_dspinitjbox(c);
                else
                    class_dspinit(c);
            }
            if (auto found = instance->messages().find("zovclass_setup"); found != instance->messages().end())
                (*found->second)(atoms{make_atom(static_cast<void *>(c))}, -1);
            class_addmethod(c, as_method(&wrapper_method_assist<T>), "assist", ATOM_PRIVATE, 0);
            class_register(f.behavior == 1 ? k_sym_nobox : k_sym_box, c);
            this_class = c;
            this_class_dummy_constructed = true;
        }
    }
    if (storage) {
        instance->~T();
        ::operator delete(storage, std::align_val_t(alignof(T)));
    }
}

} // namespace orv::min

// The bundle's entry point for its one class T, defined in T's source file.
#define MIN_EXTERNAL(T)                                                                                       \
    extern "C" __attribute__((visibility("default"))) void ext_main(void *r)                                  \
    {                                                                                                         \
        orv::min::wrap_as_zov_external<T>(#T, __FILE__, r, nullptr);                                          \
    }
