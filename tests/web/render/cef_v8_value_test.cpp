// Script values to and from the engine layer's values, in a standalone
// JavaScriptCore context (no page, no display).
#include "web/render/cef_v8_value.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs conversions in both directions between JavaScript values and the engine layer's values, and
// compares the results as text. One test evaluates script snippets and turns the results into
// value trees; the other builds a tree by hand, converts it to a script array and then converts
// that back. The conversion into script is passed no context, so the fixture keeps one entered
// from SetUp to TearDown.
class V8ValueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        JSCContext *js = jsc_context_new();
        context = new CefV8Context(js);
        // Drops the reference that jsc_context_new() gave this function; from here the wrapper in
        // the fixture keeps the context alive.
        g_object_unref(js);
        context->Enter();
    }
    void TearDown() override { context->Exit(); }

    CefRefPtr<CefV8Value> eval(const char *code)
    {
        // A length of -1 lets JavaScriptCore measure the null-terminated code itself. The returned
        // value is owned here, so it is released once the wrapper has it.
        JSCValue *v = jsc_context_evaluate(context->context(), code, -1);
        CefRefPtr<CefV8Value> value = new CefV8Value(v);
        g_object_unref(v);
        return value;
    }
    std::string json(const CefRefPtr<CefV8Value> &v)
    {
        // JavaScriptCore's own JSON text, which is null for values with no JSON form, such as
        // undefined. The caller owns the text and frees it.
        char *text = jsc_value_to_json(v->value(), 0);
        std::string s = text ? text : "(none)";
        g_free(text);
        return s;
    }

    CefRefPtr<CefV8Context> context;
};

TEST_F(V8ValueTest, script_values_become_values_by_kind)
{
    const struct {
        const char *code;
        const char *text;
    } cases[] = {
        {"true", "true"},
        {"42", "42"},
        {"-2147483648", "-2147483648"},
        // Integral but past the 32-bit range, or fractional: a double.
        {"2147483648", "2147483648.000000"},
        {"3000000000", "3000000000.000000"},
        {"2.5", "2.500000"},
        {"'a\"b'", "\"a\"b\""},
        {"[1, 'x', [2]]", "[1, \"x\", [2]]"},
        {"({y: 1, x: {z: [true]}})", "{\"x\" : {\"z\" : [true]}, \"y\" : 1}"},
        {"new Date(0)", "null"},
        {"null", "null"},
        {"undefined", "null"},
        {"new ArrayBuffer(4)", "null"},
        {"[]", "[]"},
        {"({})", "{}"},
        // An object met again inside itself is null there; one met twice
        // side by side is converted both times.
        {"(function () { var o = {a: 1}; o.self = o; return o; })()", "{\"a\" : 1, \"self\" : null}"},
        {"(function () { var a = [1]; a.push([a]); return a; })()", "[1, [null]]"},
        {"(function () { var s = {k: 1}; return [s, {t: s}]; })()", "[{\"k\" : 1}, {\"t\" : {\"k\" : 1}}]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CefValueToString(CefV8ValueToCefValue(eval(c.code))), c.text) << c.code;
}

TEST_F(V8ValueTest, values_become_script_values_by_type)
{
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetInt(0, 7);
    list->SetDouble(1, 0.5);
    list->SetString(2, "s");
    list->SetNull(3);
    CefRefPtr<CefDictionaryValue> inner = CefDictionaryValue::Create();
    inner->SetBool("b", false);
    list->SetDictionary(4, inner);
    CefRefPtr<CefValue> binary = CefValue::Create();
    // Neither the binary value at index 5 nor the unset one at index 6 has a script counterpart
    // here: both arrive as null, so the array keeps its seven places.
    binary->SetBinary({1});
    list->SetValue(5, binary);
    list->SetValue(6, CefValue::Create());
    CefRefPtr<CefValue> v = CefValue::Create();
    v->SetList(list);
    CefRefPtr<CefV8Value> array = CefValueToCefV8Value(v);
    ASSERT_TRUE(array);
    EXPECT_TRUE(array->IsArray());
    EXPECT_EQ(array->GetArrayLength(), 7);
    EXPECT_EQ(json(array), "[7,0.5,\"s\",null,{\"b\":false},null,null]");
    // Round trip.
    EXPECT_EQ(CefValueToString(CefV8ValueToCefValue(array)), "[7, 0.500000, \"s\", null, {\"b\" : false}, null, null]");

    CefRefPtr<CefValue> empty = CefValue::Create();
    empty->SetList(CefListValue::Create());
    EXPECT_EQ(CefValueToCefV8Value(empty)->GetArrayLength(), 0);
}

}
