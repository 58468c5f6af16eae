#include "core/object/interfaces/dialog_interface.h"

#include <atomic>

namespace {

// Without an application no dialog can be shown: the open dialog is
// cancelled, no folder is chosen and no alert button is pressed.
class dialog_default_interface final : public interface_dialog {
public:
    void dialog_setkey(long) override {}
    short open_dialog(char *, short *, uint32_t *, const uint32_t *, short) override { return 1; }
    long wind_advise_explain(t_object *, const char *, const char *, const char *, const char *,
                             const char *) override
    {
        return 0;
    }
};

dialog_default_interface s_default_table;
std::atomic<interface_dialog *> s_table{nullptr};

interface_dialog *table()
{
    interface_dialog *t = s_table.load(std::memory_order_acquire);
    return t ? t : &s_default_table;
}

}

extern "C" {

void set_dialog_interface(interface_dialog *t)
{
    s_table.store(t, std::memory_order_release);
}

void interface_dialog_setkey(long key)
{
    table()->dialog_setkey(key);
}

short interface_open_dialog(char *name, short *path, uint32_t *type, const uint32_t *types, short count)
{
    return table()->open_dialog(name, path, type, types, count);
}

long interface_wind_advise_explain(t_object *wind, const char *message, const char *explanation,
                                   const char *button1, const char *button2, const char *button3)
{
    return table()->wind_advise_explain(wind, message, explanation, button1, button2, button3);
}

short interface_getfolder(short *path)
{
    return table()->getfolder(path);
}

// No dialog can be shown without a window system: the caller's default
// stands for the user's answer.
long zovpatcher_jdialog_showtext(const char *, const char *, const char *, long defaultanswer)
{
    return defaultanswer;
}

}
