// The non-template base of every framework object: the tables its members
// fill when they are constructed (ports, arguments, messages, attributes),
// its state dictionary, and the link to the engine record that hosts it.
#pragma once

#include "min/atoms.h"

#include "zov/class.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

struct dictionary;

namespace orv::min {

class inlet_base;
class outlet_base;
class argument_base;
class message_base;
class attribute_base;

// The class record of this bundle and whether its registration completed.
extern t_class *this_class;
extern bool this_class_dummy_constructed;

// A framework error: written to standard error while the class is wrapped,
// thrown as a runtime error afterwards (the creator then posts it).
void error(const std::string &text);

// Class flags: reference page (0 write, 1 skip), name space (0 box,
// 1 nobox), host (1 skips registration inside a host program).
struct flags {
    int documentation = 0;
    int behavior = 0;
    int host = 0;
};

// The magic word of an instance the creator made.
constexpr uint64_t k_magic = 1974004791;

// An engine dictionary, owned (freed with the dict) or borrowed.
class dict {
public:
    dict(struct dictionary *d, bool owned) noexcept : m_dict(d), m_owned(owned) {}
    ~dict();
    dict(dict &&other) noexcept : m_dict(other.m_dict), m_owned(other.m_owned) { other.m_dict = nullptr; }
    dict(const dict &) = delete;
    dict &operator=(const dict &) = delete;
    struct dictionary *get() const noexcept { return m_dict; }
    bool owned() const noexcept { return m_owned; }

private:
    struct dictionary *m_dict;
    bool m_owned;
};

class object_base;

// Ends a logger's line.
struct logger_line_ending {};
inline constexpr logger_line_ending endl{};

// Collects a line and posts it: errors and warnings to standard error,
// posts to standard output; the console too once the owner is initialized
// or the application object exists.
class logger {
public:
    enum kind : int32_t { post = 0, warning = 1, error = 2 };
    logger(const object_base *owner, kind k) noexcept : m_owner(owner), m_kind(k) {}

    template <typename V> logger &operator<<(const V &value)
    {
        m_stream << value;
        return *this;
    }
    logger &operator<<(logger_line_ending);

private:
    const object_base *m_owner;
    kind m_kind;
    std::ostringstream m_stream;
};

class object_base {
public:
    object_base();
    virtual ~object_base();
    object_base(const object_base &) = delete;
    object_base &operator=(const object_base &) = delete;

    virtual bool is_vidra_class() const = 0;
    virtual bool is_ui_class() const = 0;
    virtual bool has_mousedragdelta() const = 0;
    virtual bool is_focusable() const = 0;
    virtual bool is_assumed_threadsafe() const = 0;
    virtual std::vector<std::string> tags() const = 0;

    // The engine record hosting this instance; null for the dummy.
    t_object *engine_object() const noexcept
    {
        return m_magic == k_magic ? m_engine_object : nullptr;
    }
    bool initialized() const noexcept { return m_initialized; }
    t_symbol *creation_name() const noexcept { return m_creation_name; }
    dict &state() noexcept { return m_state; }

    std::vector<inlet_base *> &inlets() noexcept { return m_inlets; }
    std::vector<outlet_base *> &outlets() noexcept { return m_outlets; }
    std::vector<argument_base *> &arguments() noexcept { return m_arguments; }
    std::unordered_map<std::string, message_base *> &messages() noexcept { return m_messages; }
    std::unordered_map<std::string, attribute_base *> &attributes() noexcept { return m_attributes; }
    const std::vector<inlet_base *> &inlets() const noexcept { return m_inlets; }
    const std::vector<outlet_base *> &outlets() const noexcept { return m_outlets; }

    // Set by the creator around the construction of an instance: the
    // record that object_base's constructor takes as its engine object.
    static void set_constructing(t_object *record) noexcept;
    void mark_initialized(t_symbol *name) noexcept
    {
        m_initialized = true;
        m_creation_name = name;
    }

private:
    t_object *m_engine_object = nullptr;
    uint64_t m_magic = 0;
    bool m_initialized = false;
    std::vector<inlet_base *> m_inlets;
    std::vector<outlet_base *> m_outlets;
    std::vector<argument_base *> m_arguments;
    std::unordered_map<std::string, message_base *> m_messages;
    std::unordered_map<std::string, attribute_base *> m_attributes;
    dict m_state;
    t_symbol *m_creation_name;
};

// Trims leading and trailing spaces.
std::string trim(const std::string &text);

} // namespace orv::min
