/*
 * Exercises the CEF value classes on their own: their text forms, key order, list growth, sharing
 * of values and reference counts. Lists and dictionaries hold reference-counted values, so one
 * value can be reached from several places at once. The text forms matter beyond this test,
 * because other tests compare whole nested values through them.
 */
#include "web/engine/cef_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Lets a table row create and fill a value in one expression. The function runs before value_of
// returns, so lambdas that capture the test's locals by reference are fine.
CefRefPtr<CefValue> value_of(const std::function<void(CefValue &)> &set)
{
    CefRefPtr<CefValue> v = CefValue::Create();
    set(*v);
    return v;
}

TEST(CefValues, text_forms_of_every_type)
{
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetInt(0, 1);
    list->SetDouble(1, 2.5);
    list->SetString(2, "a");
    CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
    dict->SetInt("k", 3);
    dict->SetList("l", list);
    // Doubles are written in fixed form with six decimals and no exponent, so 0.1 reads "0.100000"
    // and 1e20 is written out in full. A null reference reads the same as a value that was never
    // set.
    const struct {
        CefRefPtr<CefValue> value;
        const char *text;
    } cases[] = {
        {CefValue::Create(), "(invalid)"},
        {value_of([](CefValue &v) { v.SetNull(); }), "null"},
        {value_of([](CefValue &v) { v.SetBool(true); }), "true"},
        {value_of([](CefValue &v) { v.SetBool(false); }), "false"},
        {value_of([](CefValue &v) { v.SetInt(-42); }), "-42"},
        {value_of([](CefValue &v) { v.SetDouble(0.1); }), "0.100000"},
        {value_of([](CefValue &v) { v.SetDouble(1e20); }), "100000000000000000000.000000"},
        // Strings are quoted but never escaped.
        {value_of([](CefValue &v) { v.SetString("say \"hi\""); }), "\"say \"hi\"\""},
        {value_of([](CefValue &v) { v.SetBinary({1, 2}); }), "(binary)"},
        {value_of([&](CefValue &v) { v.SetList(list); }), "[1, 2.500000, \"a\"]"},
        {value_of([&](CefValue &v) { v.SetDictionary(dict); }), "{\"k\" : 3, \"l\" : [1, 2.500000, \"a\"]}"},
        {value_of([](CefValue &v) { v.SetList(CefListValue::Create()); }), "[]"},
        {value_of([](CefValue &v) { v.SetDictionary(CefDictionaryValue::Create()); }), "{}"},
        {nullptr, "(invalid)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CefValueToString(c.value), c.text);
    // A huge double's fixed form is long: none of it may be cut.
    EXPECT_EQ(CefValueToString(value_of([](CefValue &v) { v.SetDouble(std::numeric_limits<double>::max()); })).size(),
              309u + 7u);
}

TEST(CefValues, dictionary_keys_come_in_byte_order)
{
    CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
    // Capitals sort before small letters, and "a" before the longer "aa". The byte 0xc3 must come
    // last, which holds only if bytes are compared as unsigned; as a negative char it would come
    // first.
    for (const char *k : {"b", "a", "B", "\xc3\xa9", "aa"})
        dict->SetNull(k);
    CefDictionaryValue::KeyList keys;
    ASSERT_TRUE(dict->GetKeys(keys));
    EXPECT_EQ(keys, (CefDictionaryValue::KeyList{"B", "a", "aa", "b", "\xc3\xa9"}));
    EXPECT_EQ(CefDictionaryValueToString(dict), "{\"B\" : null, \"a\" : null, \"aa\" : null, \"b\" : null, \"\xc3\xa9\" : null}");
}

TEST(CefValues, lists_grow_with_nulls_and_read_past_the_end_as_invalid)
{
    CefRefPtr<CefListValue> list = CefListValue::Create();
    // Setting index 2 of an empty list makes slots 0 and 1 as nulls, giving a size of 3. Index 3
    // is past the end, where reads give the invalid type, a null reference or 0 and do not grow
    // the list.
    list->SetInt(2, 7);
    ASSERT_EQ(list->GetSize(), 3u);
    EXPECT_EQ(list->GetType(0), VTYPE_NULL);
    EXPECT_EQ(list->GetType(2), VTYPE_INT);
    EXPECT_EQ(list->GetType(3), VTYPE_INVALID);
    EXPECT_FALSE(list->GetValue(3));
    EXPECT_EQ(list->GetInt(3), 0);
    // Cutting to one element drops the 7 and leaves only the null that filled slot 0.
    list->SetSize(1);
    EXPECT_EQ(CefListValueToString(list), "[null]");
}

TEST(CefValues, a_value_handed_out_keeps_its_contents_when_the_slot_is_set_again)
{
    CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
    dict->SetInt("n", 1);
    CefRefPtr<CefValue> before = dict->GetValue("n");
    // The slot must get a new value here. Changing the old one in place would also change what
    // before refers to, and its 1 would be lost.
    dict->SetString("n", "x");
    EXPECT_EQ(before->GetInt(), 1);
    EXPECT_EQ(dict->GetType("n"), VTYPE_STRING);
}

TEST(CefValues, reference_counts_delete_at_zero)
{
    // Static because a member of a local struct cannot use an ordinary local variable of the
    // function around it.
    static int deleted = 0;
    struct Counted : CefBaseRefCounted {
        ~Counted() override { ++deleted; }
    };
    Counted *raw = new Counted();
    {
        // The object starts without an owner and a takes the first reference. The copy in b makes
        // it two, so HasOneRef turns false while HasAtLeastOneRef holds.
        CefRefPtr<Counted> a(raw);
        EXPECT_TRUE(raw->HasOneRef());
        CefRefPtr<Counted> b = a;
        EXPECT_FALSE(raw->HasOneRef());
        EXPECT_TRUE(raw->HasAtLeastOneRef());
    }
    // Both references end with the block, and the destructor must have run exactly once. From here
    // on raw points to a deleted object.
    EXPECT_EQ(deleted, 1);
}

}
