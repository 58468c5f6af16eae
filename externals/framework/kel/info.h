// The description of one device parameter: its attribute's name, label,
// reference-page text and category.
#pragma once

#include "zov/symbol.h"

#include <string>

namespace orv::kel {

struct info {
    std::string name;
    // The attribute's label; also the description of a parameter's inlet
    // and creation argument.
    std::string title;
    std::string description;
    t_symbol *category;

    info(std::string n, std::string t, std::string d, const char *category_text)
        : name(std::move(n)), title(std::move(t)), description(std::move(d)), category(gensym(category_text))
    {
    }
    info(std::string n, std::string t, std::string d)
        : name(std::move(n)), title(std::move(t)), description(std::move(d)), category(gensym(""))
    {
    }
};

} // namespace orv::kel
