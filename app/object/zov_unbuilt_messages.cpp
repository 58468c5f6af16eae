// Messages of modules that are not built yet: each is understood and does
// nothing, so start-up files and patchers that send them run unchanged.
#include "app/object/zov_handlers.h"

void zov_preempt(t_object *, long) {}
void zov_lockoverdrive(t_object *) {}
void zov_unlockoverdrive(t_object *) {}
void zov_checkpreempt(t_object *, t_symbol *) {}
void zov_seteventinterval(t_object *, long) {}
void zov_geteventinterval(t_object *, t_symbol *) {}
void zov_setslop(t_object *, double) {}
void zov_getslop(t_object *, t_symbol *) {}
void zov_setpollthrottle(t_object *, long) {}
void zov_getpollthrottle(t_object *, t_symbol *) {}
void zov_setqueuethrottle(t_object *, long) {}
void zov_getqueuethrottle(t_object *, t_symbol *) {}
void zov_setsysqelemthrottle(t_object *, long) {}
void zov_getsysqelemthrottle(t_object *, t_symbol *) {}
void zov_refresh(t_object *) {}
void zov_updateclippings(t_object *) {}
void zov_hidemenubar(t_object *) {}
void zov_showmenubar(t_object *) {}
void zov_zovinwmenu(t_object *, long) {}
void zov_hidecursor(t_object *) {}
void zov_showcursor(t_object *) {}
void zov_movecursor(t_object *, long, long) {}
void zov_pupdate(t_object *, long, long) {}
void zov_setdefaultpatcherwidth(t_object *, long) {}
void zov_getdefaultpatcherwidth(t_object *, t_symbol *) {}
void zov_setdefaultpatcherheight(t_object *, long) {}
void zov_getdefaultpatcherheight(t_object *, t_symbol *) {}
void zov_buffercordstoimage(t_object *, long) {}
void zov_maxbuffertoimagesize(t_object *, long) {}
void zov_debugrepaints(t_object *, long) {}
void zov_coalescerepaintrectangles(t_object *, long) {}
void zov_triggerrepaintsfrommainthread(t_object *, long) {}
void zov_autoboxedit(t_object *, long) {}
void zov_autoboxedit_patching(t_object *, long) {}
void zov_selecttextonclick_patching(t_object *, long) {}
void zov_getautoboxedit(t_object *, t_symbol *) {}
void zov_getautoboxedit_patching(t_object *, t_symbol *) {}
void zov_getselecttextonclick_patching(t_object *, t_symbol *) {}
void zov_getimportfontscale(t_object *, t_symbol *) {}
void zov_setcolor(t_object *, t_symbol *, long, t_atom *) {}
void zov_setdefaultstylecolor(t_object *, t_symbol *, long, t_atom *) {}
void zov_resetdefaultstyle(t_object *, t_symbol *, long, t_atom *) {}
void zov_savetheme(t_object *, t_symbol *, long, t_atom *) {}
void zov_savesyntaxcolors(t_object *, t_symbol *, long, t_atom *) {}
void zov_loadtheme(t_object *, t_symbol *, long, t_atom *) {}
void zov_favoritefont(t_object *, t_symbol *) {}
void zov_openfile(t_object *, t_symbol *, t_symbol *, long) {}
void zov_openfilefront(t_object *, t_symbol *, t_symbol *, long) {}
void zov_tinge(t_object *, t_symbol *, long, t_atom *) {}
void zov_showtinge(t_object *, t_symbol *, long, t_atom *) {}
void zov_notify(t_object *) {}
void zov_closefile(t_object *, t_symbol *) {}
void zov_exportimage(t_object *, t_symbol *, long, t_atom *) {}
void zov_launchbrowser(t_object *, t_symbol *, long, t_atom *) {}
void zov_launch_browser(t_object *, t_symbol *, long, t_atom *) {}
void zov_htmlref(t_object *, t_symbol *, long, t_atom *) {}
void zov_html_ref(t_object *, t_symbol *, long, t_atom *) {}
void zov_openprojecturl(t_object *, t_symbol *, long, t_atom *) {}
void zov_reveal(t_object *, t_symbol *) {}
void zov_reveal_resources(t_object *, t_symbol *, long, t_atom *) {}
void zov_makezdev(t_object *, t_symbol *, long, t_atom *) {}
void zov_openzdev(t_object *, t_symbol *, long, t_atom *) {}
void zov_zovpat_to_zovsnip(t_object *, t_symbol *, long, t_atom *) {}
void zov_handleremotesend(t_object *, t_symbol *, long, t_atom *) {}
void zov_sendtonamed(t_object *, t_symbol *, long, t_atom *) {}
void zov_vstscan_getprogress(t_object *) {}
void zov_vstscan_gettooltip(t_object *) {}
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
void zov_settranslation(t_object *, t_symbol *) {}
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
