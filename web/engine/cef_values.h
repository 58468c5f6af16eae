// The engine layer's values: the reference-counted value, list and dictionary
// objects that travel in process messages between the application and its web
// processes. Plain C++ (no toolkit, no engine): the application, the engine
// library and the web-process extension all use them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

// Type codes, fixed: they also tag values on the wire.
enum cef_value_type_t {
    VTYPE_INVALID = 0,
    VTYPE_NULL = 1,
    VTYPE_BOOL = 2,
    VTYPE_INT = 3,
    VTYPE_DOUBLE = 4,
    VTYPE_STRING = 5,
    VTYPE_BINARY = 6,
    VTYPE_DICTIONARY = 7,
    VTYPE_LIST = 8,
};

// The count every object handed across the layer carries.
class CefBaseRefCounted {
public:
    virtual ~CefBaseRefCounted() = default;
    void AddRef() const noexcept { m_count.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the object when the last reference goes.
    bool Release() const noexcept
    {
        if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
            return true;
        }
        return false;
    }
    bool HasOneRef() const noexcept { return m_count.load(std::memory_order_acquire) == 1; }
    bool HasAtLeastOneRef() const noexcept { return m_count.load(std::memory_order_acquire) >= 1; }

private:
    mutable std::atomic<int32_t> m_count{0};
};

// An intrusive owning pointer over CefBaseRefCounted.
template <typename T>
class CefRefPtr {
public:
    CefRefPtr() noexcept = default;
    CefRefPtr(std::nullptr_t) noexcept {}
    CefRefPtr(T *p) noexcept : m_p(p) { if (m_p) m_p->AddRef(); }
    CefRefPtr(const CefRefPtr &o) noexcept : CefRefPtr(o.m_p) {}
    CefRefPtr(CefRefPtr &&o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    template <typename U>
    CefRefPtr(const CefRefPtr<U> &o) noexcept : CefRefPtr(o.get()) {}
    ~CefRefPtr() { if (m_p) m_p->Release(); }
    CefRefPtr &operator=(CefRefPtr o) noexcept { std::swap(m_p, o.m_p); return *this; }
    T *get() const noexcept { return m_p; }
    T *operator->() const noexcept { return m_p; }
    T &operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    bool operator==(const CefRefPtr &o) const noexcept { return m_p == o.m_p; }

private:
    T *m_p = nullptr;
};

class CefValue;
class CefListValue;
class CefDictionaryValue;
using CefString = std::string; // UTF-8 throughout
using CefBinary = std::vector<uint8_t>;

// One value of any of the types above; a new value is invalid.
class CefValue : public CefBaseRefCounted {
public:
    static CefRefPtr<CefValue> Create() { return new CefValue(); }

    cef_value_type_t GetType() const noexcept { return static_cast<cef_value_type_t>(m_v.index()); }
    bool GetBool() const noexcept;
    int GetInt() const noexcept;
    double GetDouble() const noexcept;
    CefString GetString() const;
    CefBinary GetBinary() const;
    CefRefPtr<CefDictionaryValue> GetDictionary() const;
    CefRefPtr<CefListValue> GetList() const;

    bool SetNull() { m_v.emplace<VTYPE_NULL>(); return true; }
    bool SetBool(bool b) { m_v.emplace<VTYPE_BOOL>(b); return true; }
    bool SetInt(int i) { m_v.emplace<VTYPE_INT>(i); return true; }
    bool SetDouble(double d) { m_v.emplace<VTYPE_DOUBLE>(d); return true; }
    bool SetString(const CefString &s) { m_v.emplace<VTYPE_STRING>(s); return true; }
    bool SetBinary(const CefBinary &b) { m_v.emplace<VTYPE_BINARY>(b); return true; }
    bool SetDictionary(CefRefPtr<CefDictionaryValue> d);
    bool SetList(CefRefPtr<CefListValue> l);

private:
    struct null_value {};
    std::variant<std::monostate, null_value, bool, int32_t, double, CefString, CefBinary,
                 CefRefPtr<CefDictionaryValue>, CefRefPtr<CefListValue>>
        m_v;
};

// An indexed list; a grown list's new elements are null.
class CefListValue : public CefBaseRefCounted {
public:
    static CefRefPtr<CefListValue> Create() { return new CefListValue(); }

    size_t GetSize() const noexcept { return m_items.size(); }
    bool SetSize(size_t size);
    bool Clear() { m_items.clear(); return true; }

    // Out of range reads give the invalid type and empty values.
    cef_value_type_t GetType(size_t index) const noexcept;
    CefRefPtr<CefValue> GetValue(size_t index) const;
    bool GetBool(size_t index) const noexcept;
    int GetInt(size_t index) const noexcept;
    double GetDouble(size_t index) const noexcept;
    CefString GetString(size_t index) const;
    CefRefPtr<CefDictionaryValue> GetDictionary(size_t index) const;
    CefRefPtr<CefListValue> GetList(size_t index) const;

    // Setting past the end grows the list.
    bool SetValue(size_t index, CefRefPtr<CefValue> value);
    bool SetNull(size_t index);
    bool SetBool(size_t index, bool b);
    bool SetInt(size_t index, int i);
    bool SetDouble(size_t index, double d);
    bool SetString(size_t index, const CefString &s);
    bool SetDictionary(size_t index, CefRefPtr<CefDictionaryValue> d);
    bool SetList(size_t index, CefRefPtr<CefListValue> l);

private:
    CefValue &slot(size_t index);
    std::vector<CefRefPtr<CefValue>> m_items;
};

// Entries by key; GetKeys lists keys in byte order.
class CefDictionaryValue : public CefBaseRefCounted {
public:
    using KeyList = std::vector<CefString>;
    static CefRefPtr<CefDictionaryValue> Create() { return new CefDictionaryValue(); }

    size_t GetSize() const noexcept { return m_entries.size(); }
    bool GetKeys(KeyList &keys) const;
    bool HasKey(const CefString &key) const { return m_entries.count(key) != 0; }
    bool Remove(const CefString &key) { return m_entries.erase(key) != 0; }

    cef_value_type_t GetType(const CefString &key) const;
    CefRefPtr<CefValue> GetValue(const CefString &key) const;
    bool GetBool(const CefString &key) const;
    int GetInt(const CefString &key) const;
    double GetDouble(const CefString &key) const;
    CefString GetString(const CefString &key) const;
    CefRefPtr<CefDictionaryValue> GetDictionary(const CefString &key) const;
    CefRefPtr<CefListValue> GetList(const CefString &key) const;

    bool SetValue(const CefString &key, CefRefPtr<CefValue> value);
    bool SetNull(const CefString &key);
    bool SetBool(const CefString &key, bool b);
    bool SetInt(const CefString &key, int i);
    bool SetDouble(const CefString &key, double d);
    bool SetString(const CefString &key, const CefString &s);
    bool SetDictionary(const CefString &key, CefRefPtr<CefDictionaryValue> d);
    bool SetList(const CefString &key, CefRefPtr<CefListValue> l);

private:
    CefValue &slot(const CefString &key);
    std::map<CefString, CefRefPtr<CefValue>> m_entries;
};

// Text forms for the console and traces.
std::string CefValueToString(const CefRefPtr<CefValue> &value);
std::string CefDictionaryValueToString(const CefRefPtr<CefDictionaryValue> &dict);
std::string CefListValueToString(const CefRefPtr<CefListValue> &list);
