#include "parameters/window/gui/param_window_common.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace param_window_gui {

t_object *make_patcher(char *text)
{
    // The attributes are one text of at most 256 bytes.
    text[255] = '\0';
    t_dictionary *d = dictionary_sprintf("%s", text);
    if (!d)
        return nullptr;
    t_atom arg;
    atom_setobj(&arg, d);
    auto *p = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 1, &arg));
    object_free(d);
    if (!p)
        return nullptr;
    jpatcher_set_locked(p, 1);
    object_attr_setlong(p, gensym("enablehscroll"), 0);
    object_attr_setlong(p, gensym("enablevscroll"), 0);
    window_without_menu(p);
    return p;
}

void window_without_menu(t_object *o)
{
    // "window" takes a typed list: a plain call would hand it no word at all.
    for (const char *word : {"nomenu", "exec"}) {
        t_atom a;
        atom_setsym(&a, gensym(word));
        object_method_typed(o, gensym("window"), 1, &a, nullptr);
    }
}

}
