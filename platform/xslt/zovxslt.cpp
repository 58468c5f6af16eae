// "zovxslt": reference pages and tutorials as HTML. Documents and their
// stylesheets are read from files only: nothing is fetched from the
// network, and a stylesheet may not write files or folders.
#include "platform/xslt/zovxslt.h"

#include "core/object/messages/dispatch.h"
#include "platform/xslt/xslt_library.h"
#include "zov/class.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

// Null until zovxslt_initclass has registered the class; zovxslt_new allocates from it.
t_class *s_class = nullptr;
xsltDocLoaderFunc s_default_loader = nullptr;

// Every document a transformation loads (the stylesheet, its imports,
// document()) is parsed without network access.
xmlDocPtr nonet_loader(const xmlChar *uri, xmlDictPtr dict, int options, void *ctxt, xsltLoadType type)
{
    // The flag is added to the options libxslt chose, which stay in force.
    return s_default_loader(uri, dict, options | XML_PARSE_NONET, ctxt, type);
}

const xslt_calls *ready_library()
{
    // The initializer runs once, even with several threads calling, and a null library is
    // remembered too.
    static const xslt_calls *const calls = [] {
        const xslt_calls *c = xslt_library();
        if (c) {
            // Saved before the hook is installed, since nonet_loader calls through it.
            s_default_loader = *c->default_loader;
            c->set_loader_func(nonet_loader);
        }
        return c;
    }();
    return calls;
}

// An empty string stands for each failure: a null path, one too long for the buffer, or one that
// cannot be conformed.
std::string posix_of(const char *pathname)
{
    char out[MAX_PATH_CHARS];
    if (!pathname || std::strlen(pathname) >= MAX_PATH_CHARS ||
        path_nameconform(pathname, out, pathstyle_native, pathform_posix))
        return {};
    return out;
}

// Runs the stylesheet that the document names in its own processing instruction. The text comes
// back in a sysmem block, so the caller never has to deal with libxml2's allocator; null means
// that some step failed.
char *transform(const xslt_calls &x, const std::string &file, const char **params)
{
    // This read does not pass through nonet_loader, so it needs the flag itself.
    xmlDocPtr doc = x.read_file(file.c_str(), nullptr, XML_PARSE_NONET);
    if (!doc)
        return nullptr;
    char *out = nullptr;
    if (xsltStylesheetPtr style = x.load_stylesheet_pi(doc)) {
        xsltSecurityPrefsPtr prefs = x.new_security_prefs();
        xsltTransformContextPtr ctxt = prefs ? x.new_transform_context(style, doc) : nullptr;
        if (ctxt) {
            // Has to be in place before the stylesheet is applied, as the checks happen while it
            // runs.
            for (xsltSecurityOption o : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                         XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
                x.set_security_prefs(prefs, o, x.security_forbid);
            x.set_ctxt_security_prefs(prefs, ctxt);
            if (xmlDocPtr result = x.apply_stylesheet_user(style, doc, params, nullptr, nullptr, ctxt)) {
                xmlChar *text = nullptr;
                int length = 0;
                // Success with a null text also leaves the answer null.
                if (x.save_result_to_string(&text, &length, result, style) == 0 && text) {
                    // One byte more for the terminator: 5 bytes of text take 6, with the 0 at
                    // index 5.
                    out = static_cast<char *>(sysmem_newptr(length + 1));
                    if (out) {
                        std::memcpy(out, text, static_cast<size_t>(length));
                        out[length] = 0;
                    }
                }
                if (text)
                    (*x.free)(text);
                x.free_doc(result);
            }
            x.free_transform_context(ctxt);
        }
        // The context refers to these preferences, so they go after it.
        if (prefs)
            x.free_security_prefs(prefs);
        x.free_stylesheet(style); // with the stylesheet document it read
    }
    x.free_doc(doc);
    return out;
}

void *zovxslt_new()
{
    return object_alloc(s_class);
}

// The parameters go to libxslt as they are: names and values in turn, ended by a null, each value
// evaluated as an XPath expression.
char *zovxslt_xsltproc(t_object *, const char *document, const char **params)
{
    // Also installs the loader, so it must come before the first transformation.
    const xslt_calls *x = ready_library();
    const std::string file = posix_of(document);
    if (!x || file.empty())
        return nullptr;
    return transform(*x, file, params);
}

} // namespace

extern "C" void zovxslt_initclass(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        t_class *c = class_new("zovxslt", fn_cast<method>(zovxslt_new), nullptr, sizeof(t_object), nullptr, 0);
        if (!c)
            return;
        class_addmethod(c, fn_cast<method>(zovxslt_xsltproc), "xsltproc", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
        // Set last, so a failed class_new leaves it null; the once flag is then spent and later
        // calls do not retry.
        s_class = c;
    });
}
