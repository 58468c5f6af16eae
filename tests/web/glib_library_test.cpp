// GLib is opened by the first message put in its wire form, not when the
// program starts: a program of its own that links no GLib, so that the
// wire form's calls reach it through the forwarding definitions alone.
#include "web/glib_library.h"

#include "support/library_loaded.h"
#include "tests/web/engine/cef_value_samples.h"
#include "web/engine/cef_value_variant.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {


TEST(glib_library, is_opened_by_the_first_message_and_every_type_survives)
{
    EXPECT_FALSE(zov_test::library_loaded("libglib-2.0.so.0"));
    // Every forwarded call is made: the builders, the iterators and the calls
    // with a variable argument list.
    CefRefPtr<CefListValue> args = zov_test::cef_value_every_type()->GetList();
    GVariant *wire = cef_message_to_variant("zov_v8_message", args);
    ASSERT_NE(wire, nullptr);
    void *library = dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(glib_library());

    using sink_call = GVariant *(*)(GVariant *);
    using unref_call = void (*)(GVariant *);
    using normal_call = gboolean (*)(GVariant *);
    auto sink = reinterpret_cast<sink_call>(dlsym(library, "g_variant_ref_sink"));
    auto unref = reinterpret_cast<unref_call>(dlsym(library, "g_variant_unref"));
    auto normal = reinterpret_cast<normal_call>(dlsym(library, "g_variant_is_normal_form"));
    ASSERT_TRUE(sink && unref && normal);
    sink(wire);
    EXPECT_TRUE(normal(wire));

    CefString name;
    CefRefPtr<CefListValue> back;
    ASSERT_TRUE(cef_message_from_variant(wire, name, back));
    EXPECT_EQ(name, "zov_v8_message");
    ASSERT_TRUE(back);
    EXPECT_EQ(CefListValueToString(back), CefListValueToString(args));
    EXPECT_EQ(back->GetValue(6)->GetBinary(), (CefBinary{0, 255}));
    unref(wire);
    dlclose(library);
}

} // namespace
