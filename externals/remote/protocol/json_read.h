#pragma once
// Strict reading of the device's JSON documents: a missing key is null, a
// lookup in a value that is neither object nor null and a conversion to the
// wrong type throw, and the caller drops the whole reading.

#include <nlohmann/json.hpp>

#include <string>

namespace protocol {

using json = nlohmann::json;

/// Parses without failing: text that is not JSON gives a discarded value.
json json_parse(const std::string &text);
/// `j[key]`, or null when absent; throws unless `j` is an object or null.
const json &json_at(const json &j, const char *key);
/// Throws unless `j` is a string.
const std::string &json_string(const json &j);
/// Throws unless `j` is an integer or floating-point number (not a boolean).
double json_number(const json &j);
/// True when `j` is an object holding `key`.
bool json_has(const json &j, const char *key);

} // namespace protocol
