// What the user does with a "bpatcher" box: its two context-menu items,
// patcher files and clippings dropped on it, the double click that opens the
// patcher inside, its summary, the moved-file check and the transform into
// a plain patcher box.
#include "ui/bpatcher/jbpatcher.h"

#include "core/path/files/locatefile.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/documents/jpatcher_dictionary.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/symbol_binding.h"
#include "ui/editing/hittest.h"
#include "ui/editing/jboxview.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/console.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jdrag.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include "core/object/interfaces/zovpatcher_interface.h"

// Drags come from the window services, which kernel-only programs leave out.
#pragma weak jdrag_add
#pragma weak jdrag_getitemstring

#include <cstdio>
#include <string>

namespace {

// Turns user gestures into changes to the box or views of its contents. Dropped patcher files set
// the name attribute through the outer patcher's controller, and the box's notification handler
// then reloads. Clippings and snippets take a deferred path, which reads the file and replaces the
// whole box. Both run as controller transactions. The menu and the double click open views or
// copies of the inner patcher, while the transform describes an equivalent box in a new
// dictionary.
constexpr size_t kNameBytes = 2048;

// b_firstin is taken as a patcher just when hasPatcher is set. Callers must be ready for null.
t_object *inside(t_jbpatcher *x)
{
    return x->hasPatcher ? x->box.b_firstin : nullptr;
}

// Opens another window on the same patcher, so edits there change the box's contents;
// new_patcher_with_contents makes a separate copy instead.
void show_new_view(t_object *patcher)
{
    t_atom a;
    atom_setobj(&a, patcher);
    if (auto *view = static_cast<t_object *>(object_new_typed(_sym_nobox, JBOX_SYM("patcherview"), 1, &a)))
        object_method(view, _sym_vis);
}

// The translated text is used as the format, so it must keep exactly one %s. Results longer than
// 2047 bytes are cut off.
std::string filled(const char *format, const char *value)
{
    char buf[kNameBytes];
    std::snprintf(buf, sizeof buf, str_tr(format), value);
    return buf;
}

// A shown empty patcher holding a copy of the patcher inside.
void new_patcher_with_contents(t_jbpatcher *x)
{
    t_object *from = inside(x);
    t_object *made = nullptr;
    {
        // #P is bound to null here, so the new patcher is created without a parent, unlike the
        // empty one made for an embedded box.
        symbol_binding poundp(JBOX_SYM("#P"), nullptr);
        made = static_cast<t_object *>(object_new_typed(_sym_nobox, JBOX_SYM("jpatcher"), 0, nullptr));
    }
    if (!made)
        return;
    object_method(made, _sym_vis);
    t_object *controller = jpatcher_get_controller(made);
    t_dictionary *d = dictionary_new();
    object_method(from, JBOX_SYM("appendtodictionary"), d);
    t_object *contents = nullptr;
    // The contents may sit under a "patcher" entry or directly in d; both forms are accepted. pd
    // points into d or is d itself, so d must outlive the paste.
    t_dictionary *pd = dictionary_getdictionary(d, JBOX_SYM("patcher"), &contents) == ERR_NONE && contents
                           ? reinterpret_cast<t_dictionary *>(contents)
                           : d;
    if (controller)
        jpatchercontroller_pastefromdictionary(controller, pd, 0);
    object_free(d);
}

void open_original(t_jbpatcher *x)
{
    // Loads the file as a document of its own, using the name, path and type the box keeps. If
    // loading fails, nothing is shown and the recent files stay unchanged.
    auto *doc = static_cast<t_object *>(fileload_type(x->name->s_name, x->path, x->fileType));
    if (!doc)
        return;
    object_method(doc, _sym_vis);
    zovpatcher_recent_add(x->name->s_name, x->path, x->fileType, 0);
}

// The first box of class "bpatcher" among a saved patcher's boxes, or null.
t_dictionary *first_embedded_box(t_dictionary *file)
{
    // Looks at the top level alone and doesn't search inside nested patchers. Entries of an
    // unexpected shape are skipped. The result still belongs to the file's dictionary, so it must
    // be cloned if it is to outlive it.
    t_object *patcher = nullptr, *boxes = nullptr;
    if (dictionary_getdictionary(file, JBOX_SYM("patcher"), &patcher) != ERR_NONE || !patcher)
        return nullptr;
    if (dictionary_getatomarray(reinterpret_cast<t_dictionary *>(patcher), JBOX_SYM("boxes"), &boxes) != ERR_NONE ||
        !boxes)
        return nullptr;
    long n = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(boxes), &n, &av);
    for (long i = 0; i < n; ++i) {
        auto *wrapper = static_cast<t_object *>(atom_getobj(av + i));
        if (!wrapper || object_classname(wrapper) != _sym_dictionary)
            continue;
        t_object *box = nullptr;
        if (dictionary_getdictionary(reinterpret_cast<t_dictionary *>(wrapper), JBOX_SYM("box"), &box) != ERR_NONE ||
            !box)
            continue;
        t_symbol *cls = nullptr;
        if (dictionary_getsym(reinterpret_cast<t_dictionary *>(box), JBOX_SYM("zovclass"), &cls) == ERR_NONE &&
            cls == JBOX_SYM("bpatcher"))
            return reinterpret_cast<t_dictionary *>(box);
    }
    return nullptr;
}

// {"boxes": [{"box": box}]} with the application's version entries.
t_dictionary *replacement_of(t_dictionary *box)
{
    // The box goes into the result, so the caller has just the outer dictionary left to free.
    t_dictionary *wrapper = dictionary_new();
    dictionary_appenddictionary(wrapper, JBOX_SYM("box"), reinterpret_cast<t_object *>(box));
    t_atom a;
    atom_setobj(&a, wrapper);
    t_atomarray *boxes = atomarray_new(1, &a);
    t_dictionary *d = dictionary_new();
    dictionary_appendatomarray(d, JBOX_SYM("boxes"), reinterpret_cast<t_object *>(boxes));
    jpatcher_appendappversiontodictionary(d);
    return d;
}


// Called in two ways. With *count at 0 it fills in the labels and sets *count to 2; with 1 or 2 it
// carries out that item. An empty box leaves the count at 0 and so offers nothing. A box loaded
// from foo offers "Open Original foo" and "New View of foo".
void jbpatcher_contextmenu(t_jbpatcher *x, long *count, t_symbol **items)
{
    if (!count)
        return;
    t_object *p = inside(x);
    if (*count == 0) {
        if (!p || !items)
            return;
        const char *what = x->embed ? str_tr("Embedded Patcher") : x->name->s_name;
        const char *first = x->embed || !x->fromFile ? "New Patcher With Contents of %s" : "Open Original %s";
        items[0] = gensym(filled(first, what).c_str());
        items[1] = gensym(filled("New View of %s", what).c_str());
        *count = 2;
        return;
    }
    if (!p)
        return;
    if (*count == 1) {
        if (x->fromFile)
            open_original(x);
        else
            new_patcher_with_contents(x);
    } else if (*count == 2) {
        show_new_view(p);
    }
}

long jbpatcher_acceptsdrag_unlocked(t_jbpatcher *x, t_object *drag, t_object *)
{
    static const char *const roles[] = {"patcher", "helpfile", "clipping", "snippetfile"};
    for (const char *role : roles) {
        // The first role that matches decides, so a drag that fits several roles still adds a
        // single "Set Patcher" action.
        if (!object_method(drag, JBOX_SYM("matchdragrole"), gensym(role), nullptr))
            continue;
        if (!jdrag_add)
            return 0;
        jdrag_add(drag, &x->box.b_ob, JBOX_SYM("drag_replace"), str_tr("Set Patcher"), nullptr);
        return 1;
    }
    return 0;
}

void jbpatcher_drag_replace(t_jbpatcher *x, t_object *drag, long index, t_object *)
{
    if (!jdrag_getitemstring)
        return;
    const char *text = jdrag_getitemstring(drag, index, 0, 0);
    t_object *controller = x->box.b_patcher ? jpatcher_get_controller(x->box.b_patcher) : nullptr;
    if (!text || !controller)
        return;
    t_symbol *name = gensym(text);
    for (const char *role : {"clipping", "snippetfile"}) {
        if (!object_method(drag, JBOX_SYM("matchdragrole"), gensym(role), nullptr))
            continue;
        t_atom av[2];
        atom_setsym(av, name);
        atom_setsym(av + 1, gensym(role));
        // The replacement removes this very box, so it is put off until the drop handler has
        // returned.
        defer_low(&x->box.b_ob, fn_cast<method>(jbpatcher_replace_withfile), name, 2, av);
        return;
    }
    t_atom self, value;
    atom_setobj(&self, &x->box.b_ob);
    atom_setsym(&value, name);
    jpatchercontroller_begintransaction_localized(controller, JBOX_SYM("dragpatcher"));
    // Setting the name through the controller makes the drop part of a transaction. The attribute
    // change then reaches jbpatcher_notify, which does the loading.
    jpatchercontroller_setattr(controller, 1, &self, JBOX_SYM("name"), 0, 1, &value);
    jpatchercontroller_endtransaction(controller);
}

void jbpatcher_mousedoubleclick(t_jbpatcher *x, t_object *view, t_pt pt, long)
{
    t_object *p = inside(x);
    if (!p)
        return;
    // Without a contained view in this view there is nothing inside to hit, so the double click
    // opens a new view straight away.
    t_object *contained = jboxview_find_containedview(&x->box.b_ob, view);
    if (contained) {
        double ox = 0, oy = 0;
        jboxview_getoffset(&x->box.b_ob, &ox, &oy);
        _HitTestResult code = HITTEST_NONE;
        t_object *hit = nullptr;
        long index = 0;
        // The click is moved by the box's offset before it is tested against the patcher inside:
        // with an offset of 10, 5, a click at 50, 40 is tested at 40, 35.
        jpatcher_hittest(p, contained, &code, &hit, &index, pt.x - ox, pt.y - oy);
        // The click belongs to the box inside.
        if (code != HITTEST_NONE)
            return;
    }
    show_new_view(p);
}

// An empty box gives null, while a patcher without a name gives an empty string. The string is new
// on each call.
void jbpatcher_getsummary(t_jbpatcher *x, t_string **out)
{
    if (!out)
        return;
    t_object *p = inside(x);
    *out = nullptr;
    if (!p)
        return;
    t_symbol *name = object_attr_getsym(p, _sym_name);
    *out = string_new(name ? name->s_name : "");
}

void jbpatcher_updatepath(t_jbpatcher *x)
{
    if (!x->fromFile || !x->name)
        return;
    // A result of 0 means the file hasn't moved, so the stored path stays. Just the path changes
    // here; the loaded patcher is not read again.
    if (short moved = updatepath_pathhaschanged(x->name->s_name, x->path))
        x->path = moved;
}

// Gives one of three descriptions: a plain patcher box when nothing is inside, a "patcher" object
// carrying the contents when embedded, and otherwise an object named after the file.
void jbpatcher_transform_topatcher(t_jbpatcher *x, t_symbol *, t_dictionary **out)
{
    if (!out)
        return;
    t_object *p = inside(x);
    if (!p) {
        *out = dictionary_sprintf("@zovclass patcher");
        return;
    }
    std::string args;
    if (x->argc > 0) {
        long size = 0;
        char *text = nullptr;
        // Size 0 and a null pointer make atom_gettext allocate the text, so it is copied and then
        // freed here.
        if (atom_gettext(static_cast<long>(x->argc), x->args, &size, &text, 0) ==
                ERR_NONE &&
            text) {
            args = text;
            sysmem_freeptr(text);
        }
    }
    // The quotes keep name and arguments together as one @text value: file foo with arguments 1 2
    // gives @text "foo 1 2". Without them the value would be split at the spaces.
    if (x->embed) {
        *out = args.empty() ? dictionary_sprintf("@zovclass newobj @text patcher")
                            : dictionary_sprintf("@zovclass newobj @text \"patcher %s\"", args.c_str());
        if (*out)
            object_method(p, JBOX_SYM("appendtodictionary"), *out);
    } else {
        *out = args.empty()
                   ? dictionary_sprintf("@zovclass newobj @text %s", x->name->s_name)
                   : dictionary_sprintf("@zovclass newobj @text \"%s %s\"", x->name->s_name, args.c_str());
    }
}

} // namespace

extern "C" {

// Replaces the box with the first bpatcher saved in the file, keeping that box's own settings. A
// file that holds none is instead named in a new embedded bpatcher. Just the first atom is read;
// the role that the drop passes along plays no part.
void jbpatcher_replace_withfile(t_jbpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    const char *given = atom_getsym(argv)->s_name;
    // The search gets a writable copy of the name, and later steps use what it leaves there. The
    // error message quotes the name as it was given.
    char name[kNameBytes];
    std::snprintf(name, sizeof name, "%s", given);
    short path = 0;
    uint32_t type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) {
        object_error(&x->box.b_ob, str_tr("can't locate file %s"), given);
        return;
    }
    t_dictionary *file = nullptr;
    if (dictionary_read(name, path, &file) != ERR_NONE || !file)
        return;
    t_object *controller = x->box.b_patcher ? jpatcher_get_controller(x->box.b_patcher) : nullptr;
    t_dictionary *box = nullptr;
    if (t_dictionary *found = first_embedded_box(file)) {
        // Cloned because the box found belongs to the file's dictionary, which is freed below
        // before the replacement is built.
        box = dictionary_clone(found);
    } else {
        box = dictionary_sprintf("@zovclass bpatcher @embed 1");
        if (box)
            dictionary_appendsym(box, JBOX_SYM("name"), gensym(name));
    }
    object_free(file);
    if (!box)
        return;
    t_dictionary *d = replacement_of(box);
    // Without a controller the box stays as it is, but the replacement dictionary is still freed.
    if (controller) {
        t_atom self;
        atom_setobj(&self, &x->box.b_ob);
        jpatchercontroller_begintransaction_localized(controller, JBOX_SYM("dragpatcher"));
        jpatchercontroller_replaceboxes(controller, d, 1, &self, 0);
        jpatchercontroller_endtransaction(controller);
    }
    object_free(d);
}

}

// Must run while the class is being set up; jbpatcher_initclass calls it before class_register.
// The transform is registered with its own menu label, the others as private messages.
void jbpatcher_addactions(zovclass *c)
{
    class_addmethod(c, fn_cast<method>(jbpatcher_contextmenu), "contextmenu", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_acceptsdrag_unlocked), "acceptsdrag_unlocked",
                    ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_drag_replace), "drag_replace", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_updatepath), "updatepath", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_getsummary), "getsummary", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_mousedoubleclick), "mousedoubleclick", ATOM_PRIVATE, 0);
    class_addtransform(c, fn_cast<method>(jbpatcher_transform_topatcher), "transform_topatcher", nullptr,
                       "Bpatcher to Patcher", nullptr);
}
