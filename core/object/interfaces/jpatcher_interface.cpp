/*
 * Directs patcher-related calls to the current table and holds the fallback that works without the
 * application. The fallback first asks ispatcher(): patchers go to the global functions of the
 * patcher model, while other objects get a simpler answer made here. Its one piece of state is the
 * mutex-guarded set of non-patcher objects whose outlets are disabled. The built-in table and the
 * slot that points to it are both created on first use.
 */
#include "core/object/interfaces/jpatcher_interface.h"

#include "core/object/interfaces/interface_table.h"
#include "ui/editing/patchermessages/patcher_editor.h"
#include "patcher/record/jpatcher_obtrusive.h"
#include "zov/jpatcher_api.h"
#include "zov/nametab.h"
#include "zov/post.h"

#include <mutex>
#include <unordered_set>

namespace {

// The patcher model answers for patchers. Anything else is its own
// top-level patcher, its errors are console rows, and its outlets-disabled
// switch is kept here. The workspace, toolbars and dependencies belong to
// the editor: without it there are none.
class jpatcher_builtin final : public interface_jpatcher {
public:
    void jpatcher_error_obtrusive_owner(t_object *patcher, t_object *object, const char *message, t_object *owner,
                                        long param, const char *linktext, const char *hyperlink,
                                        t_symbol *dontshowid) override
    {
        // The leading :: is needed here and in the methods below: without it the name would find
        // this member itself and the call would recurse without end.
        if (patcher && ispatcher(patcher)) {
            ::jpatcher_error_obtrusive_owner(patcher, object, message, owner, param, linktext, hyperlink,
                                             dontshowid);
            // Only the patcher path passes on owner, param, the link and dontshowid; the console
            // row below carries the message alone, so no "errordismissed" can come from it. The
            // row's text goes through "%s", which prints percent signs in the message literally.
            return;
        }
        // The object may be gone by the time the error is shown: it is not named.
        if (message)
            object_error(nullptr, "%s", message);
    }

    // A null patcher skips the model and is looked up in the set, which never holds null, so the
    // answer is false.
    bool jpatcher_get_outletsdisabled(t_object *patcher) override
    {
        if (patcher && ispatcher(patcher))
            return ::jpatcher_get_outletsdisabled(patcher) != 0;
        // Taken only after the patcher case has returned, so questions about real patchers never
        // wait for this lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_disabled.count(patcher) != 0;
    }

    void jpatcher_set_outletsdisabled(t_object *patcher, char flag) override
    {
        // Keeps null out of the set; the getter relies on this for its answer on null.
        if (!patcher)
            return;
        // The flag is reduced to 0 or 1 before it reaches the model: a flag of 5 is stored as 1.
        if (ispatcher(patcher)) {
            ::jpatcher_set_outletsdisabled(patcher, flag ? 1 : 0);
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // A switch, not a count: setting it twice leaves one entry, and a single call with 0
        // enables the outlets again. Clearing an object that is not in the set does nothing.
        if (flag)
            m_disabled.insert(patcher);
        else
            m_disabled.erase(patcher);
    }

    // Gives null only for null. A patcher for which the model finds no top-level patcher falls
    // through and is returned itself, as an object that is no patcher is.
    t_object *jpatcher_get_toppatcher(t_object *x) override
    {
        if (x && ispatcher(x))
            if (t_object *top = ::jpatcher_get_toppatcher(x))
                return top;
        return x;
    }

    void jpatcher_workspace_zfd_restore(t_object *, hashtab *) override {}
    void jpatcher_workspace_recoveredits(t_object *) override {}
    void jpatcher_workspace_add(t_object *) override {}
    void jpatcher_workspace_remove(t_object *) override {}
    // Unlike the workspace and dependency calls around them, the two toolbar calls do work here:
    // both arguments go on to the global function as they came, with no ispatcher() test.
    void jpatcher_toolbarmods_appendtodictionary(t_object *patcher, dictionary *d) override
    {
        ::jpatcher_toolbarmods_appendtodictionary(patcher, d);
    }
    void jpatcher_toolbarmods_fromdictionary(t_object *patcher, dictionary *d) override
    {
        ::jpatcher_toolbarmods_fromdictionary(patcher, d);
    }
    void jpatcher_cleardependencies(t_object *) override {}
    void jpatcher_cleardependencylist(t_object *) override {}
    void *jpatcher_doappenddependencycachetodictionary(t_object *, dictionary *, long) override { return nullptr; }
    void *jpatcher_savedependencies(t_object *, dictionary *) override { return nullptr; }
    void *jpatcher_restoredependencies(t_object *, dictionary *) override { return nullptr; }

private:
    // Read by sends only while an overflow is being handled.
    std::mutex m_mutex;
    // The pointers serve as keys only and are never followed. An entry leaves the set only when
    // its switch is cleared.
    std::unordered_set<t_object *> m_disabled;
};

// A local static, because the mutex and set make this table more than a constant: it is built on
// the first call, which also makes it usable from another file's static initialiser.
jpatcher_builtin &builtin()
{
    static jpatcher_builtin table;
    return table;
}

// Calling builtin() in the initialiser makes sure the fallback exists before the slot that points
// to it.
interface_table<interface_jpatcher> &slot()
{
    static interface_table<interface_jpatcher> s(&builtin());
    return s;
}

interface_jpatcher *table()
{
    return slot().get();
}

}

extern "C" {

// May be the first call of all; slot() then creates both tables before the pointer is stored.
void set_jpatcher_interface(interface_jpatcher *t) { slot().set(t); }
interface_jpatcher *get_jpatcher_interface(void) { return table(); }
interface_jpatcher *jpatcher_builtin_interface(void) { return slot().builtin(); }

void interface_jpatcher_error_obtrusive_owner(t_object *patcher, t_object *object, const char *message,
                                              t_object *owner, long param, const char *linktext,
                                              const char *hyperlink, t_symbol *dontshowid)
{
    table()->jpatcher_error_obtrusive_owner(patcher, object, message, owner, param, linktext, hyperlink,
                                            dontshowid);
}
// The table answers with bool and the C function with long, so the result is spelled out as 1 or
// 0.
long interface_jpatcher_get_outletsdisabled(t_object *patcher)
{
    return table()->jpatcher_get_outletsdisabled(patcher) ? 1 : 0;
}
void interface_jpatcher_set_outletsdisabled(t_object *patcher, char flag)
{
    table()->jpatcher_set_outletsdisabled(patcher, flag);
}
t_object *interface_jpatcher_get_toppatcher(t_object *x) { return table()->jpatcher_get_toppatcher(x); }
void interface_jpatcher_workspace_zfd_restore(t_object *patcher, hashtab *data)
{
    table()->jpatcher_workspace_zfd_restore(patcher, data);
}
void interface_jpatcher_workspace_recoveredits(t_object *box) { table()->jpatcher_workspace_recoveredits(box); }
void interface_jpatcher_workspace_add(t_object *patcher) { table()->jpatcher_workspace_add(patcher); }
void interface_jpatcher_workspace_remove(t_object *patcher) { table()->jpatcher_workspace_remove(patcher); }
void interface_jpatcher_toolbarmods_appendtodictionary(t_object *patcher, dictionary *d)
{
    table()->jpatcher_toolbarmods_appendtodictionary(patcher, d);
}
void interface_jpatcher_toolbarmods_fromdictionary(t_object *patcher, dictionary *d)
{
    table()->jpatcher_toolbarmods_fromdictionary(patcher, d);
}
void interface_jpatcher_cleardependencies(t_object *patcher) { table()->jpatcher_cleardependencies(patcher); }
void interface_jpatcher_cleardependencylist(t_object *patcher) { table()->jpatcher_cleardependencylist(patcher); }
void *interface_jpatcher_doappenddependencycachetodictionary(t_object *patcher, dictionary *d, long flags)
{
    return table()->jpatcher_doappenddependencycachetodictionary(patcher, d, flags);
}
void *interface_jpatcher_savedependencies(t_object *patcher, dictionary *d)
{
    return table()->jpatcher_savedependencies(patcher, d);
}
void *interface_jpatcher_restoredependencies(t_object *patcher, dictionary *d)
{
    return table()->jpatcher_restoredependencies(patcher, d);
}

}
