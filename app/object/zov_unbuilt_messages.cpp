// Messages of modules that are not built yet: each is understood and does
// nothing, so start-up files and patchers that send them run unchanged.
#include "app/object/zov_handlers.h"

void zov_debug(t_object *, long) {}
void zov_size(t_object *) {}
void zov_printversion(t_object *) {}
void zov_getversion(t_object *, t_symbol *) {}
void zov_externs(t_object *) {}
void zov_printsymvalue(t_object *, t_symbol *) {}
void zov_postobjectcasts(t_object *, long) {}
void zov_goto(t_object *, long, long, long) {}
void zov_mempagealign(t_object *, long) {}
void zov_mempagetest(t_object *) {}
void zov_membench(t_object *) {}
void zov_test2floats(t_object *, double, double) {}
void zov_test3floats(t_object *, double, double, double) {}
void zov_test4floats(t_object *, double, double, double, double) {}
void zov_test5floats(t_object *, double, double, double, double, double) {}
void zov_runfuzzyfloatcmptests(t_object *) {}
void zov_crash(t_object *) {}
void zov_debugbreak(t_object *) {}
void zov_testschedulepurge(t_object *) {}
void zov_testdialog(t_object *, t_symbol *, t_symbol *) {}
void zov_printproperty(t_object *, t_symbol *, t_symbol *) {}
void zov_reportnonfactoryexternals(t_object *) {}
void zov_takedump(t_object *) {}
void zov_printqueue(t_object *) {}
void zov_filewatcher_dump(t_object *, long) {}
void zov_dict_instances(t_object *) {}
void zov_midilist(t_object *) {}
void zov_within_freeobject(t_object *) {}
void zov_purgemididevices(t_object *) {}
void zov_listcolorfiles(t_object *) {}
void zov_openlesson(t_object *, t_symbol *, long, t_atom *) {}
void zov_definemodule(t_object *, t_symbol *, long, t_atom *) {}
void zov_startglobalrecord(t_object *) {}
void zov_stopglobalrecord(t_object *) {}
void zov_clearzovwindow(t_object *) {}
void zov_newobj_border(t_object *, t_symbol *, long, t_atom *) {}
void zov_addobjecttocategory(t_object *, t_symbol *, t_symbol *) {}
void zov_setbadgeforcategory(t_object *, t_symbol *, t_symbol *) {}
void zov_invalidaterefcache(t_object *) {}
void zov_onlinedocsbrowser(t_object *, t_symbol *, long, t_atom *) {}
void zov_documentation(t_object *, t_symbol *, long, t_atom *) {}
