/*
 * Gives the application class its messages: a static table pairs each name with a method and its
 * argument-type codes, and one loop turns the rows into class methods. zov_addmessages hands the
 * table to zov_addrows, which adds a row's method and then has mark() look it up by name and
 * attach an "undocumented" attribute where one is due. Two fixed name sets settle that attribute,
 * so a message's documentation status is kept apart from its row. Many rows share one empty
 * handler, which makes the message known to the class but without effect.
 */
#include "app/interface/doc_commands.h"
#include "app/object/zov_handlers.h"
#include "app/object/zov_messages.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstring>
#include <string_view>
#include <unordered_set>

namespace {

// In group order: ignored; scheduler and timing; display and editing;
// files and links; quitting; diagnostics; start-up configuration; one step.
const zov_message_row s_rows[] = {
    {"v2", fn_cast<method>(zov_ignored), {}},
    {"zov", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"vdr", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"dsp", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"int", fn_cast<method>(zov_ignored), {ATOM_LONG}},
    {"stop", fn_cast<method>(zov_ignored), {ATOM_DEFAULT_LONG}},
    {"start", fn_cast<method>(zov_ignored), {}},
    {"write", fn_cast<method>(zov_ignored), {ATOM_LONG}},
    {"granularity", fn_cast<method>(zov_ignored), {ATOM_LONG}},
    {"modifiers", fn_cast<method>(zov_ignored), {ATOM_LONG}},
    {"enabledspstatus", fn_cast<method>(zov_ignored), {}},
    {"portenforce", fn_cast<method>(zov_ignored), {ATOM_LONG}},
    {"setencrypt", fn_cast<method>(zov_ignored), {ATOM_SYMBOL, ATOM_DEFAULT_SYMBOL}},
    {"setzovwindowsize", fn_cast<method>(zov_ignored), {ATOM_LONG, ATOM_LONG, ATOM_LONG, ATOM_LONG}},
    {"setfinderwindowsize", fn_cast<method>(zov_ignored), {ATOM_LONG, ATOM_LONG, ATOM_LONG, ATOM_LONG}},
    {"setcollwindowsize", fn_cast<method>(zov_ignored), {ATOM_LONG, ATOM_LONG, ATOM_LONG, ATOM_LONG}},
    {"setfloatzovwindow", fn_cast<method>(zov_ignored), {ATOM_LONG}},
    {"getfloatzovwindow", fn_cast<method>(zov_ignored), {ATOM_SYMBOL}},
    {"enablepathcache", fn_cast<method>(zov_ignored), {ATOM_LONG}},
    {"updatepath", fn_cast<method>(zov_ignored), {ATOM_SYMBOL}},
    {"importfontscale", fn_cast<method>(zov_ignored), {ATOM_FLOAT}},
    {"newfilebrowser", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"packagebrowser", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"showdebugger", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"showmatrixprobe", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"showwiretaps", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"showwatchpoints", fn_cast<method>(zov_showwatchpoints), {ATOM_VARARGS}},
    {"refgen", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"ref_generate", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"defaultgen", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"setrefgensourcepath", fn_cast<method>(zov_ignored), {ATOM_DEFAULT_SYMBOL}},
    {"setrefgendestinationpath", fn_cast<method>(zov_ignored), {ATOM_DEFAULT_SYMBOL}},
    {"setrefgentestpath", fn_cast<method>(zov_ignored), {ATOM_DEFAULT_SYMBOL}},
    {"setscrollmultiplier", fn_cast<method>(zov_ignored), {ATOM_FLOAT}},
    {"fontinfomake", fn_cast<method>(zov_ignored), {ATOM_SYMBOL}},
    {"fontinfomakecode", fn_cast<method>(zov_ignored), {ATOM_SYMBOL}},
    {"exportobjects", fn_cast<method>(zov_ignored), {ATOM_DEFAULT_SYMBOL}},
    {"setactionpath", fn_cast<method>(zov_ignored), {ATOM_DEFAULT_SYMBOL}},
    {"openrefbar", fn_cast<method>(zov_ignored), {ATOM_SYMBOL}},
    {"printthreads", fn_cast<method>(zov_ignored), {}},
    {"setillustrationmode", fn_cast<method>(zov_ignored), {ATOM_LONG, ATOM_LONG}},
    {"setdefaultscrollbarwidth", fn_cast<method>(zov_ignored), {ATOM_LONG}},
    {"showstylemap", fn_cast<method>(zov_ignored), {ATOM_LONG}},
    {"db.enable", fn_cast<method>(zov_ignored), {ATOM_LONG}},
    {"db.filter", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"db.flushorphans", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"db.object_addinternal", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"db.addvirtual", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"db.object_typed", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"db.addobjectmetadata", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"db.addmetadata", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"db.updatemetadata", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"db.exportmetadata", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"db.importmetadata", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"db.log", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"db.dump", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"db.search", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"editmenustatus", fn_cast<method>(zov_editmenustatus), {}},
    {"preempt", fn_cast<method>(zov_preempt), {ATOM_LONG}},
    {"lockoverdrive", fn_cast<method>(zov_lockoverdrive), {ATOM_PRIVATE}},
    {"unlockoverdrive", fn_cast<method>(zov_unlockoverdrive), {ATOM_PRIVATE}},
    {"checkpreempt", fn_cast<method>(zov_checkpreempt), {ATOM_SYMBOL}},
    {"seteventinterval", fn_cast<method>(zov_seteventinterval), {ATOM_LONG}},
    {"geteventinterval", fn_cast<method>(zov_geteventinterval), {ATOM_SYMBOL}},
    {"setslop", fn_cast<method>(zov_setslop), {ATOM_FLOAT}},
    {"getslop", fn_cast<method>(zov_getslop), {ATOM_SYMBOL}},
    {"setpollthrottle", fn_cast<method>(zov_setpollthrottle), {ATOM_LONG}},
    {"getpollthrottle", fn_cast<method>(zov_getpollthrottle), {ATOM_SYMBOL}},
    {"setqueuethrottle", fn_cast<method>(zov_setqueuethrottle), {ATOM_LONG}},
    {"getqueuethrottle", fn_cast<method>(zov_getqueuethrottle), {ATOM_SYMBOL}},
    {"setsysqelemthrottle", fn_cast<method>(zov_setsysqelemthrottle), {ATOM_LONG}},
    {"getsysqelemthrottle", fn_cast<method>(zov_getsysqelemthrottle), {ATOM_SYMBOL}},
    {"refreshrate", fn_cast<method>(zov_refreshrate), {ATOM_FLOAT}},
    {"getrefreshrate", fn_cast<method>(zov_getrefreshrate), {ATOM_SYMBOL}},
    {"refresh", fn_cast<method>(zov_refresh), {}},
    {"updateclippings", fn_cast<method>(zov_updateclippings), {}},
    {"hidemenubar", fn_cast<method>(zov_hidemenubar), {}},
    {"showmenubar", fn_cast<method>(zov_showmenubar), {}},
    {"zovinwmenu", fn_cast<method>(zov_zovinwmenu), {ATOM_LONG}},
    {"hidecursor", fn_cast<method>(zov_hidecursor), {}},
    {"showcursor", fn_cast<method>(zov_showcursor), {}},
    {"movecursor", fn_cast<method>(zov_movecursor), {ATOM_DEFAULT_LONG, ATOM_DEFAULT_LONG}},
    {"pupdate", fn_cast<method>(zov_pupdate), {ATOM_LONG, ATOM_LONG}},
    {"boxcolor", fn_cast<method>(zov_boxcolor), {ATOM_LONG, ATOM_LONG, ATOM_LONG, ATOM_LONG, ATOM_LONG}},
    {"getboxcolor", fn_cast<method>(zov_getboxcolor), {ATOM_LONG, ATOM_SYMBOL}},
    {"setdefaultpatcherwidth", fn_cast<method>(zov_setdefaultpatcherwidth), {ATOM_LONG}},
    {"getdefaultpatcherwidth", fn_cast<method>(zov_getdefaultpatcherwidth), {ATOM_SYMBOL}},
    {"setdefaultpatcherheight", fn_cast<method>(zov_setdefaultpatcherheight), {ATOM_LONG}},
    {"getdefaultpatcherheight", fn_cast<method>(zov_getdefaultpatcherheight), {ATOM_SYMBOL}},
    {"buffercordstoimage", fn_cast<method>(zov_buffercordstoimage), {ATOM_LONG}},
    {"maxbuffertoimagesize", fn_cast<method>(zov_maxbuffertoimagesize), {ATOM_LONG}},
    {"debugrepaints", fn_cast<method>(zov_debugrepaints), {ATOM_LONG}},
    {"coalescerepaintrectangles", fn_cast<method>(zov_coalescerepaintrectangles), {ATOM_LONG}},
    {"triggerrepaintsfrommainthread", fn_cast<method>(zov_triggerrepaintsfrommainthread), {ATOM_LONG}},
    {"autoboxedit", fn_cast<method>(zov_autoboxedit), {ATOM_LONG}},
    {"autoboxedit_patching", fn_cast<method>(zov_autoboxedit_patching), {ATOM_LONG}},
    {"selecttextonclick_patching", fn_cast<method>(zov_selecttextonclick_patching), {ATOM_LONG}},
    {"getautoboxedit", fn_cast<method>(zov_getautoboxedit), {ATOM_SYMBOL}},
    {"getautoboxedit_patching", fn_cast<method>(zov_getautoboxedit_patching), {ATOM_SYMBOL}},
    {"getselecttextonclick_patching", fn_cast<method>(zov_getselecttextonclick_patching), {ATOM_SYMBOL}},
    {"getimportfontscale", fn_cast<method>(zov_getimportfontscale), {ATOM_SYMBOL}},
    {"setcolor", fn_cast<method>(zov_setcolor), {ATOM_VARARGS}},
    {"setdefaultstylecolor", fn_cast<method>(zov_setdefaultstylecolor), {ATOM_VARARGS}},
    {"resetdefaultstyle", fn_cast<method>(zov_resetdefaultstyle), {ATOM_VARARGS}},
    {"savetheme", fn_cast<method>(zov_savetheme), {ATOM_VARARGS}},
    {"savesyntaxcolors", fn_cast<method>(zov_savesyntaxcolors), {ATOM_VARARGS}},
    {"loadtheme", fn_cast<method>(zov_loadtheme), {ATOM_VARARGS}},
    {"favoritefont", fn_cast<method>(zov_favoritefont), {ATOM_SYMBOL}},
    {"openfile", fn_cast<method>(zov_openfile), {ATOM_SYMBOL, ATOM_SYMBOL, ATOM_DEFAULT_LONG}},
    {"openfilefront", fn_cast<method>(zov_openfilefront), {ATOM_SYMBOL, ATOM_SYMBOL, ATOM_DEFAULT_LONG}},
    {"tinge", fn_cast<method>(zov_tinge), {ATOM_VARARGS}},
    {"showtinge", fn_cast<method>(zov_showtinge), {ATOM_VARARGS}},
    {"notify", fn_cast<method>(zov_notify), {ATOM_PRIVATE}},
    {"closefile", fn_cast<method>(zov_closefile), {ATOM_SYMBOL}},
    {"exportimage", fn_cast<method>(zov_exportimage), {ATOM_VARARGS}},
    {"deeplink", fn_cast<method>(zov_deeplink), {ATOM_PRIVATE}},
    {"launchbrowser", fn_cast<method>(zov_launchbrowser), {ATOM_VARARGS}},
    {"launch_browser", fn_cast<method>(zov_launch_browser), {ATOM_VARARGS}},
    {"htmlref", fn_cast<method>(zov_htmlref), {ATOM_VARARGS}},
    {"html_ref", fn_cast<method>(zov_html_ref), {ATOM_VARARGS}},
    {"openprojecturl", fn_cast<method>(zov_openprojecturl), {ATOM_VARARGS}},
    {"reveal", fn_cast<method>(zov_reveal), {ATOM_SYMBOL}},
    {"reveal_resources", fn_cast<method>(zov_reveal_resources), {ATOM_VARARGS}},
    {"makezdev", fn_cast<method>(zov_makezdev), {ATOM_VARARGS}},
    {"openzdev", fn_cast<method>(zov_openzdev), {ATOM_VARARGS}},
    {"zovpat_to_zovsnip", fn_cast<method>(zov_zovpat_to_zovsnip), {ATOM_VARARGS}},
    {"handleremotesend", fn_cast<method>(zov_handleremotesend), {ATOM_VARARGS}},
    {"sendtonamed", fn_cast<method>(zov_sendtonamed), {ATOM_VARARGS}},
    {"vstscan_getprogress", fn_cast<method>(zov_vstscan_getprogress), {ATOM_PRIVATE}},
    {"vstscan_gettooltip", fn_cast<method>(zov_vstscan_gettooltip), {ATOM_PRIVATE}},
    {"quit", fn_cast<method>(zov_quit), {ATOM_VARARGS}},
    {"quitnow", fn_cast<method>(zov_quitnow), {ATOM_VARARGS}},
    {"clean", fn_cast<method>(zov_clean), {}},
    {"quitonprocessclose", fn_cast<method>(zov_quitonprocessclose), {ATOM_LONG}},
    {"debug", fn_cast<method>(zov_debug), {ATOM_DEFAULT_LONG}},
    {"size", fn_cast<method>(zov_size), {}},
    {"printversion", fn_cast<method>(zov_printversion), {}},
    {"getversion", fn_cast<method>(zov_getversion), {ATOM_SYMBOL}},
    {"paths", fn_cast<method>(zov_paths), {}},
    {"formats", fn_cast<method>(zov_formats), {}},
    {"externs", fn_cast<method>(zov_externs), {}},
    {"printsymvalue", fn_cast<method>(zov_printsymvalue), {ATOM_SYMBOL}},
    {"notypeinfo", fn_cast<method>(zov_notypeinfo), {ATOM_LONG}},
    {"postobjectcasts", fn_cast<method>(zov_postobjectcasts), {ATOM_DEFAULT_LONG}},
    {"goto", fn_cast<method>(zov_goto), {ATOM_LONG, ATOM_LONG, ATOM_LONG}},
    {"mempagealign", fn_cast<method>(zov_mempagealign), {ATOM_DEFAULT_LONG}},
    {"mempagetest", fn_cast<method>(zov_mempagetest), {}},
    {"membench", fn_cast<method>(zov_membench), {}},
    {"test2floats", fn_cast<method>(zov_test2floats), {ATOM_FLOAT, ATOM_FLOAT}},
    {"test3floats", fn_cast<method>(zov_test3floats), {ATOM_FLOAT, ATOM_FLOAT, ATOM_FLOAT}},
    {"test4floats", fn_cast<method>(zov_test4floats), {ATOM_FLOAT, ATOM_FLOAT, ATOM_FLOAT, ATOM_FLOAT}},
    // Five floats are more than the typed call takes: read from the list.
    {"test5floats", fn_cast<method>(zov_test5floats), {ATOM_VARARGS}},
    {"runfuzzyfloatcmptests", fn_cast<method>(zov_runfuzzyfloatcmptests), {ATOM_PRIVATE}},
    {"crash", fn_cast<method>(zov_crash), {}},
    {"debugbreak", fn_cast<method>(zov_debugbreak), {}},
    {"testschedulepurge", fn_cast<method>(zov_testschedulepurge), {}},
    {"testdialog", fn_cast<method>(zov_testdialog), {ATOM_SYMBOL, ATOM_SYMBOL}},
    {"testing_dialogsuppress", fn_cast<method>(zov_testing_dialogsuppress), {ATOM_DEFAULT_LONG}},
    {"debugipc", fn_cast<method>(zov_debugipc), {ATOM_LONG}},
    {"dumpxpcolls", fn_cast<method>(zov_dumpxpcolls), {ATOM_LONG}},
    {"printproperty", fn_cast<method>(zov_printproperty), {ATOM_SYMBOL, ATOM_SYMBOL}},
    {"reportnonfactoryexternals", fn_cast<method>(zov_reportnonfactoryexternals), {}},
    {"takedump", fn_cast<method>(zov_takedump), {}},
    {"printqueue", fn_cast<method>(zov_printqueue), {}},
    {"dumppathcache", fn_cast<method>(zov_dumppathcache), {}},
    {"filewatcher_dump", fn_cast<method>(zov_filewatcher_dump), {ATOM_DEFAULT_LONG}},
    {"dict:instances", fn_cast<method>(zov_dict_instances), {}},
    {"midilist", fn_cast<method>(zov_midilist), {}},
    {"pathtest", fn_cast<method>(zov_pathtest), {ATOM_DEFAULT_SYMBOL, ATOM_DEFAULT_LONG}},
    {"findertest", fn_cast<method>(zov_findertest), {}},
    {"dumpkinds", fn_cast<method>(zov_dumpkinds), {}},
    {"within_freeobject", fn_cast<method>(zov_within_freeobject), {ATOM_PRIVATE}},
    {"definesubstitution", fn_cast<method>(zov_definesubstitution), {ATOM_VARARGS}},
    {"define", fn_cast<method>(zov_define), {ATOM_VARARGS}},
    {"definetag", fn_cast<method>(zov_definetag), {ATOM_VARARGS}},
    {"setdefinepackage", fn_cast<method>(zov_setdefinepackage), {ATOM_VARARGS}},
    {"objectfile", fn_cast<method>(zov_objectfile), {ATOM_SYMBOL, ATOM_SYMBOL, ATOM_DEFAULT_SYMBOL, ATOM_DEFAULT_SYMBOL}},
    {"fileformat", fn_cast<method>(zov_fileformat), {ATOM_VARARGS}},
    {"midi", fn_cast<method>(zov_midi), {ATOM_VARARGS}},
    {"setoption", fn_cast<method>(zov_setoption), {ATOM_VARARGS}},
    {"system", fn_cast<method>(zov_system), {ATOM_VARARGS}},
    {"getsystem", fn_cast<method>(zov_getsystem), {ATOM_SYMBOL}},
    {"getarch", fn_cast<method>(zov_getarch), {ATOM_SYMBOL}},
    {"runtime", fn_cast<method>(zov_runtime), {ATOM_VARARGS}},
    {"getruntime", fn_cast<method>(zov_getruntime), {ATOM_SYMBOL}},
    {"jargon", fn_cast<method>(zov_jargon), {ATOM_VARARGS}},
    {"definejargon", fn_cast<method>(zov_definejargon), {ATOM_VARARGS}},
    {"killjargon", fn_cast<method>(zov_killjargon), {}},
    {"shortcut", fn_cast<method>(zov_shortcut), {ATOM_VARARGS}},
    {"setpbs", fn_cast<method>(zov_setpbs), {ATOM_SYMBOL}},
    {"getpbs", fn_cast<method>(zov_getpbs_message), {ATOM_PRIVATE}},
    {"gettargetflags", fn_cast<method>(zov_gettargetflags), {ATOM_PRIVATE}},
    {"gettargeteditor", fn_cast<method>(zov_gettargeteditor), {ATOM_PRIVATE}},
    {"gettargetrtapp", fn_cast<method>(zov_gettargetrtapp), {ATOM_PRIVATE}},
    {"gettargetrtany", fn_cast<method>(zov_gettargetrtany), {ATOM_PRIVATE}},
    {"gettargetzfd", fn_cast<method>(zov_gettargetzfd), {ATOM_PRIVATE}},
    {"getdovastartup", fn_cast<method>(zov_getdovastartup), {ATOM_PRIVATE}},
    {"getpattr_separator", fn_cast<method>(zov_getpattr_separator), {ATOM_PRIVATE}},
    {"appsupport_path", fn_cast<method>(zov_appsupport_path), {ATOM_PRIVATE}},
    {"getenablepathcache", fn_cast<method>(zov_getenablepathcache), {ATOM_SYMBOL}},
    {"useslowbutcompletesearching", fn_cast<method>(zov_useslowbutcompletesearching), {ATOM_LONG}},
    {"sortpatcherdictonsave", fn_cast<method>(zov_sortpatcherdictonsave), {ATOM_LONG}},
    {"setdlgtofilepath", fn_cast<method>(zov_setdlgtofilepath), {ATOM_LONG}},
    {"getsetdlgtofilepath", fn_cast<method>(zov_getsetdlgtofilepath), {ATOM_SYMBOL}},
    {"setdialogpath", fn_cast<method>(zov_setdialogpath), {ATOM_SYMBOL, ATOM_SYMBOL}},
    {"safemode", fn_cast<method>(zov_safemode), {ATOM_LONG}},
    {"loadbangsuspend", fn_cast<method>(zov_loadbangsuspend), {ATOM_VARARGS_RESULT}},
    {"loadbangresume", fn_cast<method>(zov_loadbangresume), {ATOM_VARARGS_RESULT}},
    {"checkpatcherversion", fn_cast<method>(zov_checkpatcherversion), {ATOM_PRIVATE}},
    {"settranslation", fn_cast<method>(zov_settranslation), {ATOM_DEFAULT_SYMBOL}},
    {"postname", fn_cast<method>(zov_postname), {ATOM_PRIVATE}},
    {"sendattr", fn_cast<method>(zov_sendattr), {ATOM_SYMBOL, ATOM_SYMBOL}},
    {"dspstatus", fn_cast<method>(zov_dspstatus), {ATOM_VARARGS}},
    {"setcontext", fn_cast<method>(zov_setcontext), {ATOM_LONG}},
    {"usecontext", fn_cast<method>(zov_usecontext), {ATOM_LONG}},
    {"setsearchpath", fn_cast<method>(zov_setsearchpath), {ATOM_VARARGS}},
    {"setsearchpath_nonrecursive", fn_cast<method>(zov_setsearchpath_nonrecursive), {ATOM_VARARGS}},
    {"sethelppath", fn_cast<method>(zov_sethelppath), {ATOM_DEFAULT_SYMBOL}},
    {"sendapppath", fn_cast<method>(zov_sendapppath), {ATOM_SYMBOL}},
    {"addfiletosearchpath", fn_cast<method>(zov_addfiletosearchpath), {ATOM_SYMBOL}},
    {"removefilefromsearchpath", fn_cast<method>(zov_removefilefromsearchpath), {ATOM_SYMBOL}},
    {"definesniffer", fn_cast<method>(zov_definesniffer), {ATOM_VARARGS}},
    {"definekind", fn_cast<method>(zov_definekind), {ATOM_VARARGS}},
    {"fontmap", fn_cast<method>(zov_fontmap), {ATOM_SYMBOL, ATOM_SYMBOL}},
    {"genericfontmap", fn_cast<method>(zov_genericfontmap), {ATOM_SYMBOL, ATOM_SYMBOL}},
    {"savefontmap", fn_cast<method>(zov_savefontmap), {ATOM_SYMBOL, ATOM_SYMBOL}},
    {"genericsavefontmap", fn_cast<method>(zov_genericsavefontmap), {ATOM_SYMBOL, ATOM_SYMBOL}},
    {"fontinfo", fn_cast<method>(zov_fontinfo), {ATOM_LONG, ATOM_SYMBOL}},
    {"oblist", fn_cast<method>(zov_oblist), {ATOM_SYMBOL, ATOM_SYMBOL, ATOM_DEFAULT_SYMBOL}},
    {"classnamehelpcategory", fn_cast<method>(zov_classnamehelpcategory), {ATOM_SYMBOL, ATOM_SYMBOL}},
    {"texthelpcategory", fn_cast<method>(zov_texthelpcategory), {ATOM_SYMBOL, ATOM_SYMBOL}},
    {"taghelpcategory", fn_cast<method>(zov_taghelpcategory), {ATOM_SYMBOL, ATOM_SYMBOL}},
    {"generalhelpcategory", fn_cast<method>(zov_generalhelpcategory), {ATOM_SYMBOL, ATOM_SYMBOL}},
    {"categoryhelp", fn_cast<method>(zov_categoryhelp), {ATOM_SYMBOL, ATOM_SYMBOL, ATOM_SYMBOL}},
    {"purgemididevices", fn_cast<method>(zov_purgemididevices), {}},
    {"listcolorfiles", fn_cast<method>(zov_listcolorfiles), {ATOM_PRIVATE}},
    {"openlesson", fn_cast<method>(zov_openlesson), {ATOM_VARARGS}},
    {"definemodule", fn_cast<method>(zov_definemodule), {ATOM_VARARGS}},
    {"getshortcutinfo", fn_cast<method>(zov_getshortcutinfo), {ATOM_PRIVATE}},
    {"startglobalrecord", fn_cast<method>(zov_startglobalrecord_message), {}},
    {"stopglobalrecord", fn_cast<method>(zov_stopglobalrecord_message), {}},
    {"clearzovwindow", fn_cast<method>(zov_clearzovwindow), {}},
    // New-object boxes draw no border of their own: the setting is understood
    // so that old start-up files run, and ignored.
    {"newobj_border", fn_cast<method>(zov_ignored), {ATOM_VARARGS}},
    {"addobjecttocategory", fn_cast<method>(zov_addobjecttocategory), {ATOM_SYMBOL, ATOM_SYMBOL}},
    {"setbadgeforcategory", fn_cast<method>(zov_setbadgeforcategory), {ATOM_SYMBOL, ATOM_SYMBOL}},
    {"invalidaterefcache", fn_cast<method>(zov_invalidaterefcache), {}},
    {"showclue", fn_cast<method>(zov_showclue), {ATOM_VARARGS}},
    {"onlinedocsbrowser", fn_cast<method>(zov_showonlinedocsbrowser), {ATOM_VARARGS}},
    {"documentation", fn_cast<method>(zov_documentation), {ATOM_VARARGS}},
    {"setautosteptime", fn_cast<method>(zov_setautosteptime), {ATOM_LONG}},
};

// Documentation views read the "undocumented" mark: these carry 0, the
// unmarked ones none, every other message 1.
const std::unordered_set<std::string_view> &documented()
{
    // A set of views onto string literals: the literals last as long as the program, so a view
    // cannot outlive its text, which would not hold for names built at run time. Being local to
    // the function, the set is built on the first call, and later calls reuse it. Matching is
    // exact and case-sensitive, so aliases count as separate names: "launchbrowser" is listed and
    // gets 0, while "launch_browser" is not and gets 1; "htmlref" and "html_ref" differ in the
    // same way.
    static const std::unordered_set<std::string_view> names = {
        "debug", "size", "preempt", "checkpreempt", "pupdate", "quit", "clean", "getversion", "hidemenubar",
        "showmenubar", "zovinwmenu", "paths", "externs", "dumppathcache", "refresh", "sendapppath",
        "seteventinterval", "geteventinterval", "setslop", "getslop", "setpollthrottle", "getpollthrottle",
        "setqueuethrottle", "getqueuethrottle", "setsysqelemthrottle", "getsysqelemthrottle", "objectfile",
        "fileformat", "midi", "system", "getsystem", "getarch", "runtime", "getruntime", "notypeinfo",
        "launchbrowser", "htmlref", "refreshrate", "getrefreshrate", "setdefaultpatcherwidth",
        "getdefaultpatcherwidth", "setdefaultpatcherheight", "getdefaultpatcherheight", "hidecursor",
        "showcursor", "openfile", "closefile", "enablepathcache", "getenablepathcache", "appsupport_path",
        // added by the hooks
        "getsupportinfo", "buildcollective"};
    // Handed out by reference to const, so a lookup copies nothing and callers only read. A new
    // entry changes only the mark: the message itself still needs a row. Two listed names,
    // "getsupportinfo" and "buildcollective", have none in this table, so they matter only when
    // another table passes them to zov_addrows.
    return names;
}

// Names whose method gets no "undocumented" attribute at all, which differs from carrying 0: a
// reader of the attribute finds nothing there rather than a value. mark() asks this set before
// documented(), so a name put in both would stay without the attribute; at present the two sets
// share no name. Removing a name here does not make the message documented: unless it is also
// added to documented(), it falls through to 1.
const std::unordered_set<std::string_view> &unmarked()
{
    // Membership goes by name alone and says nothing about the handler. "setillustrationmode" is
    // listed although its row uses the empty handler, while "dspstatus" has a handler of its own;
    // both end up without the attribute. A misspelt entry raises no error: it matches no row, and
    // the message meant by it receives 1.
    static const std::unordered_set<std::string_view> names = {
        "dspstatus", "sendtonamed", "purgemididevices", "setillustrationmode", "setautosteptime",
        "vstscan_getprogress", "vstscan_gettooltip", "gettargetflags", "gettargeteditor", "gettargetrtapp",
        "gettargetrtany", "gettargetzfd", "getdovastartup", "postobjectcasts", "runfuzzyfloatcmptests",
        "definemodule", "getshortcutinfo", "startglobalrecord", "stopglobalrecord"};
    return names;
}

// Attaches the documentation mark to one message of the class. The mark belongs to the object that
// stands for the method, not to the class, so the method must already be there when this runs.
// Three outcomes are possible: "crash" is in neither set and gets 1, "debug" is in documented()
// and gets 0, and "dspstatus" is in unmarked() and is left bare. The name must not be null, since
// the sets are searched with a string_view built from it, which reads up to the terminating zero.
void mark(t_class *c, const char *name)
{
    // The lookup goes by symbol, and gensym yields the same symbol for equal text, so the literal
    // from the row leads to the method added under that name. It is the name that is looked up and
    // not the function pointer, which is how rows that share zov_ignored are told apart.
    t_object *mo = class_getmethod_object(c, gensym(name));
    // A missing method object ends the matter quietly: no mark is set and registration goes on
    // with the next row. The null test comes first, so in that case neither set is consulted. Both
    // ways out are taken before an attribute is created, so there is nothing to free here.
    if (!mo || unmarked().count(name))
        return;
    // The sense is inverted: being found in documented() gives 0, not being found gives 1.
    // "openfile" is found, so count() is 1 and the value 0; "openfilefront" is not, so count() is
    // 0 and the value 1. A new message therefore counts as undocumented until its name is listed.
    // The attribute goes straight to the method object, and no pointer to it is kept here.
    object_addattr(mo, attribute_new_long("undocumented", _sym_long, 0, documented().count(name) ? 0 : 1));
}

}

// The shared handler for messages the class accepts and does nothing with. It declares only the
// object, while its rows range from no arguments to four longs or a whole list; fn_cast drops the
// signature, and the row's type codes, not this parameter list, describe what a sender passes. The
// body must therefore not depend on any argument. Nor does it answer: "getfloatzovwindow" takes a
// symbol, but this handler sends nothing to it.
void zov_ignored(t_object *)
{
}

// Registers a run of rows on a class and marks each one as soon as it is added. The caller passes
// the exact number of rows, as the table has no end marker; a count of 0 adds nothing and reads
// nothing. Each name must be a real string, and each type list must hold its codes from the front,
// with zeros after them. The class has to exist already: zov_initclass gets here, through
// zov_addmessages, after class_new and before class_register.
void zov_addrows(t_class *c, const zov_message_row *rows, size_t count)
{
    // Adding and marking alternate, row by row, rather than running as two passes. A mark depends
    // on the row's own name and not on its neighbours, so moving a row to another group leaves its
    // mark as it was.
    for (size_t i = 0; i < count; ++i) {
        const zov_message_row &r = rows[i];
        // All seven slots are passed whatever the row uses, because slots left out of an
        // initialiser are zero and the first zero ends the list. "goto" names three longs, so the
        // call gets those three, then four zeros from the row and the final 0. "clean" has empty
        // braces, so its first code is already 0 and it takes no arguments. The literal 0 at the
        // end matters to a row that fills all seven slots, which has no zero of its own. Widening
        // the types array means passing the new slots here as well.
        class_addmethod(c, r.fn, r.name, r.types[0], r.types[1], r.types[2], r.types[3], r.types[4], r.types[5],
                        r.types[6], 0);
        // Must follow class_addmethod for the same row: with the two calls swapped, the lookup
        // inside mark() would come before the method exists, and the message would go without its
        // mark and without any error.
        mark(c, r.name);
    }
}

// Adds the class's own table; the messages of the preferences and of other modules come in by
// separate functions. It keeps no record of having run, so calling it once per class is up to the
// caller: zov_initclass returns early when the class already exists. There it runs before the
// attributes and the registration hooks, so those find these messages in place.
void zov_addmessages(t_class *c)
{
    // std::size takes the row count from the array's type, so adding or deleting a row needs no
    // number changed elsewhere. This works only where the array itself is visible: inside
    // zov_addrows the table is a plain pointer and its length is lost, which is why the count
    // travels beside it.
    zov_addrows(c, s_rows, std::size(s_rows));
}
