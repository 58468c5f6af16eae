// Start-up of the search and the opening of the browser on a search text.
#include "browsers/search/searchterm.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/browsersearch.h"
#include "zov/charset.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Longest address fragment, without the closing zero; snprintf cuts a longer one.
constexpr size_t k_fragment_max = 2047;

// Runs deferred, with the address fragment first and the kind of page, "file" or "docs", second.
void unibrowser_search_openbrowser(t_object *, t_symbol *, short argc, t_atom *argv)
{
    if (argc < 2)
        return;
    // The window keeps itself.
    object_new(_sym_nobox, gensym("unibrowser"), atom_getsym(argv), atom_getsym(argv + 1));
}

}

extern "C" {

void unibrowser_search_initclass(void)
{
    searchterm_token_initclass();
    for (const char *name : {"sqlresult", "tags", "other", "filelist", "getcontents", "optimized", "elements",
                             "getnames", "snippetinfo", "file", "docs", "unibrowser", "gensnippet"})
        gensym(name);
    // The symbol holds the address of a function, not an object, so it must not be sent messages.
    gensym("##unibrowser_search_ootd##")->s_thing = reinterpret_cast<t_object *>(&unibrowser_search_ootd);
}

long unibrowser_openwithsearchstring(const char *text, long target)
{
    if (!text)
        return -1;
    // URL encoding turns one byte into at most three, as a blank into "%20"; the extra byte is the
    // closing zero.
    std::vector<char> encoded(std::strlen(text) * 3 + 1, 0);
    charset_urlencode(text, encoded.data());
    char fragment[k_fragment_max + 1];
    std::snprintf(fragment, sizeof fragment, target == 1 ? "#browse/%s" : "#search/%s", encoded.data());
    t_atom args[2];
    // The symbol keeps the text after this function and its local buffer are gone, which the
    // deferred call needs.
    atom_setsym(args, gensym(fragment));
    atom_setsym(args + 1, gensym(target == 1 ? "file" : "docs"));
    defer(nullptr, fn_cast<method>(unibrowser_search_openbrowser), nullptr, 2, args);
    return 0;
}

}
