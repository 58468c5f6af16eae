#include "web/render/cef_v8_value.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Entered contexts of this thread, innermost last.
thread_local std::vector<CefV8Context *> t_entered;

JSCContext *current()
{
    if (!t_entered.empty())
        return t_entered.back()->context();
    return jsc_context_get_current();
}

CefRefPtr<CefV8Value> adopt(JSCValue *value)
{
    if (!value)
        return nullptr;
    CefRefPtr<CefV8Value> v = new CefV8Value(value);
    g_object_unref(value);
    return v;
}

bool integral_in(double d, double low, double high)
{
    return std::isfinite(d) && std::floor(d) == d && d >= low && d <= high;
}

}

CefV8Context::CefV8Context(JSCContext *context) : m_context(JSC_CONTEXT(g_object_ref(context))) {}

CefV8Context::~CefV8Context()
{
    g_object_unref(m_context);
}

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext()
{
    return t_entered.empty() ? nullptr : t_entered.back();
}

bool CefV8Context::Enter()
{
    t_entered.push_back(this);
    return true;
}

bool CefV8Context::Exit()
{
    if (t_entered.empty() || t_entered.back() != this)
        return false;
    t_entered.pop_back();
    return true;
}

CefV8Value::CefV8Value(JSCValue *value) : m_value(JSC_VALUE(g_object_ref(value))) {}

CefV8Value::~CefV8Value()
{
    g_object_unref(m_value);
}

CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) { return adopt(jsc_value_new_boolean(current(), value)); }
CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32_t value) { return adopt(jsc_value_new_number(current(), value)); }
CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) { return adopt(jsc_value_new_number(current(), value)); }
CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString &value) { return adopt(jsc_value_new_string(current(), value.c_str())); }
CefRefPtr<CefV8Value> CefV8Value::CreateNull() { return adopt(jsc_value_new_null(current())); }
CefRefPtr<CefV8Value> CefV8Value::CreateObject() { return adopt(jsc_value_new_object(current(), nullptr, nullptr)); }

CefRefPtr<CefV8Value> CefV8Value::CreateArray(int length)
{
    CefRefPtr<CefV8Value> array = adopt(jsc_value_new_array(current(), G_TYPE_NONE));
    if (array && length > 0) {
        JSCValue *undefined = jsc_value_new_undefined(current());
        // Setting the last index gives the array its length.
        jsc_value_object_set_property_at_index(array->value(), static_cast<guint>(length - 1), undefined);
        g_object_unref(undefined);
    }
    return array;
}

bool CefV8Value::IsBool() const { return jsc_value_is_boolean(m_value); }
bool CefV8Value::IsInt() const
{
    return jsc_value_is_number(m_value) && integral_in(jsc_value_to_double(m_value), INT32_MIN, INT32_MAX);
}
bool CefV8Value::IsUInt() const { return IsInt(); }
bool CefV8Value::IsDouble() const { return jsc_value_is_number(m_value); }
bool CefV8Value::IsString() const { return jsc_value_is_string(m_value); }
bool CefV8Value::IsArray() const { return jsc_value_is_array(m_value); }
bool CefV8Value::IsObject() const { return jsc_value_is_object(m_value); }
bool CefV8Value::IsDate() const { return jsc_value_is_object(m_value) && jsc_value_object_is_instance_of(m_value, "Date"); }
bool CefV8Value::IsNull() const { return jsc_value_is_null(m_value); }
bool CefV8Value::IsUndefined() const { return jsc_value_is_undefined(m_value); }
bool CefV8Value::IsArrayBuffer() const { return jsc_value_is_array_buffer(m_value); }

bool CefV8Value::GetBoolValue() const { return jsc_value_to_boolean(m_value); }
int32_t CefV8Value::GetIntValue() const { return jsc_value_to_int32(m_value); }
double CefV8Value::GetDoubleValue() const { return jsc_value_to_double(m_value); }

CefString CefV8Value::GetStringValue() const
{
    char *text = jsc_value_to_string(m_value);
    CefString s = text ? text : "";
    g_free(text);
    return s;
}

int CefV8Value::GetArrayLength() const
{
    if (!IsArray())
        return 0;
    JSCValue *length = jsc_value_object_get_property(m_value, "length");
    const int n = length ? jsc_value_to_int32(length) : 0;
    if (length)
        g_object_unref(length);
    return n;
}

CefRefPtr<CefV8Value> CefV8Value::GetValue(int index) const
{
    return index < 0 ? nullptr : adopt(jsc_value_object_get_property_at_index(m_value, static_cast<guint>(index)));
}

CefRefPtr<CefV8Value> CefV8Value::GetValue(const CefString &key) const
{
    return adopt(jsc_value_object_get_property(m_value, key.c_str()));
}

bool CefV8Value::GetKeys(std::vector<CefString> &keys) const
{
    keys.clear();
    if (!IsObject())
        return false;
    gchar **names = jsc_value_object_enumerate_properties(m_value);
    for (gchar **n = names; n && *n; ++n)
        keys.emplace_back(*n);
    g_strfreev(names);
    return true;
}

bool CefV8Value::SetValue(int index, CefRefPtr<CefV8Value> value)
{
    if (index < 0 || !value)
        return false;
    jsc_value_object_set_property_at_index(m_value, static_cast<guint>(index), value->value());
    return true;
}

bool CefV8Value::SetValue(const CefString &key, CefRefPtr<CefV8Value> value)
{
    if (!value)
        return false;
    jsc_value_object_set_property(m_value, key.c_str(), value->value());
    return true;
}

CefRefPtr<CefValue> CefV8ValueToCefValue(const CefRefPtr<CefV8Value> &value)
{
    CefRefPtr<CefValue> out = CefValue::Create();
    if (!value)
        return out;
    if (value->IsBool()) {
        out->SetBool(value->GetBoolValue());
    } else if (value->IsInt() || value->IsUInt()) {
        out->SetInt(value->GetIntValue());
    } else if (value->IsDouble()) {
        out->SetDouble(value->GetDoubleValue());
    } else if (value->IsString()) {
        out->SetString(value->GetStringValue());
    } else if (value->IsArray()) {
        CefRefPtr<CefListValue> list = CefListValue::Create();
        const int n = value->GetArrayLength();
        list->SetSize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            list->SetValue(static_cast<size_t>(i), CefV8ValueToCefValue(value->GetValue(i)));
        out->SetList(list);
    } else if (value->IsDate() || value->IsArrayBuffer()) {
        // Tested before objects, which both also are: neither has a value form.
        out->SetNull();
    } else if (value->IsObject()) {
        CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
        std::vector<CefString> keys;
        value->GetKeys(keys);
        for (const CefString &key : keys)
            dict->SetValue(key, CefV8ValueToCefValue(value->GetValue(key)));
        out->SetDictionary(dict);
    } else if (value->IsNull() || value->IsUndefined()) {
        out->SetNull();
    }
    return out;
}

CefRefPtr<CefV8Value> CefValueToCefV8Value(const CefRefPtr<CefValue> &value)
{
    if (!value)
        return nullptr;
    switch (value->GetType()) {
    case VTYPE_BOOL:
        return CefV8Value::CreateBool(value->GetBool());
    case VTYPE_INT:
        return CefV8Value::CreateInt(value->GetInt());
    case VTYPE_DOUBLE:
        return CefV8Value::CreateDouble(value->GetDouble());
    case VTYPE_STRING:
        return CefV8Value::CreateString(value->GetString());
    case VTYPE_DICTIONARY: {
        CefRefPtr<CefV8Value> object = CefV8Value::CreateObject();
        CefRefPtr<CefDictionaryValue> dict = value->GetDictionary();
        CefDictionaryValue::KeyList keys;
        dict->GetKeys(keys);
        for (const CefString &key : keys)
            object->SetValue(key, CefValueToCefV8Value(dict->GetValue(key)));
        return object;
    }
    case VTYPE_LIST: {
        CefRefPtr<CefListValue> list = value->GetList();
        CefRefPtr<CefV8Value> array = CefV8Value::CreateArray(static_cast<int>(list->GetSize()));
        for (size_t i = 0; i < list->GetSize(); ++i)
            array->SetValue(static_cast<int>(i), CefValueToCefV8Value(list->GetValue(i)));
        return array;
    }
    case VTYPE_INVALID:
    case VTYPE_NULL:
    case VTYPE_BINARY:
        return CefV8Value::CreateNull();
    }
    return nullptr;
}
