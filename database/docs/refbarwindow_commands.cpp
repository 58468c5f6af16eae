// The reference side bar's commands, each with its enabler, and the
// messages its details area and its pages send it: links to objects,
// operators and documents.
#include "database/docs/refbarwindow_record.h"

#include "core/object/messages/dispatch.h"
#include "database/help_open.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jmenu.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <cstdint>
#include <cstdio>

namespace {

using namespace refbarwindow;

t_symbol *S(const char *s)
{
    return gensym(s);
}

using command_fn = long (*)(t_refbarwindow *, t_symbol *, long, t_atom *, t_atom *);
using enabler_fn = long (*)(t_refbarwindow *, t_symbol *);

// Lets callers pass a C string on without testing the symbol: null becomes "".
const char *name_of(t_symbol *s)
{
    return s ? s->s_name : "";
}

// Help exists only for names in "box" or "pexo", so an operator name space disables it even if an
// object is set. The name test also protects cmd_help, which reads the name's text directly.
long en_help(t_refbarwindow *x, t_symbol *)
{
    t_symbol *ns = namespace_or_box(x->classnamespace);
    return x->listbox && (ns == _sym_box || ns == S("pexo")) && x->objectname;
}

long cmd_help(t_refbarwindow *x, t_symbol *name, long, t_atom *, t_atom *)
{
    // The enabler is asked again because the command can arrive without a menu having been updated
    // first; with no object set this returns before the null name is read.
    if (!en_help(x, name))
        return ERR_FAILED;
    classname_openhelp_ex(namespace_or_box(x->classnamespace), x->objectname->s_name);
    return ERR_NONE;
}

// Unlike help, a reference page is allowed in every name space.
long en_ref(t_refbarwindow *x, t_symbol *)
{
    return x->listbox && x->objectname;
}

long cmd_ref(t_refbarwindow *x, t_symbol *name, long, t_atom *, t_atom *)
{
    if (!en_ref(x, name))
        return ERR_FAILED;
    classname_openrefpage_ex(namespace_or_box(x->classnamespace), name_of(x->refpagename));
    return ERR_NONE;
}

// The history lives from construction to destruction, so it is used without a null test.
long en_back(t_refbarwindow *x, t_symbol *)
{
    return !x->steps->back.empty();
}

long en_fwd(t_refbarwindow *x, t_symbol *)
{
    return !x->steps->forward.empty();
}

// An empty back list is handled inside step(), so this reports success even when there was nowhere
// to go.
long cmd_back(t_refbarwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    step(x, false);
    return ERR_NONE;
}

long cmd_fwd(t_refbarwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    step(x, true);
    return ERR_NONE;
}

// The current tab view is asked to close the bar; the side bar does not close itself. With no
// current view nothing happens.
long cmd_closesidebar(t_refbarwindow *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (x->current)
        object_method(x->current, S("closesidebar"));
    return ERR_NONE;
}

// For entries that matter only through their enabler and have no action of their own.
long cmd_nothing(t_refbarwindow *, t_symbol *, long, t_atom *, t_atom *)
{
    return ERR_NONE;
}

long en_always(t_refbarwindow *, t_symbol *)
{
    return 1;
}

// Works through its side effect: it marks the command as set while the bar's view has the focus.
// The entry stays enabled either way, and a null name stands for the command's own name.
long en_title(t_refbarwindow *x, t_symbol *name)
{
    const bool focused =
        x->view && reinterpret_cast<intptr_t>(object_method(x->view, S("hasfocus"))) != 0;
    jmenu_command_setstate(name ? name : S("titleenabler"), focused);
    return 1;
}

struct command_row {
    const char *name;
    command_fn command;
    enabler_fn enabler;
};

// add_commands registers one command per row, so a new command needs only a row here. Both
// functions must have the exact types of command_row, since the later cast hides a mismatch.
const command_row k_commands[] = {
    {"refbar_help", cmd_help, en_help},
    {"refbar_ref", cmd_ref, en_ref},
    {"refbar_back", cmd_back, en_back},
    {"refbar_fwd", cmd_fwd, en_fwd},
    {"closesidebar", cmd_closesidebar, en_always},
    {"sidebarsearchbarenabler", cmd_nothing, en_always},
    {"titleenabler", cmd_nothing, en_title},
};

// The flag is set whatever the outcome; whether the command is enabled is told by the return
// value, which comes from the enablers in the table.
long refbarwindow_updatecommand(t_refbarwindow *x, t_symbol *command, long *flag)
{
    if (flag)
        *flag = 1;
    return object_commandenabled(x, command);
}

// Reads key and value pairs and returns the first symbol stored under the key. A last key without
// a value is ignored: with three atoms only the pair at 0 is looked at. A value that is not a
// symbol is passed over and the search goes on.
t_symbol *value_of(long ac, t_atom *av, t_symbol *key)
{
    for (long i = 0; i + 1 < ac; i += 2)
        if (atom_getsym(av + i) == key && atom_gettype(av + i + 1) == ATOM_SYMBOL)
            return atom_getsym(av + i + 1);
    return nullptr;
}

// The document a link names, as the application object opens it.
t_symbol *document_reference(t_symbol *type, t_symbol *name)
{
    char file[MAX_PATH_CHARS];
    // A user guide page is named by a path built here and is not looked up on disk.
    if (type == S("userguide")) {
        std::snprintf(file, sizeof file, "/userguide/%s", name->s_name);
        return S(file);
    }
    // A tutorial "abc" is searched as "abc.zovtut.xml" and a vignette as "abc.zovvig.xml"; for
    // another type, or none, the name is used as it stands.
    const char *suffix = type == S("tutorial") ? ".zovtut.xml" : type == S("vignette") ? ".zovvig.xml" : "";
    std::snprintf(file, sizeof file, "%s%s", name->s_name, suffix);
    short folder = 0;
    uint32_t filetype = 0;
    char full[MAX_PATH_CHARS];
    // Both the search and the conversion to a full path must succeed; otherwise null is returned
    // and showdoc sends nothing.
    if (locatefile_extended(file, &folder, &filetype, nullptr, 0) != 0 || path_topathname(folder, file, full) != 0)
        return nullptr;
    return S(full);
}

void refbarwindow_showdoc(t_refbarwindow *x, t_symbol *, long ac, t_atom *av)
{
    showdoc(x, ac, av);
}

// The details area sends the link's atoms directly.
void refbarwindow_linkaction(t_refbarwindow *x, long ac, t_atom *av)
{
    if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL)
        return;
    t_symbol *kind = atom_getsym(av);
    if (kind == S("object") && ac > 1 && atom_gettype(av + 1) == ATOM_SYMBOL) {
        show_object(x, atom_getsym(av + 1), nullptr);
        layout(x);
    } else if (kind == S("link")) {
        // Skips the leading "link" atom, so the pairs start at index 0 as value_of expects.
        showdoc(x, ac - 1, av + 1);
    }
}

// Acts only on the symbol "operators"; other arguments, or none, are ignored.
void refbarwindow_linkshowoperators(t_refbarwindow *x, long ac, t_atom *av)
{
    if (ac > 0 && atom_gettype(av) == ATOM_SYMBOL && atom_getsym(av) == S("operators"))
        leave_for_operators(x);
}

// Descriptions come from class information, which nothing supplies here.
void refbarwindow_linkshowdescription(t_refbarwindow *, long, t_atom *) {}

}

namespace refbarwindow {

void showdoc(t_refbarwindow *x, long ac, t_atom *av)
{
    t_symbol *type = value_of(ac, av, S("type"));
    t_symbol *name = value_of(ac, av, S("name"));
    if (!name)
        return;
    // Reference pages are shown in the bar itself; other types go to the application object. With
    // "display" present it is the object's name and "name" is the page; without it "name" is the
    // object and no page is given.
    if (type == S("refpage")) {
        t_symbol *display = value_of(ac, av, S("display"));
        show_object(x, display ? display : name, display ? name : nullptr);
        layout(x);
        return;
    }
    t_symbol *reference = document_reference(type, name);
    auto *app = static_cast<t_object *>(S("zov")->s_thing);
    if (!reference || !app)
        return;
    t_atom a;
    atom_setsym(&a, reference);
    object_method_typed(app, S("showdoc"), 1, &a, nullptr);
}

void add_commands(t_class *c)
{
    for (const command_row &r : k_commands)
        class_addcommand(c, fn_cast<method>(r.command), fn_cast<method>(r.enabler), nullptr, r.name);
    class_addmethod(c, fn_cast<method>(refbarwindow_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(refbarwindow_showdoc), "showdoc", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(refbarwindow_linkaction), "linkaction", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(refbarwindow_linkshowoperators), "linkshowoperators", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(refbarwindow_linkshowdescription), "linkshowdescription", ATOM_PRIVATE, 0);
}

}
