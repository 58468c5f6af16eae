// Attributes: typed values an object declares as members. Each registers
// itself in its owner's table; class wrapping turns the dummy's table into
// engine class attributes whose accessors land back in the member. Every
// change goes through set: clamp, the setter, then the value.
#pragma once

#include "min/message.h"
#include "min/symbols.h"

#include "zov/attr.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/sysmem.h"
#include "zov/timeobj.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace orv::min {

enum class limit { none, clamp };
enum class allow_repetitions : int { no = 1, yes = 2 };

// Inspector styles; time registers a time attribute and has no text.
enum class style : int32_t { none = 0, text, onoff, enum_, enumindex, rect, font, file, time, rgba };
const char *style_text(style s);

// Options of an attribute's construction, given in any order after the
// default; a bare symbol is the category.
struct setter {
    function fn;
    template <typename F> setter(F f) : fn(std::move(f)) {}
};
struct getter {
    std::function<atoms()> fn;
    template <typename F> getter(F f) : fn(std::move(f)) {}
};
struct range {
    atoms values;
    template <typename... V> range(V... v) : values{make_atom(v)...} {}
};
struct enum_names {
    std::vector<std::string> names;
    enum_names(std::initializer_list<const char *> n) : names(n.begin(), n.end()) {}
};
struct readonly {};

using list_of_doubles = std::vector<double>;

class attribute_base {
public:
    attribute_base(object_base *owner, const std::string &name);
    attribute_base(const attribute_base &) = delete;
    attribute_base &operator=(const attribute_base &) = delete;

    virtual attribute_base &operator=(const atoms &as) = 0;
    // The one way a value changes: through the engine when notify is set
    // and the class exists, else applied here (or deferred).
    virtual void set(const atoms &as, bool notify = true, bool force = false) = 0;
    virtual atoms get_atoms() const = 0;
    virtual std::string range_string() const = 0;
    virtual void create(t_class *c, method getter, method setter, bool isvidra) = 0;
    virtual std::string default_string() const = 0;
    // Sets the value from one signal sample, rounded to single precision,
    // without notification (clamp and setter as for any set).
    void set_from_sample(double v);

    operator atoms() const { return get_atoms(); }
    t_symbol *name() const noexcept { return m_name; }
    t_symbol *label() const noexcept { return m_title; }
    t_symbol *type() const noexcept { return m_type; }
    t_symbol *category() const noexcept { return m_category; }
    style get_style() const noexcept { return m_style; }
    bool readonly() const noexcept { return m_readonly; }
    int visibility() const noexcept { return m_visibility; }
    int order() const noexcept { return m_order; }
    const std::string &description_string() const noexcept { return m_description; }
    object_base *owner() const noexcept { return m_owner; }

protected:
    ~attribute_base() = default;
    // The engine flags: 0, or opaque to the user and to code when read-only.
    long engine_flags() const noexcept { return m_readonly ? 0x202 : 0; }
    // Formats atoms as the default text (symbols unquoted).
    static std::string atoms_text(const atoms &as);

    object_base *m_owner;
    t_symbol *m_name;
    t_symbol *m_title;
    t_symbol *m_type;
    function m_setter;
    std::function<atoms()> m_getter;
    bool m_readonly = false;
    int32_t m_visibility = 0;
    std::string m_description;
    style m_style = style::none;
    t_symbol *m_category;
    int32_t m_order = 0;
    // One atom kept for set_from_sample, so the sample loop builds no list.
    atoms m_sample{atom{}};
};

// Adds the engine attribute and its meta-attributes for one framework
// attribute of the dummy instance.
void register_attribute(t_class *c, attribute_base &a, method getter, method setter, bool isvidra);

// Counts the double-quoted items of a range text.
long quoted_items(const std::string &text);

// The index a text gives an enumeration: its place among names, else the
// number it spells out whole (truncated, as integers are read); false for
// any other text.
bool enum_text_index(const std::vector<std::string> &names, const char *text, t_atom_long &index);

template <typename T> constexpr bool is_list_v = std::is_same_v<T, list_of_doubles>;
template <typename T> constexpr bool is_enum_v = std::is_enum_v<T>;
template <typename T>
constexpr bool is_number_v = std::is_same_v<T, int> || std::is_same_v<T, double>;

template <typename T, threadsafe ts = threadsafe::undefined, limit L = limit::none,
          allow_repetitions R = allow_repetitions::yes>
class attribute : public attribute_base {
    static_assert(std::is_same_v<T, bool> || is_number_v<T> || is_enum_v<T> || is_list_v<T>,
                  "attribute values are bool, int, double, enumerations or lists of doubles");

public:
    template <typename... Options>
    attribute(object_base *owner, const std::string &name, const T &default_value, Options &&...options)
        : attribute_base(owner, name), m_value(default_value), m_default(default_value)
    {
        if constexpr (ts != threadsafe::yes)
            m_qelem = qelem_new(this, as_method(&attribute::qfn));
        owner->attributes()[name] = this;
        m_type = gensym(is_list_v<T> || std::is_same_v<T, double> ? "float64" : "long");
        if constexpr (std::is_same_v<T, bool>)
            m_style = style::onoff;
        else if constexpr (is_enum_v<T>)
            m_style = style::enumindex;
        else if (name == "fontname")
            m_style = style::font;
        (take(std::forward<Options>(options)), ...);
        copy_range();
        set(to_atoms(m_default), false, true);
    }
    ~attribute()
    {
        if (m_qelem)
            qelem_free(m_qelem);
        delete m_pending.exchange(nullptr);
    }

    attribute &operator=(const atoms &as) override
    {
        set(as, true, false);
        return *this;
    }
    attribute &operator=(const T &v)
    {
        set(to_atoms(v), true, false);
        return *this;
    }

    void set(const atoms &as, bool notify = true, bool force = false) override
    {
        if (m_readonly && !force)
            return;
        // A value name is turned into its index before anything reads it,
        // so setters and the engine only see numbers.
        if constexpr (is_enum_v<T>) {
            if (!as.empty() && as[0].a_type == ATOM_SYMBOL) {
                atoms indexed = as;
                if (index_of_text(indexed[0]))
                    set_number(indexed, notify);
                return;
            }
        }
        set_number(as, notify);
    }

    atoms get_atoms() const override { return m_getter ? m_getter() : to_atoms(m_value); }
    const T &get() const noexcept { return m_value; }
    operator const T &() const noexcept { return m_value; }
    const std::vector<std::string> &enum_map() const noexcept { return m_enum_names; }
    const atoms &range_args() const noexcept { return m_range_args; }

    std::string range_string() const override
    {
        if constexpr (is_list_v<T>) {
            if (m_range.size() < 2 || m_range[0].empty() || m_range[1].empty())
                return {};
            std::ostringstream s;
            s << m_range[0][0] << ' ' << m_range[1][0];
            return s.str();
        } else {
            std::string out;
            for (const T &item : m_range)
                out += "\"" + item_text(item) + "\" ";
            return out;
        }
    }

    std::string default_string() const override { return atoms_text(to_atoms(m_default)); }

    void create(t_class *c, method getter, method setter, bool) override
    {
        // Matrix-engine classes are not built here: every class takes the
        // offset-attribute form, both accessors given.
        if (m_style == style::time) {
            class_time_addattr(c, m_name->s_name, m_title->s_name, 0);
            return;
        }
        t_object *a = is_list_v<T>
                          ? attr_offset_array_new(m_name->s_name, m_type, 65535, engine_flags(), getter, setter, 0, 0)
                          : attr_offset_new(m_name->s_name, m_type, engine_flags(), getter, setter, 0);
        class_addattr(c, a);
    }

    static atoms to_atoms(const T &v)
    {
        if constexpr (is_list_v<T>) {
            atoms out;
            out.reserve(v.size());
            for (double d : v)
                out.push_back(make_atom(d));
            return out;
        } else if constexpr (std::is_same_v<T, double>) {
            return atoms{make_atom(v)};
        } else {
            return atoms{make_atom(static_cast<t_atom_long>(v))};
        }
    }

private:
    using range_type = std::conditional_t<is_list_v<T>, std::vector<list_of_doubles>, std::vector<T>>;

    // Refused with one error when the text names no value: nothing changes.
    bool index_of_text(atom &a) const
    {
        t_atom_long i = 0;
        const char *text = atom_getsym(&a)->s_name;
        if (!enum_text_index(m_enum_names, text, i)) {
            object_error(m_owner->engine_object(), "%s: no value named \"%s\"", m_name->s_name, text);
            return false;
        }
        atom_setlong(&a, i);
        return true;
    }

    void set_number(const atoms &as, bool notify)
    {
        if constexpr (R == allow_repetitions::no) {
            if (same(read(clamped(as)), m_value))
                return;
        }
        t_object *host = m_owner->engine_object();
        if (notify && this_class && host)
            object_attr_setvalueof(host, m_name, static_cast<long>(as.size()), const_cast<atom *>(as.data()));
        else if (applies_now())
            apply(as);
        else
            post_pending(as);
        if (m_name == k_sym_value && host)
            object_notify(host, k_sym_modified, nullptr);
    }

    void take(const title &t) { m_title = gensym(t.text.c_str()); }
    void take(const description &d) { m_description = d.text; }
    void take(t_symbol *category) { m_category = category; }
    void take(const range &r) { m_range_args = r.values; }
    void take(const enum_names &n) { m_enum_names = n.names; }
    void take(const setter &s) { m_setter = s.fn; }
    void take(const getter &g) { m_getter = g.fn; }
    void take(orv::min::readonly) { m_readonly = true; }

    void copy_range()
    {
        if constexpr (is_enum_v<T>) {
            for (size_t i = 0; i < m_enum_names.size(); ++i)
                m_range.push_back(static_cast<T>(i));
        } else if constexpr (is_list_v<T>) {
            // Filled only into elements that already exist: none here, so
            // list ranges stay empty.
            for (size_t i = 0; i < m_range.size() && i < m_range_args.size(); ++i)
                for (double &d : m_range[i])
                    d = atom_getfloat(&m_range_args[i]);
        } else {
            for (const atom &a : m_range_args)
                m_range.push_back(read_one(&a));
        }
    }

    static T read_one(const atom *a)
    {
        if constexpr (std::is_same_v<T, bool>)
            return atom_getlong(a) != 0;
        else if constexpr (std::is_same_v<T, double>)
            return atom_getfloat(a);
        else
            return static_cast<T>(atom_getlong(a));
    }

    std::string item_text(const T &item) const
    {
        if constexpr (std::is_same_v<T, bool>) {
            return item ? "1" : "0";
        } else if constexpr (is_enum_v<T>) {
            const auto i = static_cast<size_t>(item);
            return i < m_enum_names.size() ? m_enum_names[i] : std::to_string(i);
        } else if constexpr (std::is_same_v<T, double>) {
            std::ostringstream s;
            s << item;
            return s.str();
        } else {
            return std::to_string(item);
        }
    }

    // A clamped number declared with both ends of a range.
    atoms clamped(const atoms &as) const
    {
        if constexpr (L == limit::clamp && is_number_v<T>) {
            if (m_range.size() >= 2) {
                T v = as.empty() ? T{} : read_one(&as[0]);
                v = v < m_range[0] ? m_range[0] : std::min(v, m_range[1]);
                return atoms{make_atom(v)};
            }
        }
        return as;
    }

    T clamp_index(t_atom_long i) const
    {
        const auto last = static_cast<t_atom_long>(m_enum_names.size()) - 1;
        if (last < 0)
            return static_cast<T>(i);
        return static_cast<T>(i < 0 ? 0 : std::min(i, last));
    }

    T read(const atoms &as) const
    {
        if constexpr (is_list_v<T>) {
            list_of_doubles v;
            v.reserve(as.size());
            for (const atom &a : as)
                v.push_back(atom_getfloat(&a));
            return v;
        } else if constexpr (is_enum_v<T>) {
            // Names became indices in set.
            return clamp_index(as.empty() ? 0 : atom_getlong(&as[0]));
        } else {
            return as.empty() ? T{} : read_one(&as[0]);
        }
    }

    static bool same(const T &a, const T &b)
    {
        if constexpr (std::is_same_v<T, double>)
            return a == b || std::isnan(a) || std::isnan(b);
        else
            return a == b;
    }

    void apply(const atoms &in)
    {
        const atoms as = clamped(in);
        if (m_setter)
            m_value = read(m_setter(as, -1));
        else
            m_value = read(as);
    }

    bool applies_now() const
    {
        if constexpr (ts == threadsafe::yes)
            return true;
        if (m_owner->is_vidra_class() || systhread_ismainthread())
            return true;
        return ts == threadsafe::undefined && m_owner->is_assumed_threadsafe();
    }

    // The setting thread hands the newest list over; the main thread takes
    // whatever is there when the qelem runs, so only the last one applies.
    void post_pending(const atoms &as)
    {
        delete m_pending.exchange(new atoms(as), std::memory_order_acq_rel);
        qelem_set(m_qelem);
    }
    static void qfn(attribute *self)
    {
        std::unique_ptr<atoms> pending(self->m_pending.exchange(nullptr, std::memory_order_acq_rel));
        if (pending)
            self->apply(*pending);
    }

    T m_value;
    T m_default;
    atoms m_range_args;
    range_type m_range;
    std::vector<std::string> m_enum_names;
    t_qelem *m_qelem = nullptr;
    std::atomic<atoms *> m_pending{nullptr};
};

} // namespace orv::min
