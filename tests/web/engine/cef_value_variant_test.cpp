/*
 * Turns CEF values and whole messages into GVariants and back, first with a value of every type
 * and then with input that has to be refused. A refused value comes back as a null reference, and
 * a refused message as false with its outputs left alone. Nesting has a limit too, so that reading
 * a message cannot recurse without end.
 */
#include "web/engine/cef_value_variant.h"

#include "tests/web/engine/cef_value_samples.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the floating reference of a new variant.
struct owned_variant {
    // A null variant is let through, and the destructor then has nothing to release.
    explicit owned_variant(GVariant *v) : v(v ? g_variant_ref_sink(v) : nullptr) {}
    ~owned_variant() { if (v) g_variant_unref(v); }
    GVariant *v;
};

using zov_test::cef_value_every_type;

TEST(CefValueVariant, every_type_survives_the_round_trip)
{
    CefRefPtr<CefValue> v = cef_value_every_type();
    owned_variant wire(cef_value_to_variant(v));
    CefRefPtr<CefValue> back = cef_value_from_variant(wire.v);
    ASSERT_TRUE(back);
    EXPECT_EQ(CefValueToString(back), CefValueToString(v));
    // The text form shows a binary only as "(binary)", so equal texts would not reveal changed
    // bytes; they are compared here directly.
    EXPECT_EQ(back->GetList()->GetValue(6)->GetBinary(), (CefBinary{0, 255}));
    EXPECT_EQ(back->GetList()->GetType(0), VTYPE_INVALID);

    owned_variant message(cef_message_to_variant("zov_v8_message", v->GetList()));
    CefString name;
    CefRefPtr<CefListValue> args;
    ASSERT_TRUE(cef_message_from_variant(message.v, name, args));
    EXPECT_EQ(name, "zov_v8_message");
    // The message carried the list inside v, so the text of its arguments must equal the text of v
    // itself.
    EXPECT_EQ(CefListValueToString(args), CefValueToString(v));
}

TEST(CefValueVariant, malformed_variants_are_refused)
{
    const char *cases[] = {
        "(byte 3, <'not an int'>)",   // payload of the wrong type for its code
        "(byte 9, <()>)",             // no such type code
        "(byte 8, <[<(byte 3, <true>)>]>)", // a bad element inside a list
        "(byte 7, <{'k': <(byte 2, <1>)>}>)", // a bad entry inside a dictionary
        "('yv', 3)",                  // not a value at all
        "<(byte 3, <1>)>",            // boxed once too often
    };
    for (const char *text : cases) {
        GError *error = nullptr;
        owned_variant v(g_variant_parse(nullptr, text, nullptr, nullptr, &error));
        // The text must parse as a GVariant first, so that the refusal below comes from the
        // conversion and not from a typing error in the table.
        ASSERT_TRUE(v.v) << text << ": " << (error ? error->message : "");
        EXPECT_FALSE(cef_value_from_variant(v.v)) << text;
    }
    EXPECT_FALSE(cef_value_from_variant(nullptr));

    CefString name = "kept";
    CefRefPtr<CefListValue> args;
    // In turn these have a bad element in the argument list, arguments that are no list, and a
    // name that is no string. In the first two the name is readable, yet "kept" must survive, so
    // nothing may be written before the whole message has been checked.
    for (const char *text : {"('m', [<(byte 3, <'x'>)>])", "('m', 5)", "(5, [<(byte 1, <()>)>])"}) {
        owned_variant v(g_variant_parse(nullptr, text, nullptr, nullptr, nullptr));
        EXPECT_FALSE(cef_message_from_variant(v.v, name, args)) << text;
    }
    EXPECT_EQ(name, "kept");
    EXPECT_FALSE(args);
}

TEST(CefValueVariant, a_deeply_nested_message_is_refused_not_followed)
{
    // Builds from the inside out: a null is wrapped in one list per step, so a depth of 2 gives
    // [[null]].
    const auto nested = [](int depth) {
        CefRefPtr<CefValue> v = CefValue::Create();
        v->SetNull();
        for (int i = 0; i < depth; ++i) {
            CefRefPtr<CefListValue> list = CefListValue::Create();
            list->SetValue(0, v);
            v = CefValue::Create();
            v->SetList(list);
        }
        return v;
    };
    // Sixty levels pass and a hundred do not, so the limit lies somewhere between and can move
    // within that range without failing the test.
    owned_variant shallow(cef_value_to_variant(nested(60)));
    EXPECT_TRUE(cef_value_from_variant(shallow.v));
    owned_variant deep(cef_value_to_variant(nested(100)));
    EXPECT_FALSE(cef_value_from_variant(deep.v));
}

}
