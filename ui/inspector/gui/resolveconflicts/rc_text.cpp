/*
 * Finds the k-th conflict of a collective by walking its entries, and makes the texts that
 * describe a copy's date and size and the chosen action, for the window's listing and the viewer's
 * cells alike.
 */
#include "ui/inspector/gui/resolveconflicts/resolveconflicts.h"

#include "core/path/collectives/xpcoll.h"
#include "zov/systime.h"
#include "zov/utils.h"

#include <cstdio>

namespace {

constexpr uint32_t external_type = 0x694c6158; // 'iLaX'

}

namespace rc_gui {

t_xpcentry *conflict_at(t_xpcoll *x, long k)
{
    if (!x || !x->c_entries || k < 1)
        return nullptr;
    // k drops only on entries in conflict: with conflicts at the second and fourth entries, k = 2
    // gives the fourth. A k past the last one gives null.
    for (t_xpcentry *e : *x->c_entries)
        if (xpcentry_isconflict(e) && --k == 0)
            return e;
    return nullptr;
}

std::string infostr(uint32_t type, uint32_t time, uint32_t size)
{
    t_datetime d{};
    systime_secondstodate(time, &d);
    char date[256] = "";
    sysdateformat_formatdatetime(&d, 16, 0, date, sizeof date);
    char suffix[128] = "";
    if (type != external_type) {
        if (size <= 1023)
            std::snprintf(suffix, sizeof suffix, str_tr(" - %ld bytes"), static_cast<long>(size));
        else if (size <= 1048575)
            std::snprintf(suffix, sizeof suffix, str_tr(" - %ld KB"), static_cast<long>(size >> 10));
        else
            std::snprintf(suffix, sizeof suffix, str_tr(" - %ld MB"), static_cast<long>(size >> 20));
    }
    return std::string(date) + suffix;
}

const char *action_text(long action)
{
    // Built once and then left alone, so the returned pointers stay valid.
    static std::string choose, device, disk;
    if (choose.empty()) {
        choose = str_tr("Choose...");
        device = std::string("\xe2\x86\x90 ") + str_tr("Use Device Version");
        disk = std::string(str_tr("Use Disk Version")) + " \xe2\x86\x92";
    }
    return action == 2 ? device.c_str() : action == 3 ? disk.c_str() : choose.c_str();
}

}
