/*
 * Shows folders and files outside the application. The class's methods turn a folder number and a
 * file name into an absolute path and hand it to the desktop's opener or a named editor.
 * workspace_reveal does the whole round in one call: it registers the class if needed, makes an
 * object, sends it the message and frees it.
 */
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
    // A nonzero result means that no path could be formed, and nothing is opened. The empty name
    // gives the path of the folder itself.
    if (path_toabsolutesystempath(static_cast<short>(folder), "", native))
        return;
    desktop_open(native);
}

// The file in the external editor the preference names, else in the desktop's opener.
void workspace_open(workspace *, long folder, t_symbol *file, t_symbol *editor)
{
    char native[MAX_PATH_CHARS];
    if (!file || path_toabsolutesystempath(static_cast<short>(folder), file->s_name, native))
        return;
    if (editor && *editor->s_name) {
        // A failed start is reported with its error number; the desktop's opener is not tried
        // instead.
        if (const int err = program_open_error(editor->s_name, native))
            object_error(nullptr, "%s: can't start %s, error %d", file->s_name, editor->s_name, err);
        return;
    }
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
    class_addmethod(c, fn_cast<method>(workspace_open), "open", ATOM_LONG, ATOM_SYMBOL, ATOM_SYMBOL, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}

void workspace_reveal(short folder, const char *name)
{
    workspace_initclass();
    auto *w = static_cast<t_object *>(object_new(_sym_nobox, gensym("workspace")));
    if (!w)
        return;
    // The folder number travels as a pointer-sized argument. Widening through intptr_t keeps its
    // sign, so -5 arrives as -5 and survives the cast back to short.
    object_method(w, gensym("revealinfinder"), reinterpret_cast<void *>(static_cast<intptr_t>(folder)),
                  gensym(name ? name : ""));
    object_free(w);
}
