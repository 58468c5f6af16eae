#include "min/message.h"

#include <algorithm>
#include <array>

namespace orv::min {

namespace {

// Names the engine calls only from code.
constexpr std::array<const char *, 27> k_reserved = {
    "dblclick", "dsp64", "dspsetup", "edclose", "fileusage", "vdrclass_setup", "zovclass_setup",
    "zovob_setup", "mop_setup", "notify", "okclose", "oksize", "paint", "patchlineupdate", "savestate",
    "setup", "mouseenter", "mouseleave", "mousedown", "mouseup", "mousemove", "mousedragdelta",
    "mousedoubleclick", "mousewheel", "focusgained", "focuslost", "loadbang"};

constexpr std::array<const char *, 6> k_multitouch = {"mouseenter", "mousemove", "mousedown",
                                                       "mousedrag", "mouseup", "mouseleave"};

bool listed(const auto &names, const std::string &name)
{
    return std::any_of(names.begin(), names.end(), [&](const char *n) { return name == n; });
}

} // namespace

message_base::message_base(object_base *owner, const std::string &name, const function &handler,
                           const description &d, long type)
    : m_owner(owner), m_handler(handler), m_type(type), m_name(gensym("")), m_description(d)
{
    std::string n = name;
    if (n == "integer") {
        n = "int";
        m_type = ATOM_LONG;
    } else if (n == "number") {
        n = "float";
        m_type = ATOM_FLOAT;
    } else if (listed(k_reserved, n)) {
        m_type = ATOM_PRIVATE;
    }
    if (listed(k_multitouch, n)) {
        const auto tags = owner->tags();
        if (std::find(tags.begin(), tags.end(), "multitouch") != tags.end())
            n = "mt_" + n;
    }
    m_name = gensym(n.c_str());
    owner->messages()[n] = this;
}

int message_base::resolve_inlet(int inlet) const
{
    if (inlet != -1)
        return inlet;
    t_object *x = m_owner->engine_object();
    if (!x)
        return -1;
    if (m_owner->inlets().size() <= 1)
        return 0;
    return static_cast<int>(proxy_getinlet(x));
}

} // namespace orv::min
