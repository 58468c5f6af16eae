// "dvwindow": a box that opens a locked window showing a "dict.view" of its
// dictionary, a test one at first or one read from a JSON file.
#include "ui/dictview/dictview.h"

#include "core/object/interfaces/dialog_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Opens at most one window per object, holding a patcher with a single box stretched over its
// whole view. Each object owns a dictionary, which open_window passes to the box and dvwindow_read
// replaces. The object attaches itself to the patcher and to its first view, and dvwindow_notify
// uses what they send to refit the box, to remember the window's place and to drop its pointers
// when the patcher is freed. The class pointer and the remembered rectangle are shared by all
// objects.
t_class *s_class = nullptr;
// Every window of the class opens where the last one was left.
t_rect s_rect{200, 200, 600, 400};

constexpr uint32_t kJsonType = 0x4a534f4e; // 'JSON'

// Builds a dictionary from key and atom pairs, in the order given. An object atom may hold another
// dictionary, as "battleship" does below.
t_dictionary *sub(std::initializer_list<std::pair<const char *, t_atom>> entries)
{
    t_dictionary *d = dictionary_new();
    for (const auto &[key, value] : entries)
        dictionary_appendatom(d, gensym(key), &value);
    return d;
}

t_atom sym(const char *s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}
t_atom num(t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}
t_atom obj(void *o)
{
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

t_dictionary *test_dictionary()
{
    // Built from the inside out, since each inner dictionary or array must exist before it is put
    // into its parent. Only the outermost dictionary is returned, and dvwindow_free frees only
    // that one.
    t_atom exciting[2] = {obj(sub({{"battleship", sym("fever")}})), num(38)};
    t_dictionary *hockey = sub({{"slapshot", num(100)}});
    dictionary_appendatomarray(hockey, gensym("exciting"), reinterpret_cast<t_object *>(atomarray_new(2, exciting)));
    t_dictionary *lunch = sub({{"special", sym("waffles")}, {"ismainmeal", num(0)}});
    dictionary_appenddictionary(lunch, gensym("hockey"), reinterpret_cast<t_object *>(hockey));
    // The empty third slot is filled with the float 66.5 on the next line.
    t_atom bruno[4] = {num(1), sym("foo"), {}, num(-1)};
    atom_setfloat(bruno + 2, 66.5);
    dictionary_appendatomarray(lunch, gensym("bruno"), reinterpret_cast<t_object *>(atomarray_new(4, bruno)));
    t_dictionary *food = sub({{"breakfast", sym("eggs")}, {"calories", num(100)}, {"quality", sym("poor")}});
    dictionary_appenddictionary(food, gensym("lunch"), reinterpret_cast<t_object *>(lunch));
    dictionary_appendsym(food, gensym("dinner"), gensym("rice"));
    t_dictionary *d = sub({{"orphan", sym("billy")}, {"height", num(45)}});
    dictionary_appenddictionary(d, gensym("food"), reinterpret_cast<t_object *>(food));
    dictionary_appendlong(d, gensym("sports"), 19);
    return d;
}

// Ends the notifications and clears the pointers without freeing anything. Calling it again does
// no harm, because cleared pointers are skipped.
void forget_window(t_dvwindow *x)
{
    if (x->view)
        object_detach_byptr(x, x->view);
    if (x->patcher)
        object_detach_byptr(x, x->patcher);
    x->view = nullptr;
    x->patcher = nullptr;
    x->box = nullptr;
}

void fit_box(t_dvwindow *x)
{
    t_rect r{};
    if (!x->view || !x->box || patcherview_get_rect(x->view, &r) != ERR_NONE)
        return;
    // Takes only the size, because the box sits at the patcher's origin wherever the window is on
    // screen. A view rectangle of 200, 200, 600, 400 gives a box at 0, 0, 600, 400.
    const t_rect inside{0, 0, r.width, r.height};
    jbox_set_patching_rect(x->box, &inside);
}

void open_window(t_dvwindow *x)
{
    const char *title = str_tr("Dictionary");
    // The text is parsed into atoms, so a translated title with a space in it needs quotes to stay
    // a single atom. Plain "Dictionary" goes in without them.
    const bool quote = std::strpbrk(title, " \t\";,\\") != nullptr;
    char text[1024];
    std::snprintf(text, sizeof text, "@defrect %.6f %.6f %.6f %.6f @title %s%s%s @presentation 0 @toolbarid 0 @noedit 1",
                  s_rect.x, s_rect.y, s_rect.width, s_rect.height, quote ? "\"" : "", title, quote ? "\"" : "");
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    // The patcher takes its "@" attributes once made.
    x->patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    if (x->patcher)
        attr_args_process(x->patcher, ac, av);
    // Freed before the null check so that the atoms are released on both paths.
    sysmem_freeptr(av);
    if (!x->patcher)
        return;
    jpatcher_set_locked(x->patcher, 1);
    object_attr_setlong(x->patcher, gensym("enablehscroll"), 0);
    object_attr_setlong(x->patcher, gensym("enablevscroll"), 0);
    // Without this attachment the object would not hear that the patcher is being freed, and
    // x->patcher would be left dangling.
    object_attach_byptr_register(x, x->patcher, _sym_nobox);
    // The 100 by 100 size is only a start; fit_box replaces it once there is a view.
    x->box = newobject_sprintf(x->patcher, "@zovclass dictionaryview @patching_rect 0 0 100 100");
    if (x->box)
        object_method(x->box, gensym("setdictionary"), x->dictionary);
    object_method(x->patcher, _sym_vis);
    // Asked for after the window is shown, as this is the view whose rectangle is followed from
    // here on. If there is none, the box keeps its first size.
    x->view = jpatcher_get_firstview(x->patcher);
    if (x->view) {
        object_attach_byptr_register(x, x->view, _sym_nobox);
        fit_box(x);
    }
}

void dvwindow_dblclick(t_dvwindow *x)
{
    if (x->patcher)
        object_method(x->patcher, _sym_front);
    else
        open_window(x);
}

// Replaces the dictionary only once the new one has been read, so a cancelled dialog, a file not
// found or a failed read leaves the old one in place. Without a name it asks for a file.
void dvwindow_read(t_dvwindow *x, t_symbol *s)
{
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    uint32_t type = 0;
    if (s && s != _sym_nothing) {
        std::snprintf(name, sizeof name, "%s", s->s_name);
        // ".json" files have no type of their own here: any file, read as JSON.
        if (locatefile_extended(name, &path, &type, nullptr, 0) != 0)
            return;
    } else if (interface_open_dialog(name, &path, &type, &kJsonType, 1) != 0) {
        return;
    }
    t_dictionary *d = nullptr;
    if (dictionary_read(name, path, &d) != ERR_NONE || !d)
        return;
    // A box showing the old one holds its own reference to it.
    if (x->dictionary)
        object_free(x->dictionary);
    // The new dictionary is passed to a box the next time open_window runs.
    x->dictionary = d;
}

void *dvwindow_notify(t_dvwindow *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // The patcher is already being freed, so it is only forgotten here. A later double-click then
    // opens a new window.
    if (msg == _sym_free && sender && sender == x->patcher) {
        forget_window(x);
    } else if (msg == _sym_attr_modified && sender && sender == x->view && data) {
        auto *name = static_cast<t_symbol *>(object_method(data, _sym_getname));
        t_rect r{};
        if (name == _sym_rect && patcherview_get_rect(x->view, &r) == ERR_NONE) {
            // Stores position and size for the whole class, so moving one object's window also
            // decides where the next window of any other object opens.
            s_rect = r;
            fit_box(x);
        }
    }
    return nullptr;
}

void *dvwindow_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<t_dvwindow *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->dictionary = test_dictionary();
    x->patcher = nullptr;
    x->view = nullptr;
    x->box = nullptr;
    return x;
}

void dvwindow_free(t_dvwindow *x)
{
    // Kept aside because forget_window clears the field. Detaching first means that freeing the
    // patcher sends no notification back to this half-freed object.
    t_object *patcher = x->patcher;
    forget_window(x);
    if (patcher)
        object_free(patcher);
    if (x->dictionary)
        object_free(x->dictionary);
}

}

void dvwindow_initclass(void)
{
    // Makes a second call harmless. s_class is set last, and dvwindow_new allocates from it.
    if (s_class)
        return;
    t_class *c = class_new("dvwindow", fn_cast<method>(dvwindow_new), fn_cast<method>(dvwindow_free),
                           sizeof(t_dvwindow), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(dvwindow_dblclick), "dblclick", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dvwindow_read), "read", ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(dvwindow_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    s_class = c;
}
