/*
 * Registers five box classes that share one struct, and turns fixture JSON into patchers and back
 * into dictionaries or text that can be compared. The class constructors that succeed go through
 * construct(), which builds the box and its ports from the box dictionary, then do their own work
 * and end with jbox_ready. content_box_classes() has to run before a patcher holding such boxes is
 * built, because it registers the classes and fills the static pointers the constructors allocate
 * from. A fixture becomes a patcher either by way of a parsed dictionary or through the file
 * loader.
 */
#include "support/patcher_boxes.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "patcher/documents/jpatcher_dictionary.h"
#include "patcher/styles/style_attr.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/inlet.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/path.h"
#include "zov/dictionary_text.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zov_test {

namespace {

// Null until content_box_classes() fills them. s_plain is also the mark that registration has been
// done.
t_class *s_plain = nullptr;
t_class *s_dict = nullptr;
t_class *s_sub = nullptr;
t_class *s_styled = nullptr;

// A null dictionary and a missing key both give 0, so a box made without a dictionary ends up with
// no extra ports.
t_atom_long number(t_dictionary *d, const char *key)
{
    t_atom_long v = 0;
    if (d)
        dictionary_getdeflong(d, gensym(key), &v, 0);
    return v;
}

// Ports as the box dictionary asks; the first inlet is the box itself.
void make_ports(content_box *x)
{
    // Starts at 1 to leave out the inlet that b_firstin stands for: numinlets 3 appends two, while
    // 1 and 0 append none. Outlets have no such built-in one, so numoutlets 2 appends two.
    for (long i = 1; i < x->numinlets; ++i)
        inlet_append(x, x, nullptr, nullptr);
    for (long i = 0; i < x->numoutlets; ++i)
        outlet_append(x, nullptr, nullptr);
}

content_box *construct(t_class *c, long argc, t_atom *argv, t_dictionary *d)
{
    auto *x = static_cast<content_box *>(object_alloc(c));
    if (!x)
        return nullptr;
    // Both fields are set before jbox_new can fail, since object_free on that path runs box_free,
    // which tests subpatcher and deletes calls.
    x->calls = new std::vector<std::string>;
    x->subpatcher = nullptr;
    t_object *poundp = nullptr;
    // True only if there is a dictionary, the lookup succeeds and the object found is not null.
    x->saw_patcher_binding = d && dictionary_getobject(d, gensym("#P"), &poundp) == ERR_NONE && poundp;
    if (jbox_new(&x->box, JBOX_DRAWFIRSTIN, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    x->numinlets = number(d, "numinlets");
    x->numoutlets = number(d, "numoutlets");
    make_ports(x);
    return x;
}

void *plain_new(t_symbol *, long argc, t_atom *argv)
{
    // argv[0] is the patcher, so the search for the dictionary starts one atom later. With the
    // patcher alone, d stays null.
    t_dictionary *d = argc > 1 ? object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    content_box *x = construct(s_plain, argc, argv, d);
    if (x)
        jbox_ready(&x->box);
    return x;
}

void *dict_new(t_symbol *, long argc, t_atom *argv)
{
    // This class is given no patcher argument, so the search covers the whole argument list.
    t_dictionary *d = object_dictionaryarg(argc, argv);
    content_box *x = construct(s_dict, argc, argv, d);
    if (!x)
        return nullptr;
    // A constructor that rewrote a value hands the original back.
    if (d && dictionary_hasentry(d, gensym("replaceme"))) {
        // With "replaceme" holding 5, d ends up with "replaceme" as the symbol rewritten and
        // "replaced_args" as a dictionary whose "replaceme" is 5. The atoms are copied before the
        // entry is deleted, because av points into the entry's own storage. The new dictionary
        // then belongs to d and is not freed here.
        t_dictionary *replaced = dictionary_new();
        long ac = 0;
        t_atom *av = nullptr;
        dictionary_getatoms(d, gensym("replaceme"), &ac, &av);
        dictionary_appendatoms(replaced, gensym("replaceme"), ac, av);
        dictionary_deleteentry(d, gensym("replaceme"));
        dictionary_appendsym(d, gensym("replaceme"), gensym("rewritten"));
        dictionary_appenddictionary(d, gensym("replaced_args"), reinterpret_cast<t_object *>(replaced));
    }
    jbox_ready(&x->box);
    return x;
}

void *sub_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = argc > 1 ? object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    content_box *x = construct(s_sub, argc, argv, d);
    if (!x)
        return nullptr;
    // Without a "patcher" entry the box is still made, with a null subpatcher. The settings stay
    // the property of the box dictionary; only the patcher made from them is owned by the box. The
    // p_box link back to the host is set before jbox_ready, so the nested patcher knows its box by
    // the time the box is announced.
    t_object *settings = nullptr;
    if (d && dictionary_getdictionary(d, gensym("patcher"), &settings) == ERR_NONE && settings) {
        t_atom a;
        atom_setobj(&a, settings);
        x->subpatcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 1, &a));
        if (x->subpatcher)
            reinterpret_cast<t_jpatcher *>(x->subpatcher)->p_box = &x->box.b_ob;
    }
    jbox_ready(&x->box);
    return x;
}

void *styled_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = argc > 1 ? object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    content_box *x = construct(s_styled, argc, argv, d);
    if (x)
        jbox_ready(&x->box);
    return x;
}

void *fail_new(t_symbol *, long, t_atom *)
{
    return nullptr;
}

// The nested patcher goes first, while the box its p_box points to still exists. calls goes last,
// so a method that records during either of the earlier steps still has a vector to write to.
void box_free(content_box *x)
{
    if (x->subpatcher)
        object_free(x->subpatcher);
    jbox_free(&x->box);
    delete x->calls;
}

// The ports are saved with the box, so a read box gets them back.
void box_jsave(content_box *x, t_dictionary *d)
{
    // The saved inlet count includes the first inlet, as construct() expects, so the number does
    // not drift over repeated saving and reading.
    dictionary_appendlong(d, gensym("numinlets"), x->numinlets);
    dictionary_appendlong(d, gensym("numoutlets"), x->numoutlets);
    if (x->subpatcher)
        jpatcher_appendtodictionary(x->subpatcher, d);
}

// A caller that counts up from 0 gets the one nested patcher and then null, which ends its walk.
void *box_subpatcher(content_box *x, long index, void *)
{
    return index == 0 ? x->subpatcher : nullptr;
}

void box_patchlineupdate(content_box *x, t_object *, long type, t_object *, long outletnum, t_object *,
                         long inletnum)
{
    // Type 1 from outlet 0 to inlet 2 is kept as "patchlineupdate 1 0 2"; the objects passed along
    // are left out.
    x->calls->push_back("patchlineupdate " + std::to_string(type) + " " + std::to_string(outletnum) + " " +
                        std::to_string(inletnum));
}

void box_aftersnapshotrestore(content_box *x)
{
    x->calls->push_back("aftersnapshotrestore");
}

// Accepts messages without a method of their own and leaves no entry in calls.
void box_anything(content_box *, t_symbol *, long, t_atom *) {}

t_class *define(const char *name, method mnew, long classflags, bool hosts, bool styled = false)
{
    // box_free is the free method of each class defined here, so a constructor passed as mnew must
    // return a content_box or null.
    t_class *c = class_new(name, mnew, fn_cast<method>(box_free), sizeof(content_box), nullptr, ATOM_VARARGS, 0);
    // Added with OR to keep the flags class_new has already set.
    c->c_flags |= classflags;
    jbox_initclass(c, JBOX_DRAWFIRSTIN);
    if (styled)
        class_addstyleattr(c);
    class_addmethod(c, fn_cast<method>(box_jsave), "jsave", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_patchlineupdate), "patchlineupdate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_aftersnapshotrestore), "aftersnapshotrestore", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_anything), "anything", ATOM_VARARGS, 0);
    if (hosts)
        class_addmethod(c, fn_cast<method>(box_subpatcher), "subpatcher", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    return c;
}

}

void content_box_classes()
{
    kernel_init();
    // Later calls stop here, so the classes are not registered a second time.
    if (s_plain)
        return;
    zov_patcher_init();
    zov_patcher_internals_init();
    s_plain = define("tplain", fn_cast<method>(plain_new), 0, false);
    s_dict = define("tdict", fn_cast<method>(dict_new), CLASS_FLAG_NEWDICTIONARY, false);
    s_sub = define("tsub", fn_cast<method>(sub_new), 0, true);
    // The pointer is not kept, as fail_new allocates nothing.
    define("tfail", fn_cast<method>(fail_new), 0, false);
    s_styled = define("tstyled", fn_cast<method>(styled_new), 0, false, true);
}

// The cast is unchecked, so the box must be of one of these classes. The reference follows later
// calls and ends with the box.
const std::vector<std::string> &content_box_calls(t_object *box)
{
    return *reinterpret_cast<content_box *>(box)->calls;
}

namespace {

std::filesystem::path fixture_folder()
{
    return fixtures_root() / "patchers";
}

}

t_dictionary *patcher_fixture_dictionary(const std::string &name)
{
    kernel_init();
    std::ifstream in(fixture_folder() / name);
    std::stringstream text;
    text << in.rdbuf();
    return dictionary_fromjson(text.str().c_str());
}

// The dictionary stays with the caller, who frees it after the patcher is made, as
// patcher_from_fixture does.
t_object *patcher_from_dictionary(t_dictionary *d)
{
    t_atom a;
    atom_setobj(&a, d);
    return static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 1, &a));
}

t_object *patcher_from_fixture(const std::string &name)
{
    t_dictionary *d = patcher_fixture_dictionary(name);
    t_object *p = d ? patcher_from_dictionary(d) : nullptr;
    if (d)
        object_free(d);
    return p;
}

t_object *patcher_loaded_from_fixture(const std::string &name)
{
    kernel_init();
    short path = 0;
    char leaf[MAX_PATH_CHARS];
    // Only the folder is resolved to a path number, with 0 meaning success; the file name goes to
    // the loader separately.
    if (path_frompathname(fixture_folder().string().c_str(), &path, leaf) != 0)
        return nullptr;
    // The fixtures are patcher JSON; the kernel alone maps no file suffix.
    constexpr uint32_t json = 0x4a534f4e; // 'JSON'
    return static_cast<t_object *>(fileload_type(name.c_str(), path, json));
}

// Null in gives null out, so lookups can be chained without a test at each level.
t_dictionary *dictionary_under(t_dictionary *d, const char *key)
{
    t_object *o = nullptr;
    return d && dictionary_getdictionary(d, gensym(key), &o) == ERR_NONE ? reinterpret_cast<t_dictionary *>(o)
                                                                          : nullptr;
}

// Works in place on the stored atoms: lines a, b, c become c, b, a, and a second call restores
// them. A patcher without "lines" is still searched for nested ones.
void reverse_lines(t_dictionary *settings)
{
    t_object *held = nullptr;
    if (dictionary_getatomarray(settings, gensym("lines"), &held) == ERR_NONE && held) {
        auto *lines = reinterpret_cast<t_atomarray *>(held);
        std::reverse(lines->av, lines->av + lines->ac);
    }
    long n = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(settings, gensym("boxes"), &n, &av) != ERR_NONE)
        return;
    for (long i = 0; i < n; ++i) {
        // Each entry wraps its settings under "box", and a nested patcher sits under "patcher"
        // inside that. Boxes without one yield null and are passed over.
        auto *entry = static_cast<t_dictionary *>(atom_getobj(av + i));
        if (t_dictionary *nested = dictionary_under(dictionary_under(entry, "box"), "patcher"))
            reverse_lines(nested);
    }
}

t_dictionary *patcher_to_dictionary(t_object *patcher)
{
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(patcher, d);
    return d;
}

std::string box_text(t_object *box)
{
    // A box without a word buffer gives empty text. The separator goes before each word but the
    // first, so none trails.
    const t_atombuf *words = reinterpret_cast<t_jbox *>(box)->b_binbuf;
    std::string out;
    for (long i = 0; words && i < words->a_argc; ++i)
        out += (i ? " " : "") + std::string(atom_string(words->a_argv + i));
    return out;
}

std::vector<double> box_rect(t_object *box, const char *name)
{
    t_rect r;
    jbox_getrect(reinterpret_cast<t_jbox *>(box), gensym(name), &r);
    return {r.x, r.y, r.width, r.height};
}

std::string dictionary_json(t_dictionary *d)
{
    // The text buffer belongs to the caller: it is copied into the string and then released with
    // sysmem_freeptr.
    char *text = dictionary_object_stringify(d, 0);
    std::string out = text ? text : "";
    if (text)
        sysmem_freeptr(text);
    return out;
}

}
