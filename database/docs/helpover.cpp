// Least form of the help overlay: made by name with the owner view, the
// class name space, the operator box, the operator's name and its
// description (passed directly), it opens the operator's help patcher
// "NAMESPACE-NAME.zovhelp" when one is on the search path. The balloon
// shown otherwise is not built yet: no overlay is made.
#include "database/docs/helpover.h"
#include "database/docs/tabmenu.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/linklist.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/xmltree.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

t_class *s_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

void *helpover_new(t_object *, t_symbol *classnamespace, t_object *, t_symbol *name, const char *)
{
    if (!name)
        return nullptr;
    char file[MAX_PATH_CHARS];
    std::snprintf(file, sizeof file, "%s-%s.zovhelp", classnamespace ? classnamespace->s_name : "",
                  map_objectname_to_filename(name)->s_name);
    short folder = 0;
    uint32_t type = 0;
    if (locatefile_extended(file, &folder, &type, nullptr, 0) != 0)
        return nullptr;
    t_atom args[9];
    for (int i = 0; i < 9; ++i) {
        char arg[4];
        std::snprintf(arg, sizeof arg, "#%d", i + 1);
        atom_setsym(args + i, sym(arg));
    }
    return nameload(file, 9, args, 1);
}

// Pieces joined by one blank; runs of blanks, tabs and line ends become
// one blank; double quotes become single ones.
void gather(const char *text, std::string &out)
{
    if (!text)
        return;
    if (!out.empty() && out.back() != ' ')
        out += ' ';
    for (const char *c = text; *c; ++c) {
        if (std::isspace(static_cast<unsigned char>(*c))) {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += *c == '"' ? '\'' : *c;
        }
    }
}

} // namespace

extern "C" {

void helpover_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("helpover", fn_cast<method>(helpover_new), nullptr, sizeof(t_object), nullptr,
                           ATOM_PRIVATE, 0);
    class_register(sym("nobox"), c);
    s_class = c;
}

long helpover_strip_tags(const char *description, char *output)
{
    if (!description || !output)
        return -1;
    const size_t length = std::strlen(description);
    std::vector<char> wrapped(length + 15 + 1);
    std::snprintf(wrapped.data(), wrapped.size(), "<desc>%s</desc>", description);
    auto *doc = static_cast<t_object *>(object_new(sym("nobox"), sym("xmltree_document")));
    if (!doc)
        return -1;
    long r = -1;
    const long parsed = static_cast<long>(reinterpret_cast<t_ptr_int>(
        object_method(doc, sym("readbuffer"), wrapped.data(), static_cast<long>(std::strlen(wrapped.data())))));
    // Markup that does not parse is not reduced.
    auto *texts = parsed == 0
                      ? static_cast<t_linklist *>(object_method(doc, sym("getelementsbytagname"), sym("text")))
                      : nullptr;
    if (texts) {
        std::string plain;
        for (long i = 0, n = linklist_getsize(texts); i < n; ++i)
            gather(static_cast<t_xmltree_charnode *>(linklist_getindex(texts, i))->data, plain);
        while (!plain.empty() && plain.back() == ' ')
            plain.pop_back();
        std::snprintf(output, length + 1, "%s", plain.c_str());
        linklist_chuck(texts);
        r = 0;
    }
    object_free(doc);
    return r;
}

}
