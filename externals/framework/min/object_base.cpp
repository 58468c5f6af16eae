#include "min/object_base.h"

#include "min/symbols.h"

#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/post.h"

#include <iostream>
#include <stdexcept>

namespace orv::min {

t_class *this_class = nullptr;
bool this_class_dummy_constructed = false;

namespace {

// The record of the instance being built on this thread; null builds a
// dummy. Taken by object_base's constructor, before T's members exist.
thread_local t_object *t_constructing = nullptr;

// A box restored from a file finds its saved dictionary bound to "#D":
// borrowed; otherwise the instance owns a new one.
dict state_dictionary()
{
    ensure_symbols();
    auto *bound = static_cast<t_object *>(k_sym_pound_d->s_thing);
    if (bound && object_classname_compare(bound, gensym("dictionary")))
        return dict(reinterpret_cast<struct dictionary *>(bound), false);
    return dict(dictionary_new(), true);
}

} // namespace

void error(const std::string &text)
{
    if (!this_class_dummy_constructed) {
        std::cerr << text << std::endl;
        return;
    }
    throw std::runtime_error(text);
}

dict::~dict()
{
    if (m_owned && m_dict)
        object_free(m_dict);
}

object_base::object_base()
    : m_engine_object(t_constructing), m_magic(t_constructing ? k_magic : 0),
      m_state(state_dictionary()), m_creation_name(k_sym_empty)
{
    t_constructing = nullptr;
}

object_base::~object_base() = default;

void object_base::set_constructing(t_object *record) noexcept
{
    t_constructing = record;
}

logger &logger::operator<<(logger_line_ending)
{
    const std::string text = m_stream.str();
    if (m_kind == post)
        std::cout << text << std::endl;
    else
        std::cerr << text << std::endl;
    if ((m_owner && m_owner->initialized()) || k_sym_zov->s_thing) {
        t_object *sender = m_owner ? m_owner->engine_object() : nullptr;
        switch (m_kind) {
        case error: object_error(sender, "%s", text.c_str()); break;
        case warning: object_warn(sender, "%s", text.c_str()); break;
        default: object_post(sender, "%s", text.c_str()); break;
        }
    }
    m_stream.str({});
    m_stream.clear();
    return *this;
}

std::string trim(const std::string &text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace orv::min
