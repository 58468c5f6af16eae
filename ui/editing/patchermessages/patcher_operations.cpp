// Editor-side operations around a patcher: its context-menu items inside a
// box, the default new patcher, the open window of a file, the background
// inside a box and the links of its colours to the host theme.
#include "ui/editing/patchermessages/patcher_editor.h"
#include "ui/patcherview/patcherview.h"

#include "patcher/documents/patcher_passes.h"
#include "patcher/record/jpatcher_internal.h"
#include "core/object/interfaces/zovpatcher_interface.h"
#include "ui/editing/jboxview.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/jwind.h"
#include "zov/object.h"
#include "zov/param_global.h"
#include "zov/parameter.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>
#include <string>

// The window layer's, in the toolkit's library: without it no window is open.
#pragma weak jwind_getcount
#pragma weak jwind_getat
#pragma weak jwind_getowner

namespace {

// Serves a patcher as a whole: the menu of its box, a new default patcher, the search for an open
// window, the background inside a box and the dirty test. Whether a box shows its containing view
// is asked in one helper, so the menu and the background agree on it. The menu works in two calls,
// first for labels and then with a chosen number, and works out the same conditions both times.
// One of its items uses the default new patcher as the target for a copy of the contents.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// The name without the brackets an abstraction's name may carry.
std::string bare_name(t_jpatcher *x)
{
    // A patcher without a name gives an empty string; "[abc]" gives "abc".
    std::string s = x->p_name ? x->p_name->s_name : "";
    std::string out;
    for (char ch : s)
        if (ch != '[' && ch != ']')
            out += ch;
    return out;
}

bool shows_containing_view(t_object *box)
{
    return box && jboxview_can_display_containingview(box) && jboxview_display_containingview(box);
}

char *label(const char *format, const std::string &name)
{
    const char *translated = str_tr(format);
    // Measured on the translated text, which may be longer than the original. For "New View of %s"
    // and "abc" that is 14 + 3 + 1 = 18 bytes, enough for the 16 needed, as the "%s" itself is
    // counted too.
    const size_t n = std::strlen(translated) + name.size() + 1;
    auto *out = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n)));
    if (out)
        std::snprintf(out, n, translated, name.c_str());
    return out;
}

t_symbol *host_color(const char *name)
{
    // Names are compared by their text against the host's default colours. When none matches, the
    // plain symbol of that name is returned, so the result is not null.
    for (long i = 0, n = dova_default_color_count(); i < n; ++i)
        if (t_symbol *s = dova_default_color_symbol(i); s && std::strcmp(s->s_name, name) == 0)
            return s;
    return S(name);
}

}

extern "C" {

// Items of the patcher inside its box: asked with *count 0, carried out with
// the chosen item's number.
long jpatcher_contextmenu(t_object *patcher, long *count, char **labels)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !x->p_box || !count)
        return 0;
    // An abstraction not being edited offers only its original; the two view items are for the
    // other patchers. The tests exclude each other, so a number belongs to one set of items.
    const bool original = x->p_abstraction && !x->p_editedabstraction;
    const bool views = !original && shows_containing_view(x->p_box);
    // A count of 0 asks for labels. When no item applies the count stays 0, which tells the caller
    // that the menu is empty.
    if (*count == 0) {
        if (original && labels) {
            labels[0] = label("Open Original \"%s\"", bare_name(x));
            *count = 1;
        } else if (views && labels) {
            labels[0] = label("New Patcher With Contents of %s", bare_name(x));
            labels[1] = label("New View of %s", bare_name(x));
            *count = 2;
        }
        return 0;
    }
    if (original) {
        object_method(patcher, S("openoriginal"));
    } else if (views && *count == 2) {
        if (t_object *view = static_cast<t_object *>(patcherview_new_of(patcher, false)))
            object_method(view, _sym_vis);
    } else if (views && *count == 1) {
        t_object *fresh = static_cast<t_object *>(jpatcher_newdefault());
        // The contents travel through a dictionary: this patcher writes itself into it and the new
        // patcher's controller pastes it. It is freed here in any case, even when no new patcher
        // could be made.
        t_dictionary *d = dictionary_new();
        object_method(patcher, _sym_appendtodictionary, d);
        if (t_object *controller = fresh ? object_attr_getobj(fresh, S("controller")) : nullptr)
            jpatchercontroller_pastefromdictionary(controller, d, 0);
        object_free(d);
    }
    return 0;
}

void *jpatcher_newdefault(void)
{
    if (zovpatcher_interface *table = zovpatcher_get_interface())
        if (t_object *patcher = table->templates_loaddefault(_sym_box))
            return patcher;
    t_object *patcher = static_cast<t_object *>(object_new(_sym_nobox, _sym_jpatcher, 0, nullptr));
    if (!patcher)
        return nullptr;
    // Name and lock state are set before the window is shown, so it opens with them. The loadbangs
    // come last, when the patcher is already visible.
    object_attr_setsym(patcher, _sym_name, jwind_nextuntitled());
    object_attr_setlong(patcher, _sym_locked, 0);
    object_method(patcher, _sym_vis);
    jpatcher_loadbang(patcher);
    return patcher;
}

t_object *jpatcher_windowalreadyopen(const char *filename, short path)
{
    if (!filename || !&jwind_getcount || !&jwind_getat || !&jwind_getowner)
        return nullptr;
    for (long i = 0, n = jwind_getcount(); i < n; ++i) {
        t_object *owner = jwind_getowner(jwind_getat(i));
        t_object *patcher = owner ? object_attr_getobj(owner, S("patcher")) : nullptr;
        t_jpatcher *x = jpatcher_cast(patcher);
        // Windows whose owner shows no patcher are skipped, and so are patchers inside a box.
        if (!x || x->p_box || !x->p_filename || std::strcmp(x->p_filename->s_name, filename) != 0)
            continue;
        // With the same file name open from paths 5 and 7, asking for 7 finds the second, while 0
        // takes whichever window comes first.
        if (path == 0 || x->p_path == path)
            return patcher;
    }
    return nullptr;
}

void jpatcher_bgcolor_override(t_object *patcher, t_jrgba *color)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !color || !shows_containing_view(x->p_box))
        return;
    const t_atom_long mode = object_attr_getlong(x->p_box, S("bgmode"));
    if (mode == 1)
        return;
    // In the remaining modes only the alpha is cleared; the caller's red, green and blue stay.
    if (mode == 2)
        object_attr_getjrgba(x->p_box, S("bgcolor"), color);
    else
        color->alpha = 0;
}

long jpatcher_getdirty_fun(t_object *patcher, void *flag)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !x->p_controller)
        return 0;
    // Any difference counts, in both directions. Saved at 5, the patcher is dirty at 6 and also at
    // 4 after an undo, and no longer so when back at 5.
    if (jpatchercontroller_topserialnumber(x->p_controller) == x->p_savedserialnumber)
        return 0;
    // The flag is only ever raised here, so the caller has to clear it before the walk.
    if (flag)
        *static_cast<char *>(flag) = 1;
    return 1;
}

void jpatcher_register_zfd_colorlink(t_class *c)
{
    if (!c)
        return;
    class_parameter_register_default_color(c, S("default_plcolor"), host_color("control_fg"));
    class_parameter_register_default_color(c, S("locked_iocolor"), host_color("contrast_frame"));
    class_parameter_register_default_color(c, S("unlocked_iocolor"), host_color("contrast_frame"));
}

}
