// HTML of a reference page, vignette or tutorial for the documentation
// pages: the document is found on the search path and handed to the XSLT
// processor with the folders its stylesheets need, relative to the
// application's "interfaces/xslt" folder.
#include "database/docs/unibrowser_communicator.h"

#include "core/path/files/locatefile.h"
#include "core/path/paths/path_relative.h"
#include "platform/xslt/zovxslt.h"
#include "zov/charset.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/refpage.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns a document name into a dictionary of HTML. The name is settled and located first, which
// gives the folder id that the path helpers then turn into stylesheet parameters. Those helpers
// report failure as an empty string or a zero id. The processor object lives for a single call,
// and a null result covers a refused name, a document not found and a transformation that gave no
// text.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// An empty file name gives the path of the folder itself, as fileurl needs; the result is empty
// when the id is 0 or a conversion fails.
std::string slash_path(short folder, const char *file)
{
    char name[MAX_PATH_CHARS] = "", slashed[MAX_PATH_CHARS] = "";
    if (!folder || path_topathname(folder, file, name) != 0 ||
        path_nameconform(name, slashed, pathstyle_native, pathform_posix) != 0)
        return {};
    return slashed;
}

// A double-quoted text ending in a slash, URL-encoded inside the quotes.
std::string quoted(const std::string &text)
{
    std::string t = text;
    if (t.empty() || t.back() != '/')
        t += '/';
    // URL encoding turns a byte into at most three characters, so 4 bytes need up to 12 and a
    // closing zero.
    std::vector<char> encoded(3 * t.size() + 1);
    if (charset_urlencode(t.c_str(), encoded.data()) != 0)
        return "\"\"";
    return std::string("\"") + encoded.data() + "\"";
}

// The folder relative to another one, or empty.
std::string relative(short from, short folder)
{
    char full[MAX_PATH_CHARS] = "", rel[MAX_PATH_CHARS] = "";
    if (!from || !folder || path_topathname(folder, "", full) != 0 || path_torelativepath(from, full, rel) != 0)
        return {};
    return rel;
}

short subfolder(short parent, const char *name)
{
    short found = 0;
    if (!parent || path_getpath(parent, name, &found) != 0)
        return 0;
    return found;
}

} // namespace

extern "C" t_dictionary *unibrowser_communicator_dohtmlforxmldoc(const char *docname)
{
    if (!docname)
        return nullptr;
    char name[512];
    std::snprintf(name, sizeof name, "%s", docname);
    short folder = 0;
    uint32_t type = 0;
    if (const char *ref = std::strstr(name, ".zovref.xml")) {
        // The search gets a copy because it may write over its buffer, while ref still points into
        // name.
        char probe[MAX_PATH_CHARS];
        std::snprintf(probe, sizeof probe, "%s", name);
        if (locatefile_extended_flags(probe, &folder, &type, nullptr, 0, LOCATEFILE_NO_PATCHER_FOLDER) != 0) {
            // Only a name not found as given is mapped: "a.zovref.xml" has the base "a", and if
            // that maps to "b", the second search is for "b.zovref.xml".
            const std::string base(name, static_cast<size_t>(ref - name));
            t_symbol *refname = object_refpage_objname2objname(sym(base.c_str()));
            std::snprintf(name, sizeof name, "%s.zovref.xml", refname ? refname->s_name : base.c_str());
        }
    } else if (!std::strstr(name, ".zovvig.xml") && !std::strstr(name, ".zovtut.xml")) {
        return nullptr;
    }
    char found[MAX_PATH_CHARS];
    std::snprintf(found, sizeof found, "%s", name);
    // A page is the search path's, not one beside a patcher being loaded.
    if (locatefile_extended_flags(found, &folder, &type, nullptr, 0, LOCATEFILE_NO_PATCHER_FOLDER) != 0)
        return nullptr;
    short interfaces = 0;
    const short xslt = path_sysnameinpath("interfaces", &interfaces) == 0 ? subfolder(interfaces, "xslt") : 0;
    if (!xslt)
        return nullptr;
    // Runs before object_new, which looks the class up by name.
    zovxslt_initclass();
    auto *processor = static_cast<t_object *>(object_new(sym("nobox"), sym("zovxslt")));
    if (!processor)
        return nullptr;
    short docs = 0;
    const short refpages = path_sysnameinpath("docs", &docs) == 0 ? subfolder(docs, "refpages") : 0;
    const std::string thisdir = quoted(relative(xslt, folder)), xsltdir = quoted(relative(folder, xslt)),
                      factorydir = refpages ? quoted(relative(xslt, refpages)) : "\"\"",
                      fileurl = "\"file://" + quoted(slash_path(folder, "")).substr(1);
    // The array borrows the strings' characters, so all four must outlive the xsltproc call; the
    // null ends the name and value pairs.
    const char *params[] = {"thisdir", thisdir.c_str(),       "xsltdir", xsltdir.c_str(),
                            "factorydir", factorydir.c_str(), "fileurl", fileurl.c_str(), nullptr};
    const std::string document = slash_path(folder, found);
    char *html = document.empty() ? nullptr
                                  : static_cast<char *>(object_method(processor, sym("xsltproc"), document.c_str(), params));
    t_dictionary *d = nullptr;
    if (html) {
        d = dictionary_new();
        if (d)
            dictionary_appendstring(d, sym("html"), html);
        // Freed even when dictionary_new failed, since this function owns the returned text.
        sysmem_freeptr(html);
    }
    object_free(processor);
    return d;
}
