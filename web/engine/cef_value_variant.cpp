/*
 * Turns values and messages into GVariants and back. Encoding and decoding each recurse through a
 * pair of functions: cef_value_to_variant tags what payload builds, and payload calls it again for
 * nested elements, while value_from hands lists to list_from, which calls back for each element.
 * The type code written beside a payload decides on the way back which payload type is accepted.
 * One refused element makes the whole enclosing value or message null, so callers get a complete
 * tree or nothing.
 */
#include "web/engine/cef_value_variant.h"

namespace {

// The outermost value has depth 0 and depth 64 still passes, so 65 nested values decode and a 66th
// makes the whole decode fail.
constexpr int kMaxDepth = 64; // a hostile message must not exhaust the stack

// Builds the untagged payload as a floating variant, which the caller's g_variant_new takes over.
// The value must not be null. Its form for each type has to match payload_type, or decoding
// refuses what was encoded here.
GVariant *payload(const CefRefPtr<CefValue> &value)
{
    switch (value->GetType()) {
    case VTYPE_BOOL:
        return g_variant_new_boolean(value->GetBool());
    case VTYPE_INT:
        return g_variant_new_int32(value->GetInt());
    case VTYPE_DOUBLE:
        return g_variant_new_double(value->GetDouble());
    case VTYPE_STRING:
        return g_variant_new_string(value->GetString().c_str());
    case VTYPE_BINARY: {
        const CefBinary bytes = value->GetBinary();
        return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1);
    }
    case VTYPE_DICTIONARY: {
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
        // No null check is needed: CefValue refuses to store a null dictionary or list, so a value
        // of either type has one.
        CefRefPtr<CefDictionaryValue> dict = value->GetDictionary();
        CefDictionaryValue::KeyList keys;
        dict->GetKeys(keys);
        for (const CefString &key : keys)
            g_variant_builder_add(&b, "{sv}", key.c_str(), cef_value_to_variant(dict->GetValue(key)));
        return g_variant_builder_end(&b);
    }
    case VTYPE_LIST: {
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("av"));
        CefRefPtr<CefListValue> list = value->GetList();
        for (size_t i = 0; i < list->GetSize(); ++i)
            g_variant_builder_add(&b, "v", cef_value_to_variant(list->GetValue(i)));
        return g_variant_builder_end(&b);
    }
    case VTYPE_INVALID:
    case VTYPE_NULL:
        break;
    }
    // Invalid and null both carry the empty tuple; only the type code beside it tells them apart.
    return g_variant_new_tuple(nullptr, 0);
}

// The payload's type for each code.
const GVariantType *payload_type(guchar code)
{
    switch (code) {
    case VTYPE_INVALID:
    case VTYPE_NULL:
        return G_VARIANT_TYPE_UNIT;
    case VTYPE_BOOL:
        return G_VARIANT_TYPE_BOOLEAN;
    case VTYPE_INT:
        return G_VARIANT_TYPE_INT32;
    case VTYPE_DOUBLE:
        return G_VARIANT_TYPE_DOUBLE;
    case VTYPE_STRING:
        return G_VARIANT_TYPE_STRING;
    case VTYPE_BINARY:
        return G_VARIANT_TYPE_BYTESTRING;
    case VTYPE_DICTIONARY:
        return G_VARIANT_TYPE("a{sv}");
    case VTYPE_LIST:
        return G_VARIANT_TYPE("av");
    default:
        return nullptr;
    }
}

// Declared ahead because value_from and list_from call each other.
CefRefPtr<CefListValue> list_from(GVariant *items, int depth);

// Returns a new value, or null when the shape, the code or anything nested is wrong. The variant
// stays the caller's: only references obtained in here are released.
CefRefPtr<CefValue> value_from(GVariant *variant, int depth)
{
    if (!variant || depth > kMaxDepth || !g_variant_is_of_type(variant, G_VARIANT_TYPE("(yv)")))
        return nullptr;
    guchar code = 0;
    GVariant *inner = nullptr;
    g_variant_get(variant, "(yv)", &code, &inner);
    CefRefPtr<CefValue> value;
    const GVariantType *expected = payload_type(code);
    // The code alone proves nothing about the payload, so both must agree before a getter runs.
    // Code 3 with an int32 of 5 gives the integer 5; code 3 with a string gives null, as does code
    // 9 with any payload.
    if (expected && g_variant_is_of_type(inner, expected)) {
        value = CefValue::Create();
        switch (code) {
        case VTYPE_NULL:
            value->SetNull();
            break;
        case VTYPE_BOOL:
            value->SetBool(g_variant_get_boolean(inner));
            break;
        case VTYPE_INT:
            value->SetInt(g_variant_get_int32(inner));
            break;
        case VTYPE_DOUBLE:
            value->SetDouble(g_variant_get_double(inner));
            break;
        case VTYPE_STRING:
            value->SetString(g_variant_get_string(inner, nullptr));
            break;
        case VTYPE_BINARY: {
            gsize n = 0;
            const auto *bytes = static_cast<const uint8_t *>(g_variant_get_fixed_array(inner, &n, 1));
            value->SetBinary(CefBinary(bytes, bytes + n));
            break;
        }
        case VTYPE_DICTIONARY: {
            CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
            GVariantIter it;
            g_variant_iter_init(&it, inner);
            const gchar *key = nullptr;
            GVariant *entry = nullptr;
            // The key is borrowed from the variant, while each entry is a new reference that must
            // be released in every turn. Testing value first ends the loop after a refusal before
            // another entry is fetched. If a key comes twice, the later entry wins.
            while (value && g_variant_iter_next(&it, "{&sv}", &key, &entry)) {
                CefRefPtr<CefValue> v = value_from(entry, depth + 1);
                g_variant_unref(entry);
                if (!v)
                    value = nullptr;
                else
                    dict->SetValue(key, v);
            }
            if (value)
                value->SetDictionary(dict);
            break;
        }
        case VTYPE_LIST: {
            CefRefPtr<CefListValue> list = list_from(inner, depth + 1);
            if (list)
                value->SetList(list);
            else
                value = nullptr;
            break;
        }
        // Only the invalid code gets here; the fresh value already has that type, so an invalid
        // value decodes to an object and not to null.
        default:
            break;
        }
    }
    g_variant_unref(inner);
    return value;
}

// An empty array gives an empty list; null means that an element was refused. The depth passed in
// is that of the elements, not of the list.
CefRefPtr<CefListValue> list_from(GVariant *items, int depth)
{
    CefRefPtr<CefListValue> list = CefListValue::Create();
    const gsize n = g_variant_n_children(items);
    list->SetSize(n);
    for (gsize i = 0; i < n; ++i) {
        GVariant *boxed = g_variant_get_child_value(items, i);
        // Elements of an "av" are boxed, so the box is opened to reach the "(yv)" inside. The
        // element holds its own reference, which lets the box go first.
        GVariant *element = g_variant_get_variant(boxed);
        g_variant_unref(boxed);
        CefRefPtr<CefValue> v = value_from(element, depth);
        g_variant_unref(element);
        if (!v)
            return nullptr;
        list->SetValue(i, v);
    }
    return list;
}

}

GVariant *cef_value_to_variant(const CefRefPtr<CefValue> &value)
{
    // A null pointer is sent as an invalid value, so it comes back as an object of invalid type.
    // An integer 5 becomes code 3 with an int32 of 5.
    const guchar code = static_cast<guchar>(value ? value->GetType() : VTYPE_INVALID);
    GVariant *inner = value ? payload(value) : g_variant_new_tuple(nullptr, 0);
    return g_variant_new("(yv)", code, inner);
}

CefRefPtr<CefValue> cef_value_from_variant(GVariant *variant)
{
    return value_from(variant, 0);
}

GVariant *cef_message_to_variant(const CefString &name, const CefRefPtr<CefListValue> &args)
{
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("av"));
    // Null args give an empty array, the same as an empty list.
    for (size_t i = 0; args && i < args->GetSize(); ++i)
        g_variant_builder_add(&b, "v", cef_value_to_variant(args->GetValue(i)));
    // The "@" inserts the finished array as it is, and the new tuple takes over its floating
    // reference.
    return g_variant_new("(s@av)", name.c_str(), g_variant_builder_end(&b));
}

bool cef_message_from_variant(GVariant *variant, CefString &name, CefRefPtr<CefListValue> &args)
{
    if (!variant || !g_variant_is_of_type(variant, G_VARIANT_TYPE("(sav)")))
        return false;
    GVariant *items = g_variant_get_child_value(variant, 1);
    // Arguments start at depth 1, as if their list sat inside a value. Name and args are written
    // only once the list has decoded, which keeps the caller's variables intact on failure.
    CefRefPtr<CefListValue> list = list_from(items, 1);
    g_variant_unref(items);
    if (!list)
        return false;
    GVariant *n = g_variant_get_child_value(variant, 0);
    name = g_variant_get_string(n, nullptr);
    g_variant_unref(n);
    args = list;
    return true;
}
