// Page script values of the web process, over JavaScriptCore's JSCValue, and
// their conversions to and from the engine layer's values. Only the
// web-process side uses them (it links JavaScriptCore, never GTK).
#pragma once

#include "web/engine/cef_values.h"

#include <jsc/jsc.h>

#include <memory>
#include <vector>

class CefV8Value;
using CefV8ValueList = std::vector<CefRefPtr<CefV8Value>>;

// The script context new values are made in; CreateX uses the one entered
// last on this thread.
class CefV8Context : public CefBaseRefCounted {
public:
    explicit CefV8Context(JSCContext *context);
    ~CefV8Context() override;
    static CefRefPtr<CefV8Context> GetCurrentContext();
    bool Enter();
    bool Exit();
    /** A new reference to the context's global object. */
    CefRefPtr<CefV8Value> GetGlobal() const;
    /** Runs code as a script from script_url; false with the exception's text when it threw. */
    bool Eval(const CefString &code, const CefString &script_url, int start_line, CefRefPtr<CefV8Value> &retval,
              CefString &exception);
    JSCContext *context() const noexcept { return m_context; }

private:
    JSCContext *m_context;
};

// Serves the native functions made with CefV8Value::CreateFunction. A
// function holds no reference to its handler: the handler holds script
// contexts, and the context's functions holding it back would keep both
// alive for good. A function whose handler has gone does nothing.
class CefV8Handler {
public:
    /** A non-empty exception text is thrown in the page; retval set is the call's result. */
    virtual bool Execute(const CefString &name, CefRefPtr<CefV8Value> object, const CefV8ValueList &arguments,
                         CefRefPtr<CefV8Value> &retval, CefString &exception) = 0;

protected:
    CefV8Handler();
    virtual ~CefV8Handler();

private:
    friend class CefV8Value;
    std::shared_ptr<CefV8Handler *> m_self;
};

// Property attributes, as flags.
enum cef_v8_propertyattribute_t {
    V8_PROPERTY_ATTRIBUTE_NONE = 0,
    V8_PROPERTY_ATTRIBUTE_READONLY = 1 << 0,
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
    /** A native function of that name served by handler, which must outlive none of its calls. */
    static CefRefPtr<CefV8Value> CreateFunction(const CefString &name, CefV8Handler *handler);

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
    bool IsFunction() const;
    /** The same script value, by the script's own identity (Object.is) in this value's context. */
    bool IsSame(const CefRefPtr<CefV8Value> &that) const;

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
    /** Defines the property: enumerable and configurable, writable unless read-only. */
    bool SetValue(const CefString &key, CefRefPtr<CefV8Value> value, int attributes);
    /** Calls this function with object as receiver (none: undefined); null when it threw. */
    CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList &arguments);

    JSCValue *value() const noexcept { return m_value; }

private:
    JSCValue *m_value;
};

CefRefPtr<CefValue> CefV8ValueToCefValue(const CefRefPtr<CefV8Value> &value);
// Null for a type code past the list's.
CefRefPtr<CefV8Value> CefValueToCefV8Value(const CefRefPtr<CefValue> &value);
