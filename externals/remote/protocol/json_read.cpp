/*
 * Wraps nlohmann::json so that absent keys read as null and chained lookups need no checks, while
 * wrong types throw exceptions for the caller to catch.
 */
#include "json_read.h"

#include <stdexcept>

namespace protocol {

namespace {
// json_at returns references, so an absent key needs a null object that outlives the call.
const json null_value;
}

json json_parse(const std::string &text)
{
    // The final `false` turns parse exceptions off.
    return json::parse(text, nullptr, false);
}

const json &json_at(const json &j, const char *key)
{
    if (j.is_null())
        return null_value;
    if (!j.is_object())
        throw std::runtime_error(std::string("cannot read key '") + key + "' of a " + j.type_name());
    auto it = j.find(key);
    return it == j.end() ? null_value : *it;
}

const std::string &json_string(const json &j)
{
    // get_ref throws json::type_error for anything but a string.
    return j.get_ref<const std::string &>();
}

double json_number(const json &j)
{
    if (!j.is_number())
        throw std::runtime_error(std::string("type must be number, but is ") + j.type_name());
    return j.get<double>();
}

bool json_has(const json &j, const char *key)
{
    return j.is_object() && j.contains(key);
}

} // namespace protocol
