/*
 * Puts the V8 style of values, contexts and handlers on top of JavaScriptCore's GLib interface.
 * Value and context objects hold a reference on the JSC object they wrap. New values are made in
 * the context entered last on this thread, or else in the one a script is calling from, so code
 * outside a script call must Enter() a context before it creates values. A script's call of a
 * native function enters the calling context around the handler. The last part converts between
 * script values and CefValue trees, in both directions.
 */
#include "web/render/cef_v8_value.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Entered contexts of this thread, innermost last.
thread_local std::vector<CefV8Context *> t_entered;

// The stack holds plain pointers, so an entered context must stay alive until its Exit(). With
// nothing entered and no script calling, the answer is null.
JSCContext *current()
{
    if (!t_entered.empty())
        return t_entered.back()->context();
    return jsc_context_get_current();
}

// For results that JSC hands over with a reference. The wrapper takes one of its own, so the one
// received is dropped: the count goes from 1 to 2 and back to 1. Values that are only borrowed
// must not come through here.
CefRefPtr<CefV8Value> adopt(JSCValue *value)
{
    if (!value)
        return nullptr;
    CefRefPtr<CefV8Value> v = new CefV8Value(value);
    g_object_unref(value);
    return v;
}

// The first test keeps NaN and the infinities out, and both bounds are included. So 3.0 passes and
// 3.5 does not.
bool integral_in(double d, double low, double high)
{
    return std::isfinite(d) && std::floor(d) == d && d >= low && d <= high;
}

// What a native function knows of its handler.
struct native_function {
    // Points to a cell that holds the handler's address, not to the handler. The cell outlives the
    // handler and turns null with it.
    std::shared_ptr<CefV8Handler *> handler;
    CefString name;
};

// JSC calls this when it lets go of the script function, which owns the record.
void native_function_free(gpointer data)
{
    delete static_cast<native_function *>(data);
}

void native_function_call(GPtrArray *args, gpointer data)
{
    const auto *f = static_cast<const native_function *>(data);
    CefV8Handler *handler = *f->handler;
    JSCContext *js = jsc_context_get_current();
    // A script can keep a function longer than its handler lives; such a call does nothing.
    if (!handler || !js)
        return;
    CefV8ValueList arguments;
    // The array's values are borrowed, and each wrapper takes its own reference, so a handler may
    // keep its arguments.
    for (guint i = 0; args && i < args->len; ++i)
        arguments.push_back(new CefV8Value(static_cast<JSCValue *>(g_ptr_array_index(args, i))));
    CefRefPtr<CefV8Context> context = new CefV8Context(js);
    CefRefPtr<CefV8Value> retval;
    CefString exception;
    // The calling context is the current one while the handler runs.
    context->Enter();
    handler->Execute(f->name, nullptr, arguments, retval, exception);
    context->Exit();
    // An empty text means no exception. Otherwise the script that made the call sees it thrown.
    if (!exception.empty())
        jsc_context_throw(js, exception.c_str());
}

}

// The cell holds a bare address and does not count as a reference, so a script function does not
// keep its handler alive.
CefV8Handler::CefV8Handler() : m_self(std::make_shared<CefV8Handler *>(this)) {}

// Empties the cell shared with the script functions, which may still be called after this.
CefV8Handler::~CefV8Handler()
{
    *m_self = nullptr;
}

CefV8Context::CefV8Context(JSCContext *context) : m_context(JSC_CONTEXT(g_object_ref(context))) {}

CefV8Context::~CefV8Context()
{
    g_object_unref(m_context);
}

// Looks at the entered contexts only. While a script runs with none entered this gives null, where
// current() would still find the script's context.
CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext()
{
    return t_entered.empty() ? nullptr : t_entered.back();
}

bool CefV8Context::Enter()
{
    t_entered.push_back(this);
    return true;
}

// Contexts leave in the reverse order they came. With A and then B entered, leaving A first fails
// and changes nothing; B must go before it.
bool CefV8Context::Exit()
{
    if (t_entered.empty() || t_entered.back() != this)
        return false;
    t_entered.pop_back();
    return true;
}

CefRefPtr<CefV8Value> CefV8Context::GetGlobal() const
{
    return adopt(jsc_context_get_global_object(m_context));
}

bool CefV8Context::Eval(const CefString &code, const CefString &script_url, int start_line,
                        CefRefPtr<CefV8Value> &retval, CefString &exception)
{
    // An exception left over from earlier would otherwise be taken for one thrown by this code.
    jsc_context_clear_exception(m_context);
    JSCValue *result = jsc_context_evaluate_with_source_uri(m_context, code.c_str(), static_cast<gssize>(code.size()),
                                                            script_url.c_str(), static_cast<guint>(start_line));
    // The exception decides, not the result, since a result may come back even when the code threw
    // and then has to be released too.
    if (JSCException *thrown = jsc_context_get_exception(m_context)) {
        // The message belongs to the exception, so it is read before the context is cleared.
        const char *text = jsc_exception_get_message(thrown);
        exception = text ? text : "";
        jsc_context_clear_exception(m_context);
        if (result)
            g_object_unref(result);
        retval = nullptr;
        return false;
    }
    retval = adopt(result);
    return true;
}

CefV8Value::CefV8Value(JSCValue *value) : m_value(JSC_VALUE(g_object_ref(value))) {}

CefV8Value::~CefV8Value()
{
    g_object_unref(m_value);
}

CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) { return adopt(jsc_value_new_boolean(current(), value)); }
// Script has a single number type: 5 made here and 5.0 made as a double are the same value, and
// IsInt() answers true for both.
CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32_t value) { return adopt(jsc_value_new_number(current(), value)); }
CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) { return adopt(jsc_value_new_number(current(), value)); }
CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString &value) { return adopt(jsc_value_new_string(current(), value.c_str())); }
CefRefPtr<CefV8Value> CefV8Value::CreateNull() { return adopt(jsc_value_new_null(current())); }
CefRefPtr<CefV8Value> CefV8Value::CreateObject() { return adopt(jsc_value_new_object(current(), nullptr, nullptr)); }

CefRefPtr<CefV8Value> CefV8Value::CreateArray(int length)
{
    // The type argument ends the variadic list at once, so the array starts empty. A length of
    // zero or less leaves it that way.
    CefRefPtr<CefV8Value> array = adopt(jsc_value_new_array(current(), G_TYPE_NONE));
    if (array && length > 0) {
        JSCValue *undefined = jsc_value_new_undefined(current());
        // Setting the last index gives the array its length.
        jsc_value_object_set_property_at_index(array->value(), static_cast<guint>(length - 1), undefined);
        g_object_unref(undefined);
    }
    return array;
}

CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString &name, CefV8Handler *handler)
{
    if (!handler)
        return nullptr;
    // The record belongs to the script function from here on and is freed with it.
    auto *f = new native_function{handler->m_self, name};
    return adopt(jsc_value_new_function_variadic(current(), name.c_str(), G_CALLBACK(native_function_call), f,
                                                 native_function_free, G_TYPE_NONE));
}

bool CefV8Value::IsBool() const { return jsc_value_is_boolean(m_value); }
// Judged by the value, so 7.0 counts as an int, while 7.5 and 3000000000 do not.
bool CefV8Value::IsInt() const
{
    return jsc_value_is_number(m_value) && integral_in(jsc_value_to_double(m_value), INT32_MIN, INT32_MAX);
}
bool CefV8Value::IsUInt() const { return IsInt(); }
// True for whole numbers as well; to tell them apart, ask IsInt() first.
bool CefV8Value::IsDouble() const { return jsc_value_is_number(m_value); }
bool CefV8Value::IsString() const { return jsc_value_is_string(m_value); }
bool CefV8Value::IsArray() const { return jsc_value_is_array(m_value); }
// Arrays, functions and dates are objects too, so the narrower tests have to come before this one.
bool CefV8Value::IsObject() const { return jsc_value_is_object(m_value); }
bool CefV8Value::IsDate() const { return jsc_value_is_object(m_value) && jsc_value_object_is_instance_of(m_value, "Date"); }
bool CefV8Value::IsNull() const { return jsc_value_is_null(m_value); }
bool CefV8Value::IsUndefined() const { return jsc_value_is_undefined(m_value); }
bool CefV8Value::IsArrayBuffer() const { return jsc_value_is_array_buffer(m_value); }

bool CefV8Value::IsFunction() const { return jsc_value_is_function(m_value); }

// Lets the script engine compare, because two wrappers can stand for one script object. By the
// rules of Object.is, NaN is the same as NaN, while 0 and -0 differ.
bool CefV8Value::IsSame(const CefRefPtr<CefV8Value> &that) const
{
    if (!that)
        return false;
    JSCContext *js = jsc_value_get_context(m_value);
    JSCValue *is = jsc_context_evaluate(js, "Object.is", -1);
    // The comparison of wrappers stands only when Object.is cannot be had or its call gives no
    // result.
    bool same = m_value == that->m_value;
    if (is && jsc_value_is_function(is)) {
        JSCValue *args[] = {m_value, that->m_value};
        if (JSCValue *r = jsc_value_function_callv(is, 2, args)) {
            same = jsc_value_to_boolean(r);
            g_object_unref(r);
        }
    }
    if (is)
        g_object_unref(is);
    return same;
}

bool CefV8Value::GetBoolValue() const { return jsc_value_to_boolean(m_value); }
int32_t CefV8Value::GetIntValue() const { return jsc_value_to_int32(m_value); }
double CefV8Value::GetDoubleValue() const { return jsc_value_to_double(m_value); }

CefString CefV8Value::GetStringValue() const
{
    // Converts whatever the value is, so the number 5 gives "5". The text is a new allocation, and
    // g_free accepts null.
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

// A negative index is refused because the cast would make it huge: -1 would become 4294967295. An
// index past the end gives a wrapped undefined, not a null pointer.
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
    // The list can be null when there is nothing to enumerate, hence the test; g_strfreev accepts
    // null too.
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

// Defines the property instead of assigning to it, so no setter runs and read-only can take
// effect. It stays configurable, so a script can still redefine it.
bool CefV8Value::SetValue(const CefString &key, CefRefPtr<CefV8Value> value, int attributes)
{
    if (!value || !IsObject())
        return false;
    int flags = JSC_VALUE_PROPERTY_ENUMERABLE | JSC_VALUE_PROPERTY_CONFIGURABLE;
    if (!(attributes & V8_PROPERTY_ATTRIBUTE_READONLY))
        flags |= JSC_VALUE_PROPERTY_WRITABLE;
    jsc_value_object_define_property_data(m_value, key.c_str(), static_cast<JSCValuePropertyFlags>(flags),
                                          value->value());
    return true;
}

CefRefPtr<CefV8Value> CefV8Value::ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList &arguments)
{
    if (!IsFunction())
        return nullptr;
    JSCContext *js = jsc_value_get_context(m_value);
    std::vector<JSCValue *> args;
    // One more place for the receiver, which call() expects ahead of the arguments. With a
    // receiver and two arguments n is 3.
    args.reserve(arguments.size() + 1);
    if (object)
        args.push_back(object->value());
    // A missing argument is passed as undefined.
    CefRefPtr<CefV8Value> undefined;
    for (const CefRefPtr<CefV8Value> &a : arguments) {
        // Made once at most and shared by all the gaps. It lives until after the call, as the
        // argument list holds only plain pointers.
        if (!a && !undefined)
            undefined = adopt(jsc_value_new_undefined(js));
        args.push_back(a ? a->value() : undefined->value());
    }
    // Clears what an earlier call left, so that an exception found afterwards is this function's.
    jsc_context_clear_exception(js);
    const guint n = static_cast<guint>(args.size());
    // With a receiver, through the function's own call().
    JSCValue *result = object ? jsc_value_object_invoke_methodv(m_value, "call", n, args.data())
                              : jsc_value_function_callv(m_value, n, args.data());
    // Noted before it is cleared. The caller learns only that the call failed, from the null
    // result; the message is not kept.
    const bool threw = jsc_context_get_exception(js) != nullptr;
    jsc_context_clear_exception(js);
    if (threw) {
        if (result)
            g_object_unref(result);
        return nullptr;
    }
    return adopt(result);
}

namespace {

using V8Path = std::vector<CefRefPtr<CefV8Value>>;

// The arrays and objects being converted, outermost first: one met again
// inside itself is a cycle, which becomes null instead of recursing for good.
bool on_path(const V8Path &path, const CefRefPtr<CefV8Value> &value)
{
    // Each comparison is a call into the script engine, so the cost grows with the depth of
    // nesting.
    for (const CefRefPtr<CefV8Value> &outer : path)
        if (outer->IsSame(value))
            return true;
    return false;
}

// The order of the tests carries the meaning: int before double, and array before object, since
// the later test is true for both. For example {a: [1, 2.5]} becomes a dictionary whose "a" is a
// list of the int 1 and the double 2.5. A function counts as an object and becomes a dictionary of
// its enumerable properties.
CefRefPtr<CefValue> to_value(const CefRefPtr<CefV8Value> &value, V8Path &path)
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
    } else if (value->IsDate() || value->IsArrayBuffer()) {
        // Tested before objects, which both also are: neither has a value form.
        out->SetNull();
    } else if ((value->IsArray() || value->IsObject()) && on_path(path, value)) {
        out->SetNull();
    } else if (value->IsArray()) {
        // Goes on the path before its elements are converted, so that an element leading back to
        // this array is recognised.
        path.push_back(value);
        CefRefPtr<CefListValue> list = CefListValue::Create();
        const int n = value->GetArrayLength();
        // Sized first, so each index below already has its slot. A hole in the array reads as
        // undefined and becomes null.
        list->SetSize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            list->SetValue(static_cast<size_t>(i), to_value(value->GetValue(i), path));
        out->SetList(list);
        // Off the path again once done: the same array met later beside this one is converted
        // anew, and only nesting inside itself counts as a cycle.
        path.pop_back();
    } else if (value->IsObject()) {
        path.push_back(value);
        CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
        std::vector<CefString> keys;
        value->GetKeys(keys);
        for (const CefString &key : keys)
            dict->SetValue(key, to_value(value->GetValue(key), path));
        out->SetDictionary(dict);
        path.pop_back();
    } else if (value->IsNull() || value->IsUndefined()) {
        out->SetNull();
    }
    return out;
}

}

CefRefPtr<CefValue> CefV8ValueToCefValue(const CefRefPtr<CefV8Value> &value)
{
    // Each conversion starts with an empty path, and the recursion below shares it.
    V8Path path;
    return to_value(value, path);
}

// The way back, which needs a current context like the creators it calls. A null pointer gives a
// null pointer, while a value of the null type gives script's null.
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
        // A child without a value converts to a null pointer, which SetValue() refuses, so its key
        // is left out.
        for (const CefString &key : keys)
            object->SetValue(key, CefValueToCefV8Value(dict->GetValue(key)));
        return object;
    }
    case VTYPE_LIST: {
        CefRefPtr<CefListValue> list = value->GetList();
        // Made at full length, so a list of 3 gives a length of 3 even if the last element is
        // refused and stays undefined.
        CefRefPtr<CefV8Value> array = CefV8Value::CreateArray(static_cast<int>(list->GetSize()));
        for (size_t i = 0; i < list->GetSize(); ++i)
            array->SetValue(static_cast<int>(i), CefValueToCefV8Value(list->GetValue(i)));
        return array;
    }
    // Binary data has no script form here, so it comes out as null and does not survive the trip.
    case VTYPE_INVALID:
    case VTYPE_NULL:
    case VTYPE_BINARY:
        return CefV8Value::CreateNull();
    }
    return nullptr;
}
