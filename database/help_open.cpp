#include "database/help_open.h"

#include "zov/atom.h"
#include "zov/charset.h"
#include "zov/class.h"
#include "zov/eventcontext.h"
#include "zov/external.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/refpage.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr size_t k_name_size = 1024;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

} // namespace

extern "C" {

long openrefpage(const char *)
{
    return -1;
}

void openrefbar(t_symbol *) {}

void classname_openquery(const char *text)
{
    if (!text)
        return;
    std::vector<char> encoded(3 * std::strlen(text) + 1);
    if (charset_urlencode(text, encoded.data()) != 0)
        return;
    char query[k_name_size];
    std::snprintf(query, sizeof query, "#search/%s", encoded.data());
    t_atom a;
    atom_setsym(&a, sym(query));
    // No documentation browser is made here: the class yields no object.
    if (t_object *browser = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("unibrowser"), 1, &a)))
        object_free(browser);
}

long classname_openhelp_ex(t_symbol *classnamespace, const char *classname)
{
    t_symbol *name = sym(classname ? classname : "");
    if (classnamespace == sym("pexo"))
        return -1;
    char help[k_name_size] = "";
    char registered[256] = "";
    if (nametab_helpname(registered, name) && registered[0]) {
        std::snprintf(help, sizeof help, "%s", registered);
    } else if (t_class *c = class_getifloaded(sym("box"), name)) {
        std::snprintf(help, sizeof help, "%s", c->c_sym ? c->c_sym->s_name : name->s_name);
    } else {
        std::snprintf(help, sizeof help, "%s", name->s_name);
    }
    object_error(nullptr, "no help file found for %s", help);
    return -1;
}

long classname_openhelp(const char *classname)
{
    return classname_openhelp_ex(nullptr, classname);
}

void object_openhelp(t_object *x, const char *helpname)
{
    char file[k_name_size] = "";
    if (helpname)
        std::snprintf(file, sizeof file, "%s", helpname);
    else if (x)
        object_gethelpfilename(x, file, sizeof file);
    eventcontext_begin(EVENTCONTEXT_CLASS_HELP, 0, 0, x);
    t_symbol *classname = x ? object_classname(x) : nullptr;
    if (classname && classname != sym("") && classname != sym("jbogus"))
        classname_openhelp_ex(nullptr, classname->s_name);
    else
        object_error(x, "no help file for %s", file);
    eventcontext_end();
}

long classname_openrefpage_ex(t_symbol *classnamespace, const char *classname)
{
    if ((!classnamespace || classnamespace == sym("pexo")) && classname && !std::strncmp(classname, "pexo_", 5))
        return 0;
    return -1;
}

long classname_openrefpage(const char *classname)
{
    return classname_openrefpage_ex(sym("box"), classname);
}

}
