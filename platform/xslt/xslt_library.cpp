/*
 * Opens libxml2 and libxslt at run time and collects their entry points in one table, handed out
 * complete or not at all.
 */
#include "platform/xslt/xslt_library.h"

#include <dlfcn.h>

namespace {

// The field's own type sets the cast. For a variable, dlsym gives its address, which is why two
// fields are pointers to function pointers.
template <typename F>
bool bind(void *library, F &call, const char *name)
{
    call = reinterpret_cast<F>(dlsym(library, name));
    return call != nullptr;
}

const xslt_calls *open_library()
{
    void *xml = dlopen("libxml2.so.2", RTLD_NOW | RTLD_LOCAL);
    void *xslt = xml ? dlopen("libxslt.so.1", RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!xslt)
        return nullptr;
    // Static, because the returned pointer outlives this call.
    static xslt_calls c{};
    // Stops at the first missing symbol; the half-filled table is then withheld.
    const bool all =
        bind(xml, c.read_file, "xmlReadFile") && bind(xml, c.free_doc, "xmlFreeDoc") && bind(xml, c.free, "xmlFree") &&
        bind(xslt, c.load_stylesheet_pi, "xsltLoadStylesheetPI") &&
        bind(xslt, c.free_stylesheet, "xsltFreeStylesheet") &&
        bind(xslt, c.new_transform_context, "xsltNewTransformContext") &&
        bind(xslt, c.free_transform_context, "xsltFreeTransformContext") &&
        bind(xslt, c.apply_stylesheet_user, "xsltApplyStylesheetUser") &&
        bind(xslt, c.save_result_to_string, "xsltSaveResultToString") &&
        bind(xslt, c.new_security_prefs, "xsltNewSecurityPrefs") &&
        bind(xslt, c.free_security_prefs, "xsltFreeSecurityPrefs") &&
        bind(xslt, c.set_security_prefs, "xsltSetSecurityPrefs") &&
        bind(xslt, c.security_forbid, "xsltSecurityForbid") &&
        bind(xslt, c.set_ctxt_security_prefs, "xsltSetCtxtSecurityPrefs") &&
        bind(xslt, c.set_loader_func, "xsltSetLoaderFunc") &&
        bind(xslt, c.default_loader, "xsltDocDefaultLoader");
    return all ? &c : nullptr;
}

} // namespace

// Opened once, by the first transformation, and kept.
const xslt_calls *xslt_library(void)
{
    // A failure is kept as well: after a null, later calls do not try again.
    static const xslt_calls *const calls = open_library();
    return calls;
}
