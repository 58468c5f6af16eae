// The "bpatcher" box class: construction from the box dictionary, its
// attributes and their notifications, saving, old-format arguments and
// freeing.
#include "ui/bpatcher/jbpatcher.h"

#include "core/object/interfaces/zovcore_interface.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/symbol_binding.h"
#include "ui/editing/jboxview.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/console.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jboxview.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds, reloads and tears down a box whose contents are a whole patcher. Construction collects a
// file name from the attributes or the typed text while ready is 0, then loads once: from a
// patcher saved in the dictionary if there is one, otherwise from the named file. Later changes of
// name or args reach the notify handler, which reloads through jbpatcher_doreplace. b_firstin is
// read as the inner patcher when hasPatcher is set, so methods test that flag first. An embedded
// box also binds itself to the symbol #BP until the old text format ends it with the pop message.
constexpr long kClassFlags = 0x800000;
constexpr long kBoxFlags = 0x20042;

t_class *s_class = nullptr;

// Stands for "no file". Symbols are unique per string, so comparing pointers with this one is
// enough.
t_symbol *none_name()
{
    return JBOX_SYM("<none>");
}

bool names_file(t_symbol *s)
{
    return s && s->s_name[0] && s != none_name();
}

// Words of the typed text; quoted words stay whole.
std::vector<std::string> words_of(const char *text)
{
    // Quotes stay on the words so that a quoted word can still be told from a bare one. The text
    // bpatcher "my file" @embed 1 gives four words, the second being "my file" with its quotes. A
    // quote without a partner runs to the end of the text.
    std::vector<std::string> words;
    for (const char *c = text; *c;) {
        while (*c == ' ' || *c == '\t' || *c == '\n')
            ++c;
        if (!*c)
            break;
        std::string w;
        if (*c == '"') {
            w += *c++;
            while (*c && *c != '"')
                w += *c++;
            if (*c)
                w += *c++;
        } else {
            while (*c && *c != ' ' && *c != '\t' && *c != '\n')
                w += *c++;
        }
        words.push_back(w);
    }
    return words;
}

// Strips a matching pair of quotes and nothing else. The size test keeps a lone quote character
// from counting as both ends, which would make size() - 2 wrap around.
std::string unquoted(const std::string &w)
{
    if (w.size() >= 2 && w.front() == '"' && w.back() == '"')
        return w.substr(1, w.size() - 2);
    return w;
}

// The file name the typed text gives, "" for none.
std::string typed_file_name(t_jbpatcher *x, t_dictionary *d)
{
    const char *text = nullptr;
    if (dictionary_getstring(d, JBOX_SYM("boxtext"), &text) != ERR_NONE || !text)
        return {};
    std::vector<std::string> words = words_of(text);
    if (!words.empty())
        x->typedIn = 1;
    // The first word is skipped, and a second word starting with @ begins the attributes, so it is
    // no file name. The test sees the word before unquoting, so a name that really starts with @
    // can be given in quotes.
    if (words.size() >= 2 && words[1][0] != '@')
        return unquoted(words[1]);
    return {};
}

// A box without a patcher, controller or undo manager counts as not undoing.
bool undoing(t_jbpatcher *x)
{
    t_object *controller = x->box.b_patcher ? jpatcher_get_controller(x->box.b_patcher) : nullptr;
    t_undomanager *manager = controller ? jpatchercontroller_getundomanager(controller) : nullptr;
    return manager && undomanager_undoing(manager);
}

void *jbpatcher_notify(t_jbpatcher *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    // While the constructor reads the attributes, each one would otherwise trigger its own reload;
    // the constructor does a single load afterwards.
    if (!x->ready)
        return nullptr;
    if (msg == _sym_attr_modified && data) {
        auto *name = static_cast<t_symbol *>(object_method(data, JBOX_SYM("getname")));
        t_object *inside = x->hasPatcher ? x->box.b_firstin : nullptr;
        // True when the patcher inside has been edited apart from its file. A rename then asks
        // jbpatcher_doreplace to record undo, as it does for an embedded box, because the contents
        // being replaced are not simply those of the file.
        auto edited = [&] { return inside && object_attr_getlong(inside, JBOX_SYM("editedabstraction")) != 0; };
        if (sender == x && name == JBOX_SYM("name")) {
            // Undoing a rename of an embedded box has put its recorded
            // contents back already (the undo runs backwards): reloading
            // the old file would drop them.
            if (!(x->embed && x->hasPatcher && undoing(x)))
                jbpatcher_doreplace(x, x->name, x->embed || edited());
        } else if (sender == x && name == JBOX_SYM("args")) {
            // New arguments take effect by loading the file again. That would discard embedded or
            // edited contents, so in those cases the user gets a message and the patcher stays as
            // it is.
            if (x->embed || edited())
                zovcore_object_error_obtrusive(&x->box.b_ob, "%s", str_tr("args will be updated when patcher is reloaded"));
            else
                jbpatcher_doreplace(x, x->name, 0);
        } else if (sender == x && name == JBOX_SYM("viewvisibility")) {
            // Returning here keeps this change from reaching jbox_notify.
            return nullptr;
        } else if (sender == x && name == JBOX_SYM("bgcolor")) {
            object_attr_touch(x, JBOX_SYM("bgmode"));
        } else if (sender != x && object_classname(sender) == JBOX_SYM("patcherview") && name == _sym_dirty) {
            // The name and args attributes follow the dirty state of the patcher inside: both are
            // disabled while it is nonzero. With no patcher inside, dirty counts as 0.
            long dirty = inside ? object_attr_getlong(inside, _sym_dirty) : 0;
            object_attr_setdisabled(x, JBOX_SYM("args"), dirty);
            object_attr_setdisabled(x, JBOX_SYM("name"), dirty);
        }
    }
    return jbox_notify(&x->box, s, msg, sender, data);
}

void jbpatcher_jsave(t_jbpatcher *x, t_dictionary *d)
{
    // Contents go into the saved box just for an embedded patcher; otherwise the saved name and
    // args are what the patcher is loaded from again.
    if (x->embed && x->hasPatcher && x->box.b_firstin && d)
        object_method(x->box.b_firstin, JBOX_SYM("appendtodictionary"), d);
}

t_symbol *jbpatcher_name(t_jbpatcher *x)
{
    return x->name ? x->name : JBOX_SYM("bpatcher");
}

t_object *jbpatcher_dragtarget(t_jbpatcher *x, long locked)
{
    // In a locked patcher a drag goes to the patcher inside; when unlocked, or with nothing
    // inside, it goes to the box itself.
    return locked && x->hasPatcher ? x->box.b_firstin : &x->box.b_ob;
}

// Hands back a new linklist holding one atomarray, the pair "bpatchers" and "replace". No
// reference is kept here. If the list can't be made, the caller gets null.
void jbpatcher_getfilesquery(t_jbpatcher *, t_object **out)
{
    if (!out)
        return;
    auto *list = static_cast<t_object *>(object_new_typed(_sym_nobox, JBOX_SYM("linklist"), 0, nullptr));
    *out = list;
    if (!list)
        return;
    t_atom pair[2];
    atom_setsym(pair, JBOX_SYM("bpatchers"));
    atom_setsym(pair + 1, JBOX_SYM("replace"));
    auto *aa = static_cast<t_object *>(object_new_typed(_sym_nobox, JBOX_SYM("atomarray"), 2, pair));
    if (aa)
        object_method(list, JBOX_SYM("append"), aa);
}

void jbpatcher_editobject(t_jbpatcher *x)
{
    if (!x->hasPatcher)
        return;
    t_atom a;
    atom_setobj(&a, x->box.b_firstin);
    if (auto *view = static_cast<t_object *>(object_new_typed(_sym_nobox, JBOX_SYM("patcherview"), 1, &a)))
        object_method(view, _sym_vis);
}

long jbpatcher_candisplayview(t_jbpatcher *)
{
    return 1;
}

// Makes a new view of displayedPatcher on each call, not of b_firstin; free_held resets both
// together.
t_object *jbpatcher_getboxview(t_jbpatcher *x)
{
    if (!x->displayedPatcher)
        return nullptr;
    t_atom a[2];
    atom_setobj(a, x->displayedPatcher);
    atom_setsym(a + 1, _sym_nothing);
    return static_cast<t_object *>(object_new_typed(_sym_nobox, JBOX_SYM("patcherview"), 2, a));
}

t_symbol *jbpatcher_getmenuclassname(t_jbpatcher *, t_symbol **out)
{
    if (out)
        *out = JBOX_SYM("bpatcher");
    return JBOX_SYM("bpatcher");
}

long jbpatcher_hittest(t_jbpatcher *x, t_object *, t_pt)
{
    if (x->hasPatcher)
        return 1;
    // A box with a patcher inside takes every hit. An empty one lets the click fall through if its
    // clickthrough attribute is set.
    return object_attr_getlong(x, JBOX_SYM("clickthrough")) ? 0 : 1;
}

long jbpatcher_one()
{
    return 1;
}

// Has side effects on the contents, so it must also work from the constructor, where
// attr_dictionary_process can reach it before any patcher exists. Any nonzero value is stored as
// 1, and setting the current value again changes nothing.
t_zov_err jbpatcher_attrsetembed(t_jbpatcher *x, t_object *, long argc, t_atom *argv)
{
    char value = argc > 0 && atom_getlong(argv) ? 1 : 0;
    if (value == x->embed)
        return ERR_NONE;
    x->embed = value;
    object_attr_setdisabled(x, JBOX_SYM("name"), value);
    if (value && !x->hasPatcher) {
        t_object *made = nullptr;
        {
            // The binding lasts just for this block, so the empty patcher is created with the
            // box's own patcher as #P and the former value of #P is back before it is installed.
            symbol_binding poundp(JBOX_SYM("#P"), x->box.b_patcher);
            made = static_cast<t_object *>(object_new_typed(_sym_nobox, JBOX_SYM("jpatcher"), 0, nullptr));
        }
        jbpatcher_setpatcher(x, made);
    } else if (value) {
        // The loaded contents stay and become the box's own: the link to the file is dropped and
        // nothing is read again.
        x->fromFile = 0;
        object_method(x->box.b_firstin, JBOX_SYM("clearclass"));
        jpatcher_cast(x->box.b_firstin)->p_path = 0;
    } else {
        // Turning embed off goes back to the named file. The 1 asks for undo to be recorded, since
        // the embedded contents are replaced.
        jbpatcher_doreplace(x, x->name, 1);
    }
    return ERR_NONE;
}

// Gives the caller a new dictionary with the contents, left empty when there is no patcher. The
// caller's atom is used if there is room for one; otherwise an atom is allocated.
t_zov_err jbpatcher_attrgetpatcherdictionary(t_jbpatcher *x, t_object *, long *argc, t_atom **argv)
{
    if (!argc || !argv)
        return ERR_FAILED;
    t_dictionary *d = dictionary_new();
    if (x->hasPatcher && x->box.b_firstin)
        object_method(x->box.b_firstin, JBOX_SYM("appendtodictionary"), d);
    if (!*argv || *argc < 1) {
        *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*argv) {
            object_free(d);
            return ERR_FAILED;
        }
    }
    *argc = 1;
    atom_setobj(*argv, d);
    return ERR_NONE;
}

t_zov_err jbpatcher_attrsetpatcherdictionary(t_jbpatcher *x, t_object *, long argc, t_atom *argv)
{
    // The class is checked because an object atom can hold any kind of object, and the cast below
    // would misread anything but a dictionary.
    t_object *o = argc > 0 && atom_gettype(argv) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
    if (!o || object_classname(o) != _sym_dictionary)
        return ERR_FAILED;
    jbpatcher_fromdictionary(x, reinterpret_cast<t_dictionary *>(o));
    return ERR_NONE;
}

// Frees the patcher (and the outer one extraction kept) as the box goes.
void free_held(t_jbpatcher *x)
{
    t_object *inner = x->hasPatcher ? x->box.b_firstin : nullptr;
    t_object *outer = x->outerPatcher;
    // All fields are cleared before the first object_free, so anything that looks at the box while
    // the patchers go finds it empty instead of following a pointer to freed memory.
    x->box.b_firstin = nullptr;
    x->box.b_ob.o_inlet = nullptr;
    x->box.b_ob.o_outlet = nullptr;
    x->hasPatcher = 0;
    x->displayedPatcher = nullptr;
    x->outerPatcher = nullptr;
    // Both pointers can name the same patcher; this test keeps it from being freed twice.
    if (inner && inner != outer)
        object_free(inner);
    if (outer)
        object_free(outer);
}

} // namespace

// Empties a box that lives on, unlike jbpatcher_free. The patch cords go before free_held resets
// the inlets and outlets they are attached to.
void jbpatcher_clear(t_jbpatcher *x)
{
    if (x->hasPatcher || x->outerPatcher) {
        object_notify(x, JBOX_SYM("freecontainedview"), nullptr);
        if (x->box.b_patcher)
            jpatcher_freelines_of_box(jpatcher_cast(x->box.b_patcher), &x->box.b_ob);
    }
    free_held(x);
}

extern "C" {

// Needs a dictionary with the parent patcher under #P and returns null without them. The numbered
// steps depend on their order: defaults, typed name, base box, attributes, contents, then the #BP
// binding.
void *jbpatcher_new(t_symbol *, long argc, t_atom *argv)
{
    // 1.
    t_dictionary *d = object_dictionaryarg(argc, argv);
    t_object *parent = nullptr;
    if (!d || dictionary_getobject(d, JBOX_SYM("#P"), &parent) != ERR_NONE || !parent)
        return nullptr;
    // 2.
    auto *x = static_cast<t_jbpatcher *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // These defaults must come before typed_file_name, which sets typedIn to 1 when words were
    // typed, and before the attributes, which may replace the name.
    x->argc = 0;
    x->name = none_name();
    x->path = jpatcher_cast(parent)->p_path;
    x->savedOuterBox = nullptr;
    x->fromFile = 0;
    x->typedIn = 0;
    for (double &c : x->bgcolor)
        c = 1.;
    // 3.
    std::string typed = typed_file_name(x, d);
    // 4.
    x->box.b_firstin = nullptr;
    x->hasPatcher = 0;
    x->outerPatcher = nullptr;
    if (jbox_new(&x->box, kBoxFlags, argc, argv) != ERR_NONE)
        return x;
    object_attr_setlong(x, JBOX_SYM("viewvisibility"), 1);
    jboxview_enable_containedviewattrs(&x->box.b_ob, 1);
    object_attr_setlong(x, JBOX_SYM("useimagebuffer"), 0);
    // 5.
    t_atom_long extract = 0;
    dictionary_getdeflong(d, JBOX_SYM("extract"), &extract, 0);
    // Set ahead of the attributes, so it already holds its value if the embed setter installs a
    // patcher while they are processed.
    x->extract = extract ? 1 : 0;
    x->ready = 0;
    attr_dictionary_process(x, d);
    if (!typed.empty() && x->name == none_name())
        x->name = gensym(typed.c_str());
    x->ready = 1;
    // 6.
    {
        // #B points to this box while its contents load and gets its former value back at the end
        // of the block. A saved patcher takes precedence over the file name, so embedded contents
        // are not replaced by the file.
        symbol_binding poundb(JBOX_SYM("#B"), x);
        t_object *saved = nullptr;
        if (dictionary_getdictionary(d, JBOX_SYM("patcher"), &saved) == ERR_NONE && saved)
            jbpatcher_fromdictionary(x, d);
        else if (names_file(x->name))
            jbpatcher_doreplace(x, x->name, 0);
    }
    jbox_ready(&x->box);
    // 7.
    if (x->embed) {
        t_symbol *bp = JBOX_SYM("#BP");
        // Works like a stack, with each box remembering the one it interrupted. If B is built
        // while A is bound, B keeps A in savedOuterBox, and jbpatcher_pop or jbpatcher_free puts A
        // back.
        x->savedOuterBox = static_cast<t_object *>(bp->s_thing);
        bp->s_thing = x;
        x->fromFile = 0;
    }
    return x;
}

void jbpatcher_free(t_jbpatcher *x)
{
    // A box freed while the old text format still fills it leaves the
    // binding to the box it interrupted.
    t_symbol *bp = JBOX_SYM("#BP");
    if (bp->s_thing == x)
        bp->s_thing = x->savedOuterBox;
    t_jbox *b = &x->box;
    // The order matters: contained views let go first, then the parent hears of the free unless
    // the mark says it already did, then the patchers go, and the base box last.
    if (x->hasPatcher || x->outerPatcher)
        object_notify(x, JBOX_SYM("freecontainedview"), nullptr);
    if (b->b_patcher && !(b->b_mark & JBOX_MARK_FREENOTIFIED))
        jpatcher_boxnotify(b->b_patcher, &b->b_ob, _sym_free);
    free_held(x);
    jbox_free(b);
}

// Translates old-format arguments into dictionary entries: four for the rectangle, two for the
// offset, an optional name, an optional flag number, then the box's arguments. Fewer than six
// gives -1. For example, 10 20 128 64 0 0 foo 5 7 sets name foo, border 1, embed 0, noscroll 1 and
// args 7.
long jbpatcher_stdargs(t_dictionary *d, t_symbol *, long argc, t_atom *argv)
{
    if (!d || argc < 6)
        return -1;
    t_atom rect[4], offset[2];
    for (int i = 0; i < 4; ++i)
        atom_setlong(rect + i, atom_getlong(argv + i));
    atom_setlong(offset, atom_getlong(argv + 4));
    atom_setlong(offset + 1, atom_getlong(argv + 5));
    dictionary_appendatoms(d, JBOX_SYM("patching_rect"), 4, rect);
    dictionary_appendatoms(d, JBOX_SYM("offset"), 2, offset);
    if (argc == 6)
        return 0;
    long next = 6;
    if (atom_gettype(argv + 6) == ATOM_SYMBOL) {
        dictionary_appendsym(d, JBOX_SYM("name"), atom_getsym(argv + 6));
        if (argc == 7)
            return 0;
        next = 7;
    }
    // The returns above guarantee that argv + next exists. Anything but an integer here means the
    // flags were left out, so all the remaining atoms are arguments.
    if (atom_gettype(argv + next) != ATOM_LONG) {
        dictionary_appendatoms(d, JBOX_SYM("args"), argc - next, argv + next);
        return 0;
    }
    // One bit per flag, lowest first: 5 is binary 101, which gives border 1, embed 0 and noscroll
    // 1.
    t_atom_long bits = atom_getlong(argv + next);
    dictionary_appendlong(d, JBOX_SYM("border"), bits & 1);
    dictionary_appendlong(d, JBOX_SYM("embed"), (bits >> 1) & 1);
    dictionary_appendlong(d, JBOX_SYM("noscroll"), (bits >> 2) & 1);
    if (argc > next + 1)
        dictionary_appendatoms(d, JBOX_SYM("args"), argc - next - 1, argv + next + 1);
    return 0;
}

// Ends what the constructor began for an embedded box: the patcher in g_zov_newest becomes the
// contents, and #BP goes back to the box that was bound before.
void jbpatcher_pop(t_jbpatcher *x, long)
{
    jbpatcher_setpatcher(x, g_zov_newest);
    JBOX_SYM("#BP")->s_thing = x->savedOuterBox;
    x->savedOuterBox = nullptr;
}

void jbpatcher_replace(t_jbpatcher *x, t_symbol *name)
{
    // The 0 means this message records no undo.
    jbpatcher_doreplace(x, name, 0);
}

void jbpatcher_initclass(void)
{
    // s_class is set at the very end, so a second call returns here without registering the class
    // again.
    if (s_class)
        return;
    t_class *c = class_new("bpatcher", fn_cast<method>(jbpatcher_new), fn_cast<method>(jbpatcher_free),
                           sizeof(t_jbpatcher), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    c->c_noinlet = 1;
    jbox_initclass(c, kClassFlags);

    // Has no setter of its own: the value is stored directly, and jbpatcher_notify does the
    // reloading. The same holds for args, whose count lives in argc and can't exceed
    // kBpatcherMaxArgs.
    class_addattr(c, attr_offset_new("name", _sym_symbol, 0, nullptr, nullptr, offsetof(t_jbpatcher, name)));
    jbox_attr_describe(c, "name", "save|order:1|style:patcher|label:Patcher File|basic|category:Patcher|default:<none>");
    class_addattr(c, attr_offset_array_new("args", _sym_atom, kBpatcherMaxArgs, 0, nullptr, nullptr,
                                           offsetof(t_jbpatcher, argc), offsetof(t_jbpatcher, args)));
    jbox_attr_describe(c, "args", "save|order:2|style:text_large|label:Arguments|category:Patcher");
    class_addattr(c, attr_offset_new("embed", _sym_char, 0, nullptr, fn_cast<method>(jbpatcher_attrsetembed),
                                     offsetof(t_jbpatcher, embed)));
    jbox_attr_describe(c, "embed",
                       "save|order:3|style:onoff|label:Embed Patcher in Parent|basic|category:Patcher|default:0");
    class_addattr(c, attr_offset_array_new("bgcolor", _sym_float64, 4, 0, nullptr,
                                           fn_cast<method>(jgraphics_attr_setrgba), 0,
                                           offsetof(t_jbpatcher, bgcolor)));
    jbox_attr_describe(c, "bgcolor", "save|paint|style:rgba|label:Background Color|category:Color|default:1. 1. 1. 1.");
    jbox_attr_describe(c, "patching_rect", "default:0. 0. 128.00 128.00");
    // Has no field behind it; reading and writing go through the two functions, which build a
    // dictionary from the contents or load them from one.
    class_addattr(c, attribute_new("patcherdictionary", _sym_object, 0,
                                   fn_cast<method>(jbpatcher_attrgetpatcherdictionary),
                                   fn_cast<method>(jbpatcher_attrsetpatcherdictionary)));
    jbox_attr_describe(c, "patcherdictionary", "invisible");
    class_addattr(c, attr_offset_new("extract", _sym_char, 0, nullptr, nullptr, offsetof(t_jbpatcher, extract)));
    jbox_attr_describe(c, "extract", "invisible|save|default:0");

    class_addmethod(c, fn_cast<method>(jbpatcher_stdargs), "stdargs", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_pop), "pop", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_jsave), "jsave", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_replace), "replace", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_pupdate), "pupdate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_setpatcher), "setpatcher", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_name), "pname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_dragtarget), "dragtarget", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_getfilesquery), "getfilesquery", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_editobject), "editobject", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_candisplayview), "candisplayview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_getboxview), "getboxview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_getmenuclassname), "getmenuclassname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_one), "hideobjecttransforms", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_hittest), "hittest", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jbpatcher_one), "defaultvisibility", ATOM_PRIVATE, 0);
    jbpatcher_addactions(c);
    jboxview_addmessages(c);
    class_register(_sym_box, c);
    s_class = c;
}

}
