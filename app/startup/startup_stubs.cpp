#include "app/startup/startup_stubs.h"

#include "zov/jwind.h"

extern "C" {

void obfile_init(void)
{
}

void object_refpage_init(void)
{
}

void xmltree_init(void)
{
}

void param_hub_window_initclass(void)
{
}

void param_banks_window_initclass(void)
{
}

void project_init(void)
{
}

void zovdb_listener_init(void)
{
}

void packages_startup(void)
{
}

void cweb_initclass(void)
{
}

void db_init(void)
{
}

void zovdb_startup(void)
{
}

void snippet_init(void)
{
}

void defaults_startup(void)
{
}

void zovdb_new(void)
{
}

void midicommon_ui_initclass(const char *)
{
}

void send_ui_initclass(void)
{
}

void receive_ui_initclass(void)
{
}

void through_ui_initclass(void)
{
}

void zov_cef_preparetoquit(void (*done)(void))
{
    if (done)
        done();
}

void object_refpage_free(void)
{
}

void project_shutdown(void)
{
}

void zovdb_free(void)
{
}

void unibrowser_communicator_shutdown(void)
{
}

void defaults_shutdown(void)
{
}

void param_hub_register_window(t_class *)
{
}

void param_tester_register_editor(t_class *)
{
}

}
