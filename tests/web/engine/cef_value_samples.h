// A value of every type the wire form keeps, nested: a list holding the
// invalid and null values, a bool, an int, a double, a string, a binary and
// a dictionary of a list and an int.
#pragma once

#include "web/engine/cef_values.h"

namespace zov_test {

inline CefRefPtr<CefValue> cef_value_every_type()
{
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetValue(0, CefValue::Create());
    list->SetNull(1);
    list->SetBool(2, true);
    list->SetInt(3, -7);
    list->SetDouble(4, 1.25);
    list->SetString(5, "t\xc3\xa9xt");
    CefRefPtr<CefValue> binary = CefValue::Create();
    binary->SetBinary({0, 255});
    list->SetValue(6, binary);
    CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
    dict->SetList("l", CefListValue::Create());
    dict->SetInt("n", 1);
    list->SetDictionary(7, dict);
    CefRefPtr<CefValue> v = CefValue::Create();
    v->SetList(list);
    return v;
}

} // namespace zov_test
