/*
 * Puts the application's own table in front of the one the core already has. Calls overridden here
 * go to the kernel's global functions, to the installed popups or to the patcher of the failing
 * object; the rest fall through to the table that was current at registration. The popup
 * operations sit in an atomic pointer beside the table, so they can be installed or removed before
 * or after registration.
 */
#include "app/core_interface.h"

#include "core/object/interfaces/logging_support.h"
#include "core/object/interfaces/zovcore_forwarding.h"
#include "core/path/collectives/xpcoll.h"
#include "patcher/record/jpatcher_obtrusive.h"
#include "patcher/documents/loadbang_queue.h"
#include "ui/console/object_poststring.h"
#include "zov/jbox.h"
#include "zov/loader.h"
#include "zov/nametab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <atomic>

namespace {

// Only the pointer is kept, so the operations must stay alive while they are installed.
std::atomic<const zov_popup_operations *> s_popups{nullptr};

// The patcher holding the object, or holding its box.
t_object *patcher_of(t_object *x)
{
    // The object is checked before its obex is read, and each pointer found there is checked again
    // before use. "#P" is tried first; failing that, "#B" gives the box, and the box gives the
    // patcher.
    if (!x || !object_valid(x))
        return nullptr;
    t_object *patcher = nullptr;
    if (object_obex_lookup(x, gensym("#P"), &patcher) == ERR_NONE && object_valid(patcher) && ispatcher(patcher))
        return patcher;
    t_object *box = nullptr;
    if (object_obex_lookup(x, gensym("#B"), &box) == ERR_NONE && object_valid(box)) {
        patcher = jbox_get_patcher(box);
        if (object_valid(patcher) && ispatcher(patcher))
            return patcher;
    }
    return nullptr;
}

class application_core_interface final : public zovcore_forwarding_interface {
public:
    using zovcore_forwarding_interface::zovcore_forwarding_interface;

    // The leading :: is needed in these overrides: without it the name would find the member
    // itself and the call would recurse without end.
    long single_check() override { return ::single_check(); }

    void object_poststring(t_object *x, long kind, long flags, const char *text) override
    {
        ::object_poststring(x, kind, flags, text);
    }

    // The kernel's patcher loader and load-bang queue, for the core modules
    // that reach them through the table.
    void loadbang_clearqueue() override { ::loadbang_clearqueue(); }
    void loadbang_dequeue() override { ::loadbang_dequeue(); }
    long loader_setdisablesetoldreadatom(long way) override { return ::loader_setdisablesetoldreadatom(way); }
    void loader_setpath(uint32_t type, short path) override { ::loader_setpath(type, path); }
    t_object *primload(const char *name, short path) override
    {
        return static_cast<t_object *>(::primload(name, path));
    }

    // Object popups: the toolkit's when installed (popup_show may come
    // from any thread), else the built-in answers.
    t_object *popup_new() override
    {
        // Loaded once into a local, so the test and the call see the same table even if another
        // thread changes it in between.
        const zov_popup_operations *p = s_popups.load();
        return p ? p->create() : zovcore_forwarding_interface::popup_new();
    }
    void popup_free(t_object *popup) override
    {
        if (const zov_popup_operations *p = s_popups.load())
            p->free(popup);
        else
            zovcore_forwarding_interface::popup_free(popup);
    }
    void popup_show(t_object *popup, t_object *x, const char *text) override
    {
        if (const zov_popup_operations *p = s_popups.load())
            p->show(popup, x, text);
        else
            zovcore_forwarding_interface::popup_show(popup, x, text);
    }

    void object_error_obtrusive(t_object *x, const char *fmt, va_list args) override
    {
        if (!fmt)
            return;
        char text[kZovTextBufferSize];
        zov_vformat(text, sizeof text, fmt, args);
        // The text is already formatted here. Without a patcher it goes out as an ordinary error
        // row, through "%s" so that a percent sign in it is not read as a format.
        if (t_object *patcher = patcher_of(x))
            jpatcher_error_obtrusive(patcher, x, text, nullptr, nullptr, nullptr);
        else
            object_error(x, "%s", text);
    }
};

}

extern "C" {

void zov_core_interface_set_popups(const zov_popup_operations *operations)
{
    s_popups.store(operations);
}

void zov_core_interface_register(void)
{
    // Built on the first call only, over the table current at that moment. Building it again on a
    // later call would make it forward to itself. Being static, it outlives the pointer handed to
    // the core.
    static application_core_interface table(zovcore_get_interface());
    zovcore_set_interface(&table);
}

}
