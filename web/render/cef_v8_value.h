// Page script values of the web process, over JavaScriptCore's JSCValue, and
// their conversions to and from the engine layer's values. Only the
// web-process side uses them (it links JavaScriptCore, never GTK).
#pragma once

#include "web/engine/cef_values.h"

#include <jsc/jsc.h>

// The script context new values are made in; CreateX uses the one entered
// last on this thread.
class CefV8Context : public CefBaseRefCounted {
public:
    explicit CefV8Context(JSCContext *context);
    ~CefV8Context() override;
    static CefRefPtr<CefV8Context> GetCurrentContext();
    bool Enter();
    bool Exit();
    JSCContext *context() const noexcept { return m_context; }

private:
    JSCContext *m_context;
};

class CefV8Value : public CefBaseRefCounted {
public:
    /** Takes a reference to value. */
    explicit CefV8Value(JSCValue *value);
    ~CefV8Value() override;

    static CefRefPtr<CefV8Value> CreateBool(bool value);
    static CefRefPtr<CefV8Value> CreateInt(int32_t value);
    static CefRefPtr<CefV8Value> CreateDouble(double value);
    static CefRefPtr<CefV8Value> CreateString(const CefString &value);
    static CefRefPtr<CefV8Value> CreateNull();
    static CefRefPtr<CefV8Value> CreateObject();
    static CefRefPtr<CefV8Value> CreateArray(int length);

    bool IsBool() const;
    // A number is an integer when integral and within the signed 32-bit range.
    bool IsInt() const;
    bool IsUInt() const;
    bool IsDouble() const;
    bool IsString() const;
    bool IsArray() const;
    bool IsObject() const;
    bool IsDate() const;
    bool IsNull() const;
    bool IsUndefined() const;
    bool IsArrayBuffer() const;

    bool GetBoolValue() const;
    int32_t GetIntValue() const;
    double GetDoubleValue() const;
    CefString GetStringValue() const;
    int GetArrayLength() const;
    CefRefPtr<CefV8Value> GetValue(int index) const;
    CefRefPtr<CefV8Value> GetValue(const CefString &key) const;
    bool GetKeys(std::vector<CefString> &keys) const;
    bool SetValue(int index, CefRefPtr<CefV8Value> value);
    bool SetValue(const CefString &key, CefRefPtr<CefV8Value> value);

    JSCValue *value() const noexcept { return m_value; }

private:
    JSCValue *m_value;
};

CefRefPtr<CefValue> CefV8ValueToCefValue(const CefRefPtr<CefV8Value> &value);
// Null for a type code past the list's.
CefRefPtr<CefV8Value> CefValueToCefV8Value(const CefRefPtr<CefValue> &value);
