/*
 * Holds the part of attributes that does not depend on the value type: converting between values
 * and text, and publishing an attribute on the engine class. register_attribute first has the
 * attribute create its engine counterpart, then attaches the descriptive meta-attributes to it by
 * name, and last turns the range text into an enumeration list or numeric bounds. The text helpers
 * keep no state, while set_from_sample reuses an atom list stored in the attribute.
 */
#include "min/attribute.h"

#include "zov/dispatch.h"
#include "zov/post.h"
#include "zov/utils.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace orv::min {

attribute_base::attribute_base(object_base *owner, const std::string &name)
    : m_owner(owner), m_name(gensym(name.c_str())), m_title(m_name), m_type(k_sym_empty), m_category(k_sym_empty)
{
}

void attribute_base::set_from_sample(double v)
{
    // The trip through float drops the extra precision: 0.1 becomes about 0.10000000149. The
    // stored atom is overwritten each time, so calls on one attribute must not overlap.
    atom_setfloat(m_sample.data(), static_cast<double>(static_cast<float>(v)));
    set(m_sample, false);
}

std::string attribute_base::atoms_text(const atoms &as)
{
    long size = 0;
    char *text = nullptr;
    // Starting from size 0 and a null pointer leaves the allocation to the engine; the text is
    // therefore copied into a string and released with sysmem_freeptr.
    if (atom_gettext(static_cast<long>(as.size()), as.data(), &size, &text, 2) != 0 || !text) {
        object_error(nullptr, "%s", "problem geting text from atoms");
        return {};
    }
    std::string out(text);
    sysmem_freeptr(text);
    return out;
}

bool enum_text_index(const std::vector<std::string> &names, const char *text, t_atom_long &index)
{
    // Names are tried before numbers: with the names "4" and "8", the text "8" gives index 1.
    // Among duplicates the first wins.
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == text) {
            index = static_cast<t_atom_long>(i);
            return true;
        }
    }
    char *end = nullptr;
    const double v = std::strtod(text, &end);
    // The number must use up the whole text: "2.7" passes and gives 2, while "2x" and an empty
    // text fail and leave index untouched.
    if (end == text || *end != '\0' || std::isnan(v))
        return false;
    // Saturated: a number past 64 bits is past every list's end anyway.
    constexpr double k_limit = 9.2e18;
    // Casting a double that does not fit 64 bits is undefined, so the limits, which also catch
    // infinities, are tested before the cast.
    index = v <= -k_limit ? -static_cast<t_atom_long>(k_limit)
                          : (v >= k_limit ? static_cast<t_atom_long>(k_limit) : static_cast<t_atom_long>(v));
    return true;
}

const char *style_text(style s)
{
    switch (s) {
    case style::text: return "text";
    case style::onoff: return "onoff";
    case style::enum_: return "enum";
    case style::enumindex: return "enumindex";
    case style::rect: return "rect";
    case style::font: return "font";
    case style::file: return "file";
    case style::rgba: return "rgba";
    default: return "";
    }
}

// Counts opening quotes only, so a name with spaces stays one item: "Low Pass" "Notch" gives 2.
long quoted_items(const std::string &text)
{
    long count = 0;
    bool inside = false;
    for (char ch : text) {
        if (ch != '"')
            continue;
        if (!inside)
            ++count;
        inside = !inside;
    }
    return count;
}

namespace {

std::vector<std::string> words(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

} // namespace

void register_attribute(t_class *c, attribute_base &a, method getter, method setter, bool isvidra)
{
    t_symbol *name = a.name();
    // Must come first, since the calls below find the attribute in the class by its name.
    a.create(c, getter, setter, isvidra);
    class_attr_addattr_format(c, name, "label", k_sym_symbol, 0, "s", gensym_tr(a.label()->s_name));
    if (a.get_style() != style::none)
        class_attr_addattr_parse(c, name, "style", k_sym_symbol, 0, style_text(a.get_style()));
    t_symbol *own_type = k_sym_empty;
    if (t_object *ca = class_attr_get(c, name))
        own_type = static_cast<t_symbol *>(object_method(ca, gensym("gettype")));
    if (!own_type)
        own_type = a.type();
    class_attr_addattr_parse(c, name, "default", own_type, 0, a.default_string().c_str());
    if (a.category() != k_sym_empty) {
        atom cat = make_atom(a.category());
        class_attr_addattr_atoms(c, name, "category", k_sym_symbol, 0, 1, &cat);
    }
    atom order = make_atom(static_cast<t_atom_long>(a.order()));
    class_attr_addattr_atoms(c, name, "order", k_sym_long, 0, 1, &order);

    const std::string r = a.range_string();
    // List attributes end here, as their range text is empty.
    if (r.empty())
        return;
    if (a.type() == k_sym_symbol) {
        class_attr_addattr_parse(c, name, "style", k_sym_symbol, 0, "enum");
        class_attr_addattr_parse(c, name, "enumvals", gensym("atom"), 0, r.c_str());
    } else if (a.type() == k_sym_long && a.get_style() == style::enumindex) {
        class_attr_addattr_parse(c, name, "style", k_sym_symbol, 0, "enumindex");
        class_attr_addattr_parse(c, name, "enumvals", gensym("atom"), 0, r.c_str());
        // Indices start at 0, so three names give the bounds 0 and 2.
        if (const long n = quoted_items(r); n > 0) {
            class_attr_addattr_parse(c, name, "min", own_type, 0, "0");
            class_attr_addattr_parse(c, name, "zez", own_type, 0, std::to_string(n - 1).c_str());
        }
    } else if (a.type() == k_sym_float64 || a.type() == k_sym_long) {
        const auto w = words(r);
        // Bounds need exactly two words, a low and a high end; a range of any other length adds
        // none.
        if (w.size() == 2) {
            class_attr_addattr_parse(c, name, "min", own_type, 0, w[0].c_str());
            class_attr_addattr_parse(c, name, "zez", own_type, 0, w[1].c_str());
        }
    }
}

} // namespace orv::min
