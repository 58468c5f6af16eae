/*
 * Defines GLib's variant and byte functions under their own names, each passing its call on to the
 * real one found in libglib at run time. One macro list is expanded three times: for the table of
 * function pointers, for the lookups that fill it and for the forwarding definitions. The variadic
 * calls have no place in that list and are rebuilt by hand on GLib's va_list forms. Every path
 * goes through glib(), which opens the library on first use, so a caller can ask glib_library()
 * first and then rely on the answers.
 */
#include "web/glib_library.h"

#include "platform/forwarded_calls.h"

#include <glib.h>

#include <cstdarg>

// Every call the wire form makes: result type, name, parameters, arguments,
// and the answer without the library (which no caller sees: without GLib
// the engine, which stands on it, does not open and nothing is sent).
#define ZOV_GLIB_CALLS(X) \
    X(GBytes *, g_bytes_new, (gconstpointer data, gsize size), (data, size), nullptr) \
    X(void, g_bytes_unref, (GBytes *bytes), (bytes), 0) \
    X(GVariant *, g_variant_builder_end, (GVariantBuilder *builder), (builder), nullptr) \
    X(void, g_variant_builder_init, (GVariantBuilder *builder, const GVariantType *type), (builder, type), 0) \
    X(gboolean, g_variant_get_boolean, (GVariant *value), (value), 0) \
    X(GVariant *, g_variant_get_child_value, (GVariant *value, gsize index_), (value, index_), nullptr) \
    X(gconstpointer, g_variant_get_data, (GVariant *value), (value), 0) \
    X(gdouble, g_variant_get_double, (GVariant *value), (value), 0) \
    X(gconstpointer, g_variant_get_fixed_array, (GVariant *value, gsize *n_elements, gsize element_size), (value, n_elements, element_size), 0) \
    X(gint32, g_variant_get_int32, (GVariant *value), (value), 0) \
    X(gsize, g_variant_get_size, (GVariant *value), (value), 0) \
    X(const gchar *, g_variant_get_string, (GVariant *value, gsize *length), (value, length), nullptr) \
    X(GVariant *, g_variant_get_variant, (GVariant *value), (value), nullptr) \
    X(gboolean, g_variant_is_normal_form, (GVariant *value), (value), 0) \
    X(gboolean, g_variant_is_of_type, (GVariant *value, const GVariantType *type), (value, type), 0) \
    X(gsize, g_variant_iter_init, (GVariantIter *iter, GVariant *value), (iter, value), 0) \
    X(gsize, g_variant_n_children, (GVariant *value), (value), 0) \
    X(GVariant *, g_variant_new_boolean, (gboolean value), (value), nullptr) \
    X(GVariant *, g_variant_new_double, (gdouble value), (value), nullptr) \
    X(GVariant *, g_variant_new_fixed_array, (const GVariantType *element_type, gconstpointer elements, gsize n_elements, gsize element_size), (element_type, elements, n_elements, element_size), nullptr) \
    X(GVariant *, g_variant_new_from_bytes, (const GVariantType *type, GBytes *bytes, gboolean trusted), (type, bytes, trusted), nullptr) \
    X(GVariant *, g_variant_new_int32, (gint32 value), (value), nullptr) \
    X(GVariant *, g_variant_new_string, (const gchar *string), (string), nullptr) \
    X(GVariant *, g_variant_new_tuple, (GVariant *const *children, gsize n_children), (children, n_children), nullptr) \
    X(GVariant *, g_variant_ref_sink, (GVariant *value), (value), nullptr) \
    X(const GVariantType *, g_variant_type_checked_, (const gchar *type_string), (type_string), nullptr) \
    X(void, g_variant_unref, (GVariant *value), (value), 0)

namespace {

// The four entries written out take their types from GLib's own declarations, so a pointer cannot
// drift from the prototype it is called with. They are null until bound, and the hand-written
// functions below test for that before they call.
struct glib_calls {
    ZOV_GLIB_CALLS(ZOV_FORWARDED_SLOT)
    // What the calls with a variable argument list stand on.
    decltype(&::g_variant_new_va) g_variant_new_va = nullptr;
    decltype(&::g_variant_get_va) g_variant_get_va = nullptr;
    decltype(&::g_variant_builder_add_value) g_variant_builder_add_value = nullptr;
    decltype(&::g_variant_iter_next_value) g_variant_iter_next_value = nullptr;
};

// Opened once, by whichever thread writes or reads a message first, and kept.
const glib_calls &glib()
{
    // A local static is initialised once even when several threads arrive together: the others
    // wait until the table is filled. A failed opening is kept as well, so there is no second try
    // later in the run.
    static const glib_calls found =
        zov_forwarded::open<glib_calls>("libglib-2.0.so.0", [](void *library, glib_calls &c) {
            using zov_forwarded::bind;
            bool ok = true;
            ZOV_GLIB_CALLS(ZOV_FORWARDED_BIND)
            ok = bind(library, c.g_variant_new_va, "g_variant_new_va") && ok;
            // The bind stands to the left of && so that it runs even when an earlier name was
            // missing. With ok first, one failure would skip all the lookups after it.
            ok = bind(library, c.g_variant_get_va, "g_variant_get_va") && ok;
            ok = bind(library, c.g_variant_builder_add_value, "g_variant_builder_add_value") && ok;
            return bind(library, c.g_variant_iter_next_value, "g_variant_iter_next_value") && ok;
        });
    return found;
}

} // namespace

// Asking is what opens the library, so the first call can be slow. One entry, the base of
// g_variant_new, stands for the whole table.
bool glib_library()
{
    return glib().g_variant_new_va != nullptr;
}

// Hidden: the engine library's own GLib callers (the browser engine, its
// toolkit) bind to GLib itself, never to these.
#define ZOV_FORWARD_GLIB(ret, name, params, args, fallback) \
    __attribute__((visibility("hidden"))) ZOV_FORWARD(ret, name, params, args, fallback, glib)

extern "C" {
// C linkage gives these definitions the plain names that GLib's header declares, which is how
// ordinary calls in the wire form end up here.
ZOV_GLIB_CALLS(ZOV_FORWARD_GLIB)

// The calls with a variable argument list, as GLib makes them of its own
// list forms.
__attribute__((visibility("hidden"))) GVariant *g_variant_new(const gchar *format_string, ...)
{
    if (!glib().g_variant_new_va)
        return nullptr;
    va_list ap;
    va_start(ap, format_string);
    // The null second argument means the format string must end with its type, with no text after
    // it. The new value comes back floating, as from GLib's own g_variant_new, so the caller must
    // sink it or give it to something that does.
    GVariant *value = glib().g_variant_new_va(format_string, nullptr, &ap);
    va_end(ap);
    return value;
}

__attribute__((visibility("hidden"))) void g_variant_get(GVariant *value, const gchar *format_string, ...)
{
    // Without the library the caller's output variables stay as they were, so they need a value
    // beforehand if they are read regardless.
    if (!glib().g_variant_get_va)
        return;
    va_list ap;
    va_start(ap, format_string);
    // The list holds the addresses of the caller's variables: for the format "(ib)" an int32 and a
    // gboolean are written through two pointers.
    glib().g_variant_get_va(value, format_string, nullptr, &ap);
    va_end(ap);
}

__attribute__((visibility("hidden"))) void g_variant_builder_add(GVariantBuilder *builder,
                                                                 const gchar *format_string, ...)
{
    if (!glib().g_variant_new_va)
        return;
    va_list ap;
    va_start(ap, format_string);
    GVariant *value = glib().g_variant_new_va(format_string, nullptr, &ap);
    va_end(ap);
    // The builder takes over the floating reference of the new value, so an unref here would be
    // one too many.
    glib().g_variant_builder_add_value(builder, value);
}

__attribute__((visibility("hidden"))) gboolean g_variant_iter_next(GVariantIter *iter, const gchar *format_string,
                                                                   ...)
{
    if (!glib().g_variant_iter_next_value)
        return FALSE;
    // The child comes with a reference of its own, and null marks the end. The caller's variables
    // are not touched on that last call.
    GVariant *value = glib().g_variant_iter_next_value(iter);
    if (!value)
        return FALSE;
    va_list ap;
    va_start(ap, format_string);
    glib().g_variant_get_va(value, format_string, nullptr, &ap);
    va_end(ap);
    // Drops the child's reference only after unpacking. Strings copied out by "s" and variants
    // handed out by "v" belong to the caller and outlive it.
    glib().g_variant_unref(value);
    return TRUE;
}
}
