// Creation arguments: declared members handed the leading atoms of a box's
// text in declaration order; the reference page lists them.
#pragma once

#include "min/object_base.h"

#include <functional>

namespace orv::min {

// Puts its own address in the owner's argument list while being constructed, so the list follows
// member declaration order without a separate registration step. Calling an entry hands one atom
// to its handler.
class argument_base {
public:
    using handler = std::function<void(const atom &)>;
    argument_base(object_base *owner, const std::string &name, const description &d, bool required,
                  handler h)
        : m_owner(owner), m_name(gensym(name.c_str())), m_description(d), m_required(required),
          m_handler(std::move(h))
    {
        // The derived part does not exist yet at this point, so the pure virtual type() may be
        // asked for only after construction has finished.
        owner->arguments().push_back(this);
    }
    // The owner's list refers to this exact address; a copy would be a second argument the list
    // knows nothing about.
    argument_base(const argument_base &) = delete;
    argument_base &operator=(const argument_base &) = delete;
    virtual std::string type() const = 0;

    t_symbol *name() const noexcept { return m_name; }
    const std::string &description_string() const noexcept { return m_description.text; }
    bool required() const noexcept { return m_required; }
    void operator()(const atom &a) const
    {
        // Calling an empty std::function throws std::bad_function_call, so an argument declared
        // without a handler ignores its atom.
        if (m_handler)
            m_handler(a);
    }

protected:
    ~argument_base() = default;

private:
    object_base *m_owner;
    t_symbol *m_name;
    description m_description;
    bool m_required;
    handler m_handler;
};

template <typename T> class argument : public argument_base {
    static_assert(std::is_same_v<T, double>, "creation arguments are numbers");

public:
    using argument_base::argument_base;
    std::string type() const override { return "number"; }
};

} // namespace orv::min
