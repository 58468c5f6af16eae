/*
 * Starts the server on behalf of the first frame that asks and answers whether it is in use.
 * halyx_initialize checks the package, finds the rules, makes the server and then applies the
 * frame's options to its endpoint. The three query functions are bound to symbols, so other code
 * can find them by name without linking to this bundle. They read the shared tables and answer 0
 * when there are none.
 */
#include "halyx_initialize.h"

#include "halyx_global.h"
#include "halyx_logging.h"
#include "hlx_log.h"
#include "zov/dictionary_text.h"
#include "zov/packages.h"
#include "zov/post.h"

#include <dlfcn.h>

#include <filesystem>
#include <utility>

// The package database is the application's: a host of the kernel alone
// has no packages.
#pragma weak packages_getpackagepath

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The package's version, or null with the reason posted.
t_symbol *package_version()
{
    // A weak function that was not found has a null address, so a host without packages takes the
    // same path as a missing package.
    const short folder = packages_getpackagepath ? packages_getpackagepath("Ostra") : 0;
    if (!folder) {
        error("Ostra package is not installed");
        return nullptr;
    }
    t_dictionary *info = nullptr;
    t_symbol *version = nullptr;
    if (dictionary_read("package-info.json", folder, &info) == ERR_NONE && info &&
        dictionary_getsym(info, sym("version"), &version) != ERR_NONE)
        version = nullptr;
    if (version && !version->s_name[0])
        version = nullptr;
    if (info)
        object_free(info);
    // An unreadable file, a missing "version" and an empty one all end here with the same message.
    if (!version)
        error("Ostra package does not have a properly formatted package-info.json file");
    return version;
}

long option(t_dictionary *d, const char *key, long fallback)
{
    // Starts as the fallback and the lookup's result is not checked, so a missing key relies on
    // dictionary_getlong leaving it alone.
    t_atom_long value = fallback;
    if (d)
        dictionary_getlong(d, sym(key), &value);
    return (long)value;
}

void bind(const char *name, void *fn)
{
    // s_thing holds a function's address here, not an object: a reader must cast it back to the
    // right signature and never send it messages.
    sym(name)->s_thing = static_cast<t_object *>(fn);
}

} // namespace

std::string halyx_rules_resource()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&halyx_rules_resource), &info) || !info.dli_fname)
        return {};
    // BUNDLE.zvo/Contents/Linux/BUNDLE.so: the resources sit beside BUNDLE.zvo.
    std::filesystem::path bundle = std::filesystem::path(info.dli_fname).parent_path().parent_path().parent_path();
    // For example, /p/externals/X.zvo/Contents/Linux/X.so gives the bundle /p/externals/X.zvo and
    // the rules /p/externals/resources/a_priori.json.
    std::filesystem::path rules = bundle.parent_path() / "resources" / "a_priori.json";
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as no file instead of throwing.
    return std::filesystem::is_regular_file(rules, ec) ? rules.string() : std::string();
}

long halyx_initialize(t_dictionary *d)
{
    // Later frames leave here, so only the options of the frame that makes the server take effect.
    if (halyx_get_global_singleton())
        return 0;
    HLXInitialize();
    for (const char *name : {"halyx_global", "halyx_add_connection", "halyx_remove_connection",
                             "halyx_client_data_added", "halyx_client_data_changed", "halyx_client_data_removed",
                             "halyx_orientation"})
        sym(name);
    // Must come before "loglevel" is read, because it resets the level.
    halyx_log_define_preferences();
    if (d && dictionary_hasentry(d, sym("loglevel")))
        halyx_log_set_level(option(d, "loglevel", 0));
    const long dumpreceived = option(d, "dumpreceived", 0), dumpsent = option(d, "dumpsent", 0),
               debugprint = option(d, "debugprint", 0), sendpings = option(d, "sendpings", 1),
               validateosc = option(d, "validateosc", 0);

    t_symbol *version = package_version();
    if (!version)
        return 1;
    std::string rules = halyx_rules_resource();
    // Missing rules do not stop the start. The flag is static, so frames that try again do not
    // repeat the warning.
    static bool warned = false;
    if (rules.empty() && !std::exchange(warned, true))
        object_warn(nullptr, "a_priori.json not found");
    t_halyx_global *x = halyx_global_create(version, rules);
    if (!x)
        return 1;
    x->endpoint->dumpreceived = (int)dumpreceived;
    x->endpoint->dumpsent = (int)dumpsent;
    x->endpoint->debugprint = (int)debugprint;
    x->endpoint->sendpings = (int)sendpings;
    HLXEndpoint_SetValidateOutgoingOSC(x->endpoint, (int)validateosc);
    bind("class_is_ostra_aware", reinterpret_cast<void *>(&class_is_ostra_aware));
    bind("ostra_is_active", reinterpret_cast<void *>(&ostra_is_active));
    bind("ostra_has_session", reinterpret_cast<void *>(&ostra_has_session));
    return 0;
}

long class_is_ostra_aware(t_symbol *classname)
{
    halyx_tables *t = halyx_tables_get();
    return t && classname && t->supported.count(classname) ? 1 : 0;
}

long ostra_is_active(t_object *patcher)
{
    halyx_tables *t = halyx_tables_get();
    if (!t)
        return 0;
    // A null patcher asks about the server as a whole. Otherwise find is used rather than [], so
    // that asking about an unknown patcher adds no entry.
    if (!patcher)
        return t->session_count > 0;
    auto found = t->patcher_counts.find(patcher);
    return found != t->patcher_counts.end() && found->second > 0;
}

long ostra_has_session()
{
    halyx_tables *t = halyx_tables_get();
    return t && t->session_count > 0;
}
