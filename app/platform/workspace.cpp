#include "app/platform/workspace.h"
#include "app/platform/desktop_opener.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cstdint>

namespace {

struct workspace {
    t_object ob;
};

t_class *s_class = nullptr;

void *workspace_new()
{
    return object_alloc(s_class);
}

// The desktop's browsers show a folder, not a file in it: the file's folder
// is opened.
void workspace_revealinfinder(workspace *, long folder, t_symbol *)
{
    char native[MAX_PATH_CHARS];
    if (path_toabsolutesystempath(static_cast<short>(folder), "", native))
        return;
    desktop_open(native);
}

}

void workspace_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("workspace", fn_cast<method>(workspace_new), nullptr, sizeof(workspace),
                           nullptr, 0);
    class_addmethod(c, fn_cast<method>(workspace_revealinfinder), "revealinfinder", ATOM_LONG, ATOM_SYMBOL,
                    0);
    class_register(_sym_nobox, c);
    s_class = c;
}

void workspace_reveal(short folder, const char *name)
{
    workspace_initclass();
    auto *w = static_cast<t_object *>(object_new(_sym_nobox, gensym("workspace")));
    if (!w)
        return;
    object_method(w, gensym("revealinfinder"), reinterpret_cast<void *>(static_cast<intptr_t>(folder)),
                  gensym(name ? name : ""));
    object_free(w);
}
