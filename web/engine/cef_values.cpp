/*
 * Implements typed access to single values and to the lists and dictionaries that hold them by
 * pointer. Reads never convert: a wrong type, index or key yields an empty result. The typed
 * setters of both containers go through slot, which puts a fresh value in place before it is
 * filled, whereas SetValue stores the caller's object itself. Both containers keep the rule that
 * no stored pointer is null, and their getters dereference on the strength of it. The text forms
 * walk the same structure recursively.
 */
#include "web/engine/cef_values.h"

#include <cstdio>

// ---- CefValue ----

bool CefValue::GetBool() const noexcept
{
    const bool *b = std::get_if<VTYPE_BOOL>(&m_v);
    return b && *b;
}

int CefValue::GetInt() const noexcept
{
    const int32_t *i = std::get_if<VTYPE_INT>(&m_v);
    return i ? *i : 0;
}

// An integer is not widened: after SetInt(3) this returns 0.0, so callers that accept both number
// types must check GetType first.
double CefValue::GetDouble() const noexcept
{
    const double *d = std::get_if<VTYPE_DOUBLE>(&m_v);
    return d ? *d : 0.0;
}

CefString CefValue::GetString() const
{
    const CefString *s = std::get_if<VTYPE_STRING>(&m_v);
    return s ? *s : CefString();
}

// Returns a copy of the bytes, unlike GetDictionary and GetList, which return the stored object
// itself.
CefBinary CefValue::GetBinary() const
{
    const CefBinary *b = std::get_if<VTYPE_BINARY>(&m_v);
    return b ? *b : CefBinary();
}

// The result is shared with this value: entries changed through it are seen by every other holder.
CefRefPtr<CefDictionaryValue> CefValue::GetDictionary() const
{
    const auto *d = std::get_if<VTYPE_DICTIONARY>(&m_v);
    return d ? *d : nullptr;
}

CefRefPtr<CefListValue> CefValue::GetList() const
{
    const auto *l = std::get_if<VTYPE_LIST>(&m_v);
    return l ? *l : nullptr;
}

// Null is refused and the previous content stays. That keeps a value of dictionary type from ever
// holding a null pointer; SetList does the same for lists.
bool CefValue::SetDictionary(CefRefPtr<CefDictionaryValue> d)
{
    if (!d)
        return false;
    m_v.emplace<VTYPE_DICTIONARY>(std::move(d));
    return true;
}

bool CefValue::SetList(CefRefPtr<CefListValue> l)
{
    if (!l)
        return false;
    m_v.emplace<VTYPE_LIST>(std::move(l));
    return true;
}

// ---- CefListValue ----

bool CefListValue::SetSize(size_t size)
{
    const size_t old = m_items.size();
    m_items.resize(size);
    // Resizing adds null pointers, which the getters would dereference, so each new place gets a
    // value object at once. Growing from 2 to 5 fills places 2, 3 and 4; shrinking skips the loop.
    for (size_t i = old; i < size; ++i) {
        m_items[i] = CefValue::Create();
        // A created value is invalid, so it must be set to null explicitly.
        m_items[i]->SetNull();
    }
    return true;
}

// Gives the typed setters an empty value to fill at the index. On an empty list, index 3 first
// makes four null elements and then replaces the last one.
CefValue &CefListValue::slot(size_t index)
{
    if (index >= m_items.size())
        SetSize(index + 1);
    // Every slot holds its own value: a value handed out by GetValue is a
    // snapshot, replaced rather than changed when the slot is set again.
    m_items[index] = CefValue::Create();
    return *m_items[index];
}

// An invalid result can mean an index past the end or an element that is itself invalid; GetSize
// tells them apart.
cef_value_type_t CefListValue::GetType(size_t index) const noexcept
{
    return index < m_items.size() ? m_items[index]->GetType() : VTYPE_INVALID;
}

// Hands out the stored object, not a copy. Changing it through its own setters therefore changes
// the list's element.
CefRefPtr<CefValue> CefListValue::GetValue(size_t index) const
{
    return index < m_items.size() ? m_items[index] : nullptr;
}

// These readers return false, 0 or an empty result both past the end and for an element of another
// type, so such a result does not prove that the element holds it.
bool CefListValue::GetBool(size_t index) const noexcept { return index < m_items.size() && m_items[index]->GetBool(); }
int CefListValue::GetInt(size_t index) const noexcept { return index < m_items.size() ? m_items[index]->GetInt() : 0; }
double CefListValue::GetDouble(size_t index) const noexcept { return index < m_items.size() ? m_items[index]->GetDouble() : 0.0; }
CefString CefListValue::GetString(size_t index) const { return index < m_items.size() ? m_items[index]->GetString() : CefString(); }
CefRefPtr<CefDictionaryValue> CefListValue::GetDictionary(size_t index) const { return index < m_items.size() ? m_items[index]->GetDictionary() : nullptr; }
CefRefPtr<CefListValue> CefListValue::GetList(size_t index) const { return index < m_items.size() ? m_items[index]->GetList() : nullptr; }

// Keeps the given object itself, so a caller that changes it later also changes the element. Null
// is refused before the list can grow.
bool CefListValue::SetValue(size_t index, CefRefPtr<CefValue> value)
{
    if (!value)
        return false;
    if (index >= m_items.size())
        SetSize(index + 1);
    m_items[index] = std::move(value);
    return true;
}

bool CefListValue::SetNull(size_t index) { return slot(index).SetNull(); }
bool CefListValue::SetBool(size_t index, bool b) { return slot(index).SetBool(b); }
bool CefListValue::SetInt(size_t index, int i) { return slot(index).SetInt(i); }
bool CefListValue::SetDouble(size_t index, double d) { return slot(index).SetDouble(d); }
bool CefListValue::SetString(size_t index, const CefString &s) { return slot(index).SetString(s); }
// The pointer is tested before slot runs, because slot would already have grown the list or
// discarded the old element. A null argument thus changes nothing; SetList relies on the same
// order.
bool CefListValue::SetDictionary(size_t index, CefRefPtr<CefDictionaryValue> d) { return d && slot(index).SetDictionary(std::move(d)); }
bool CefListValue::SetList(size_t index, CefRefPtr<CefListValue> l) { return l && slot(index).SetList(std::move(l)); }

// ---- CefDictionaryValue ----

bool CefDictionaryValue::GetKeys(KeyList &keys) const
{
    keys.clear();
    keys.reserve(m_entries.size());
    for (const auto &entry : m_entries)
        keys.push_back(entry.first);
    return true;
}

CefValue &CefDictionaryValue::slot(const CefString &key)
{
    // Indexing the map adds a missing key with a null pointer; the next line fills it at once, as
    // the readers expect. For an existing key the old object is replaced, so holders of it keep
    // their old content.
    CefRefPtr<CefValue> &v = m_entries[key];
    v = CefValue::Create();
    return *v;
}

cef_value_type_t CefDictionaryValue::GetType(const CefString &key) const
{
    // Looks up with find because indexing would add the key during a read.
    auto it = m_entries.find(key);
    return it == m_entries.end() ? VTYPE_INVALID : it->second->GetType();
}

// Null means the key is absent, since stored pointers are never null. A key set to null gives an
// object of null type instead.
CefRefPtr<CefValue> CefDictionaryValue::GetValue(const CefString &key) const
{
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : it->second;
}

// A missing key and an entry of another type read alike, for example as 0 from GetInt; HasKey or
// GetType distinguishes them.
bool CefDictionaryValue::GetBool(const CefString &key) const { auto v = GetValue(key); return v && v->GetBool(); }
int CefDictionaryValue::GetInt(const CefString &key) const { auto v = GetValue(key); return v ? v->GetInt() : 0; }
double CefDictionaryValue::GetDouble(const CefString &key) const { auto v = GetValue(key); return v ? v->GetDouble() : 0.0; }
CefString CefDictionaryValue::GetString(const CefString &key) const { auto v = GetValue(key); return v ? v->GetString() : CefString(); }
CefRefPtr<CefDictionaryValue> CefDictionaryValue::GetDictionary(const CefString &key) const { auto v = GetValue(key); return v ? v->GetDictionary() : nullptr; }
CefRefPtr<CefListValue> CefDictionaryValue::GetList(const CefString &key) const { auto v = GetValue(key); return v ? v->GetList() : nullptr; }

bool CefDictionaryValue::SetValue(const CefString &key, CefRefPtr<CefValue> value)
{
    // Must come before the map is indexed, which would otherwise leave a null entry under the key.
    if (!value)
        return false;
    m_entries[key] = std::move(value);
    return true;
}

bool CefDictionaryValue::SetNull(const CefString &key) { return slot(key).SetNull(); }
bool CefDictionaryValue::SetBool(const CefString &key, bool b) { return slot(key).SetBool(b); }
bool CefDictionaryValue::SetInt(const CefString &key, int i) { return slot(key).SetInt(i); }
bool CefDictionaryValue::SetDouble(const CefString &key, double d) { return slot(key).SetDouble(d); }
bool CefDictionaryValue::SetString(const CefString &key, const CefString &s) { return slot(key).SetString(s); }
// As in the list, testing the pointer first keeps a null argument from adding the key or wiping
// its entry.
bool CefDictionaryValue::SetDictionary(const CefString &key, CefRefPtr<CefDictionaryValue> d) { return d && slot(key).SetDictionary(std::move(d)); }
bool CefDictionaryValue::SetList(const CefString &key, CefRefPtr<CefListValue> l) { return l && slot(key).SetList(std::move(l)); }

// ---- Text forms ----

std::string CefValueToString(const CefRefPtr<CefValue> &value)
{
    if (!value)
        return "(invalid)";
    switch (value->GetType()) {
    case VTYPE_INVALID:
        return "(invalid)";
    case VTYPE_NULL:
        return "null";
    case VTYPE_BOOL:
        return value->GetBool() ? "true" : "false";
    case VTYPE_INT:
        return std::to_string(value->GetInt());
    case VTYPE_DOUBLE: {
        // "%f" of a large double is long: ask for the length first.
        const double d = value->GetDouble();
        // The length excludes the terminator: 1.5 prints as "1.500000", so n is 8. The second call
        // is given 9, and its terminator lands on the one the string already keeps after its
        // characters.
        const int n = std::snprintf(nullptr, 0, "%f", d);
        std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
        std::snprintf(text.data(), text.size() + 1, "%f", d);
        return text;
    }
    case VTYPE_STRING:
        return "\"" + value->GetString() + "\"";
    case VTYPE_BINARY:
        return "(binary)";
    case VTYPE_DICTIONARY:
        return CefDictionaryValueToString(value->GetDictionary());
    case VTYPE_LIST:
        return CefListValueToString(value->GetList());
    }
    // Each listed type returns above, so only a type outside the enumeration gets here.
    return "(unknown type)";
}

// A null pointer prints as "{}", like an empty dictionary. Two entries print as {"a" : 1, "b" :
// null}, in key order.
std::string CefDictionaryValueToString(const CefRefPtr<CefDictionaryValue> &dict)
{
    std::string text = "{";
    if (dict) {
        CefDictionaryValue::KeyList keys;
        dict->GetKeys(keys);
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i)
                text += ", ";
            text += "\"" + keys[i] + "\" : " + CefValueToString(dict->GetValue(keys[i]));
        }
    }
    return text + "}";
}

std::string CefListValueToString(const CefRefPtr<CefListValue> &list)
{
    std::string text = "[";
    if (list) {
        for (size_t i = 0; i < list->GetSize(); ++i) {
            // The separator goes before every element but the first, so none trails: three
            // integers print as [1, 2, 3].
            if (i)
                text += ", ";
            text += CefValueToString(list->GetValue(i));
        }
    }
    return text + "]";
}
