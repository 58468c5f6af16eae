#include "core/object/interfaces/wind_interface.h"

#include "core/object/interfaces/interface_table.h"

namespace {

// Without an application no window exists: no alert is answered and there
// is nothing to mark or to quit.
class wind_builtin final : public interface_wind {
public:
    short wind_advise_explain(t_object *, const char *, const char *, const char *, const char *,
                              const char *) override
    {
        return 0;
    }
    void wind_clean(t_object *) override {}
    void *wind_allclean() override { return nullptr; }
    void wind_quit() override {}
};

wind_builtin s_builtin;
interface_table<interface_wind> s_table{&s_builtin};

interface_wind *table()
{
    return s_table.get();
}

}

extern "C" {

void set_wind_interface(interface_wind *t) { s_table.set(t); }
interface_wind *get_wind_interface(void) { return table(); }
interface_wind *wind_builtin_interface(void) { return s_table.builtin(); }

short interface_wind_advise_explain(t_object *wind, const char *message, const char *explanation,
                                    const char *button1, const char *button2, const char *button3)
{
    return table()->wind_advise_explain(wind, message, explanation, button1, button2, button3);
}
void *interface_wind_allclean(void) { return table()->wind_allclean(); }
void interface_wind_quit(void) { table()->wind_quit(); }

}
