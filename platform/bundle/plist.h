// Property lists in their XML form: the information dictionary of a bundle
// ("Contents/Info.plist"). Only the parts a bundle's dictionary uses are
// read: dictionaries, arrays, strings, numbers, booleans, dates and data.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct plist_value {
    enum kind_t { none, string, integer, real, boolean, date, data, array, dict };

    kind_t kind = none;
    std::string text; // string, date and data (base 64 as written), numbers as written
    bool flag = false; // boolean
    std::vector<plist_value> items; // array
    std::vector<std::pair<std::string, plist_value>> entries; // dict, in file order

    // The value of a dictionary entry, or null (also for a non-dictionary).
    // A key written twice answers its last value.
    const plist_value *find(std::string_view key) const;
    // The text of a string entry, or null.
    const std::string *find_string(std::string_view key) const;
};

// Parses the text of a property list into *out. False for malformed text,
// with what went wrong in *error when it is given.
bool plist_parse_xml(std::string_view text, plist_value *out, std::string *error);
