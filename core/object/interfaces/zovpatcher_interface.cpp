#include "core/object/interfaces/zovpatcher_interface.h"

#include "zov/post.h"

#include <atomic>
#include <mutex>
#include <unordered_set>

namespace {

// Answers until the patcher model registers its table: errors become
// console rows, a patcher is its own top-level patcher, and the
// outlets-disabled switch is kept here per patcher object.
class jpatcher_default_interface final : public interface_jpatcher {
public:
    // The object may be gone by the time the error is shown: it is not named.
    void jpatcher_error_obtrusive_owner(t_object *, t_object *, const char *message, t_object *, long,
                                        const char *, const char *, t_symbol *) override
    {
        if (message)
            object_error(nullptr, "%s", message);
    }

    bool jpatcher_get_outletsdisabled(t_object *patcher) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_disabled.count(patcher) != 0;
    }

    void jpatcher_set_outletsdisabled(t_object *patcher, char flag) override
    {
        if (!patcher)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (flag)
            m_disabled.insert(patcher);
        else
            m_disabled.erase(patcher);
    }

    t_object *jpatcher_get_toppatcher(t_object *x) override { return x; }

private:
    // Read by sends only while an overflow is being handled.
    std::mutex m_mutex;
    std::unordered_set<t_object *> m_disabled;
};

jpatcher_default_interface &default_table()
{
    static jpatcher_default_interface table;
    return table;
}

std::atomic<interface_jpatcher *> s_jpatcher_interface{nullptr};

interface_jpatcher *table()
{
    interface_jpatcher *t = s_jpatcher_interface.load(std::memory_order_acquire);
    return t ? t : &default_table();
}

}

extern "C" {

void set_jpatcher_interface(interface_jpatcher *t)
{
    s_jpatcher_interface.store(t, std::memory_order_release);
}

interface_jpatcher *get_jpatcher_interface(void)
{
    return table();
}

void interface_jpatcher_error_obtrusive_owner(t_object *patcher, t_object *object, const char *message,
                                              t_object *owner, long param, const char *linktext,
                                              const char *hyperlink, t_symbol *dontshowid)
{
    table()->jpatcher_error_obtrusive_owner(patcher, object, message, owner, param, linktext, hyperlink,
                                            dontshowid);
}

long interface_jpatcher_get_outletsdisabled(t_object *patcher)
{
    return table()->jpatcher_get_outletsdisabled(patcher) ? 1 : 0;
}

void interface_jpatcher_set_outletsdisabled(t_object *patcher, char flag)
{
    table()->jpatcher_set_outletsdisabled(patcher, flag);
}

t_object *interface_jpatcher_get_toppatcher(t_object *x)
{
    return table()->jpatcher_get_toppatcher(x);
}

}
