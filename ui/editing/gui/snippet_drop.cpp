// Snippets dropped on patchers: a snippet made for one kind of patcher
// (its "type") goes only where that kind is edited.
#include "ui/editing/gui/snippet_drop.h"

#include "core/path/files/locatefile.h"
#include "ui/editing/undo_records.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jdrag.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Four characters packed with the first in the highest byte, giving 0x7A536E70.
constexpr uint32_t k_snippet_type = ('z' << 24) | ('S' << 16) | ('n' << 8) | 'p';

// The last question and its answer: a drag asks on every move.
struct remembered {
    t_object *patcher = nullptr;
    std::string name;
    long answer = 0;
};
// The cleared state has an empty name. It can never match a question, since empty item strings are
// turned away before the comparison.
remembered s_last;

// The cut to 511 bytes is made before both comparing and remembering, so a longer name still
// matches itself on the next move. A null name becomes an empty string.
std::string first_bytes(const char *name)
{
    std::string s = name ? name : "";
    if (s.size() > 511)
        s.resize(511);
    return s;
}

// The snippet's "type", or false when the file is not a readable snippet.
bool snippet_type(const std::string &wanted, std::string &type)
{
    char name[MAX_PATH_CHARS];
    // The search takes a writable name and may replace it with the one it found, so it works on a
    // copy and leaves the remembered name alone.
    std::snprintf(name, sizeof name, "%s", wanted.c_str());
    short path = 0;
    uint32_t found = 0;
    if (locatefile_extended(name, &path, &found, &k_snippet_type, 1) != 0)
        return false;
    t_dictionary *d = nullptr;
    if (dictionary_read(name, path, &d) != ERR_NONE || !d)
        return false;
    t_dictionary *patcher = nullptr, *info = nullptr;
    // Both inner dictionaries belong to d: they are not freed separately, and the type is copied
    // out before d goes.
    const bool ok = dictionary_getdictionary(d, gensym("patcher"), reinterpret_cast<t_object **>(&patcher)) == ERR_NONE &&
                    patcher &&
                    dictionary_getdictionary(patcher, gensym("snippetinfo"), reinterpret_cast<t_object **>(&info)) ==
                        ERR_NONE &&
                    info;
    if (ok) {
        t_symbol *s = nullptr;
        // A snippet without a type still counts as readable and yields an empty string, which
        // takes() treats as fit for ordinary patchers.
        type = dictionary_getsym(info, gensym("type"), &s) == ERR_NONE && s ? s->s_name : "";
    }
    object_free(d);
    return ok;
}

// The two special name spaces want their exact type; elsewhere the type must not begin with
// "tarn". So "tarnaudio" is taken in "dsp.tarn" and refused in an ordinary patcher, while an empty
// type is taken only in the ordinary one.
long takes(t_object *patcher, const std::string &type)
{
    t_symbol *ns = object_attr_getsym(patcher, gensym("classnamespace"));
    const std::string space = ns ? ns->s_name : "";
    if (space == "dsp.tarn")
        return type == "tarnaudio";
    if (space == "vdr.tarn")
        return type == "tarnvidra";
    return type.rfind("tarn", 0) != 0;
}

} // namespace

extern "C" {

long jpatcher_wantsdrag_snippet(t_object *patcher, t_object *drag)
{
    const char *item = drag ? jdrag_getitemstring(drag, 0, 0, 0) : nullptr;
    if (!item || !item[0]) {
        s_last = {};
        return 0;
    }
    const std::string name = first_bytes(item);
    if (patcher == s_last.patcher && name == s_last.name)
        return s_last.answer;
    std::string type;
    if (!snippet_type(name, type)) {
        // A failed read is not remembered, so the next move tries the file again.
        s_last = {};
        return 0;
    }
    s_last = {patcher, name, takes(patcher, type)};
    return s_last.answer;
}

void jpatcher_snippet_drop(t_object *patcher, t_object *drag, long item, t_object *view, const char *filename)
{
    if (!patcher || !drag || !filename || !std::strchr(filename, '/'))
        return;
    t_object *controller = jpatcher_get_controller(patcher);
    t_jpatchercontroller *c = zov_editing::controller_cast(controller);
    char full[MAX_PATH_CHARS], base[MAX_PATH_CHARS];
    short path = 0;
    // The length is checked first because the conforming call receives the buffer without its
    // size. The second call then splits the full path into a folder and a base name.
    if (!c || std::strlen(filename) >= sizeof full || path_nameconform(filename, full, 0, 1) != 0 ||
        path_frompathname(full, &path, base) != 0)
        return;
    double x = 0, y = 0;
    jdrag_getlocation(drag, item, &x, &y);
    // The controller's own view is kept and put back after the paste, so binding it to the drop's
    // view lasts only for this call.
    t_object *was = c->view;
    jpatchercontroller_setpatcherview(controller, view);
    // The folder is known: the file is not searched for by name.
    jpatchercontroller_dopastefileat(controller, base, 0, 1, path, x - 10, y - 10);
    jpatchercontroller_setpatcherview(controller, was);
}

}
