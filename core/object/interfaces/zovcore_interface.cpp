#include "core/object/interfaces/zovcore_interface.h"

#include "core/object/classes/class_attrs_waiting.h"
#include "core/object/classes/external_load.h"

#include "core/object/interfaces/logging_support.h"
#include "core/object/messages/dispatch.h"
#include "core/path/collectives/xpcoll.h"
#include "patcher/styles/dynamiccolor.h"
#include "patcher/styles/style_attr.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/param_global.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/wiretap.h"
#include "zov/parameter.h"
#include "zov/parameter_map.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr size_t kOuchTextSize = 256; // alerts hold at most 255 characters

// Hook calls and hook changes are serialised, so removing a hook waits for
// a call that is running it.
std::mutex s_hook_mutex;
zovcore_posthook s_hook = nullptr;
void *s_hook_context = nullptr;
// Whether a hook is set, read without the lock: a post with no hook to run
// takes no lock. A post that sees it set still reads the hook under the lock.
std::atomic<bool> s_hooked{false};

// Set while this thread asks an object for its post name: a "postname"
// method that posts gets the class name for that row instead of recursing.
thread_local bool t_asking_postname = false;

symbol *answered_postname(t_object *x)
{
    if (t_asking_postname || dispatch_call_unanswered(x, _sym_postname))
        return nullptr;
    t_asking_postname = true;
    symbol *s = nullptr;
    object_method_imp(x, _sym_postname, &s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    t_asking_postname = false;
    return s && s->s_name && s->s_name[0] ? s : nullptr;
}

// The object's answer to "postname", else the class name of its box (a
// patcher's shows as "patcher": *patcher is set). Before the kernel's
// symbols exist there are neither methods to ask nor boxes.
symbol *display_symbol(t_object *x, bool *patcher)
{
    *patcher = false;
    if (!x || !object_valid(x) || !x->o_messlist)
        return nullptr;
    symbol *s = nullptr;
    if (_common_symbols) {
        s = answered_postname(x);
        if (s)
            return s;
        s = object_boxclassname(x, 0);
        // Symbols are unique: the pointer says what the name would.
        *patcher = s && s == _sym_jpatcher;
    } else {
        s = object_classname(x);
        *patcher = s && s->s_name && std::strcmp(s->s_name, "jpatcher") == 0;
    }
    if (!s || !s->s_name) {
        *patcher = false;
        return nullptr;
    }
    return s;
}

// The length of text without its trailing carriage returns and line feeds.
int row_length(const char *text)
{
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r'))
        --n;
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

long log_level_of_kind(long kind)
{
    switch (kind) {
    case POST_KIND_ERROR:
    case POST_KIND_BUG:
        return ZOVLOG_LEVEL_ERROR;
    case POST_KIND_WARNING:
        return ZOVLOG_LEVEL_WARN;
    default:
        return ZOVLOG_LEVEL_INFO;
    }
}

// Answers until the application registers its own table: console rows go
// to the log, everything else does nothing and reports "none" or failure.
class zovcore_default_interface final : public zovcore_interface {
public:
    constexpr zovcore_default_interface() = default;

    long attribute_isstyleattr(t_object *attr) override { return ::attribute_isstyleattr(attr); }
    long class_buildprototype(zovclass *) override { return 0; }
    // No prototypes without the application: every class has an empty one.
    dictionary *class_cloneprototype(zovclass *) override
    {
        dictionary *d = dictionary_new();
        if (d)
            dictionary_readonly(d, 1);
        return d;
    }
    long class_parameter_init(zovclass *c) override { return ::class_parameter_init(c); }
    long dictionary_copyunique_defaults(dictionary *, zovclass *) override { return 0; }
    t_object *event_getproject(t_object **project) override
    {
        if (project)
            *project = nullptr;
        return nullptr;
    }
    short event_locatefile_collectiveload(char *f, short *p, uint32_t *t, const uint32_t *l, short n) override
    {
        return xpcoll_event_locatefile_collectiveload(f, p, t, l, n);
    }
    short external_load(const char *f, short p, symbol *s) override { return ::external_load(f, p, s); }
    void filepreferences_update() override {}
    long isnewex(t_object *) override { return 0; }
    t_object *jbox_get_object(t_object *box) override { return jbox_getobject(box); }
    void loadbang_clearqueue() override {}
    void loadbang_dequeue() override {}
    long loader_setdisablesetoldreadatom(long) override { return 0; }
    void loader_setpath(uint32_t, short) override {}
    void *zov_unlockoverdrive(t_object *, long) override { return nullptr; }
    void object_consolepurge(t_object *) override {}
    long object_parameter_alloc(t_object *x) override { return ::object_parameter_alloc(x); }

    void object_poststring(t_object *x, long kind, long flags, const char *text) override
    {
        if (text)
            zovcore_default_postrow(x, kind, flags, zovcore_postname(x), text);
    }

    void *object_refpage_get_class_info_fromclassname(symbol *) override { return nullptr; }
    t_object *object_reveal(t_object *, long) override { return nullptr; }

    // No window can show these: they become error rows.
    void ouchstring(const char *fmt, va_list args) override
    {
        if (!fmt)
            return;
        char buf[kOuchTextSize];
        zov_vformat(buf, sizeof buf, fmt, args);
        object_poststring(nullptr, POST_KIND_ERROR, POST_ROWFLAGS_FORMATTED, buf);
    }
    void object_error_obtrusive(t_object *x, const char *fmt, va_list args) override
    {
        object_post_va(x, POST_KIND_ERROR, fmt, args);
    }

    short packages_getpackagepath_caseinsensitive(const char *) override { return 0; }
    const char **packages_getsearchpaths() override
    {
        static const char *names[] = {"devices", "examples", "extensions", "externals", "patchers",
                                      "help", "interfaces", "java-classes", "jsextensions", "jsui",
                                      "media", "misc", "docs", "lessons", "clippings",
                                      "javascript", "code", "extras", "tours", "object-icons",
                                      "ad", nullptr};
        return names;
    }
    void packages_path_build() override {}
    void packages_resume_startup() override {}
    long packages_suspend_startup() override { return -1; }
    void packages_handlesupportfolder(short) override {}
    // At shut-down the host-theme colours are no longer found by name.
    void parameter_free() override { param_global_reset_current_colors(); }
    void parameter_map_global_midievent(_midi_eventnotification *event) override
    {
        ::parameter_map_global_midievent(event);
    }
    t_object *primload(const char *, short) override { return nullptr; }
    long single_check() override { return 0; }
    short textpreferences_default(short) override
    {
        bug("textprefernces_default: not longer supported");
        return -1;
    }
    int wiretap_redraw() override
    {
        ::wiretap_redraw();
        return 0;
    }
    void zovwindow_showoutput(t_object *) override {}
    t_object *popup_new() override { return nullptr; }
    void popup_free(t_object *) override {}
    void popup_show(t_object *, t_object *, const char *) override {}
    void zovwindowcontroller_showstandalone() override {}
    void zovwindowcontroller_showstandalone_frominterface() override {}
    long class_attr_dynamiccolor_init(zovclass *c, symbol *attrname, long flags) override
    {
        return ::class_attr_dynamiccolor_init(c, attrname, flags);
    }
    void object_dynamiccolor_postprocess(t_object *x, dictionary *d) override
    {
        ::object_dynamiccolor_postprocess(x, d);
    }
};

constinit zovcore_default_interface s_default_interface;

// Set at early start-up, before other threads exist; read from any thread.
constinit std::atomic<zovcore_interface *> s_zovcore_interface{&s_default_interface};

zovcore_interface *table()
{
    return s_zovcore_interface.load(std::memory_order_acquire);
}

}

const char *zovcore_postname(t_object *x)
{
    bool patcher = false;
    symbol *s = display_symbol(x, &patcher);
    if (patcher)
        return "patcher";
    return s ? s->s_name : "";
}

symbol *zovcore_postname_symbol(t_object *x)
{
    bool patcher = false;
    symbol *s = display_symbol(x, &patcher);
    return patcher ? gensym("patcher") : s;
}

void zovcore_default_postrow(t_object *x, long kind, long flags, const char *name, const char *text)
{
    if (!text)
        return;
    zovlogger_logtext(log_level_of_kind(kind), text, static_cast<size_t>(row_length(text)));
    if (!s_hooked.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(s_hook_mutex);
    if (s_hook)
        s_hook(s_hook_context, x, kind, flags, name ? name : "", text);
}

zovcore_posthook zovcore_default_set_posthook(zovcore_posthook hook, void *context, void **previous_context)
{
    std::lock_guard<std::mutex> lock(s_hook_mutex);
    zovcore_posthook previous = s_hook;
    if (previous_context)
        *previous_context = s_hook_context;
    s_hook = hook;
    s_hook_context = hook ? context : nullptr;
    s_hooked.store(hook != nullptr, std::memory_order_release);
    return previous;
}

extern "C" {

void zovcore_set_interface(zovcore_interface *t)
{
    // Classes registered under the table going out get its prototypes.
    class_attrs_finish_all();
    s_zovcore_interface.store(t ? t : &s_default_interface, std::memory_order_release);
}

zovcore_interface *zovcore_get_interface(void)
{
    return table();
}

zovcore_interface *zovcore_builtin_interface(void)
{
    return &s_default_interface;
}

long zovcore_attribute_isstyleattr(t_object *attr) { return table()->attribute_isstyleattr(attr); }
long zovcore_class_buildprototype(zovclass *c) { return table()->class_buildprototype(c); }
dictionary *zovcore_class_cloneprototype(zovclass *c) { return table()->class_cloneprototype(c); }
long zovcore_class_parameter_init(zovclass *c) { return table()->class_parameter_init(c); }
long zovcore_dictionary_copyunique_defaults(dictionary *d, zovclass *c)
{
    return table()->dictionary_copyunique_defaults(d, c);
}
t_object *zovcore_event_getproject(t_object **project) { return table()->event_getproject(project); }
short zovcore_external_load(const char *filename, short path, symbol *classname)
{
    return table()->external_load(filename, path, classname);
}
long zovcore_isnewex(t_object *x) { return table()->isnewex(x); }
t_object *zovcore_jbox_get_object(t_object *box) { return table()->jbox_get_object(box); }
void zovcore_loader_setpath(uint32_t type, short path) { table()->loader_setpath(type, path); }
void zovcore_object_consolepurge(t_object *x) { table()->object_consolepurge(x); }
long zovcore_object_parameter_alloc(t_object *x) { return table()->object_parameter_alloc(x); }
void zovcore_object_poststring(t_object *x, long kind, long flags, const char *text)
{
    table()->object_poststring(x, kind, flags, text);
}
void *zovcore_object_refpage_get_class_info_fromclassname(symbol *classname)
{
    return table()->object_refpage_get_class_info_fromclassname(classname);
}
t_object *zovcore_object_reveal(t_object *x, long openview) { return table()->object_reveal(x, openview); }

void zovcore_ouchstring(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    table()->ouchstring(fmt, ap);
    va_end(ap);
}

void zovcore_object_error_obtrusive(t_object *x, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    table()->object_error_obtrusive(x, fmt, ap);
    va_end(ap);
}

void zovcore_packages_resume_startup(void) { table()->packages_resume_startup(); }
void zovcore_packages_handlesupportfolder(short path) { table()->packages_handlesupportfolder(path); }

long zovcore_parameter_free(void)
{
    table()->parameter_free();
    return 0;
}

void zovcore_parameter_map_global_midievent(_midi_eventnotification *event)
{
    table()->parameter_map_global_midievent(event);
}
int zovcore_wiretap_redraw(void) { return table()->wiretap_redraw(); }
void zovcore_zovwindow_showoutput(t_object *x) { table()->zovwindow_showoutput(x); }
t_object *zovcore_popup_new(void) { return table()->popup_new(); }
void zovcore_popup_free(t_object *popup) { table()->popup_free(popup); }
void zovcore_popup_show(t_object *popup, t_object *x, const char *text) { table()->popup_show(popup, x, text); }
void zovcore_zovwindowcontroller_showstandalone(void) { table()->zovwindowcontroller_showstandalone(); }
long zovcore_class_attr_dynamiccolor_init(zovclass *c, symbol *attrname, long flags)
{
    return table()->class_attr_dynamiccolor_init(c, attrname, flags);
}
void zovcore_object_dynamiccolor_postprocess(t_object *x, dictionary *d)
{
    table()->object_dynamiccolor_postprocess(x, d);
}
// A colour attribute that follows no theme colour until it is given one:
// its default theme colour is the empty symbol.
long zovcore_class_attr_dynamiccolor_flags(zovclass *c, const char *attrname)
{
    t_symbol *name = gensym(attrname ? attrname : "");
    if (c && class_attr_get(c, name)) {
        t_atom empty;
        atom_setsym(&empty, _sym_nothing);
        class_attr_addattr_atoms(c, name, "dynamiccolor_default", _sym_symbol, 0, 1, &empty);
    } else {
        error("class_attr_addattr: error, class %s does not have attr %s",
              c && c->c_sym ? c->c_sym->s_name : "", attrname ? attrname : "");
    }
    return table()->class_attr_dynamiccolor_init(c, name, 0);
}

}
