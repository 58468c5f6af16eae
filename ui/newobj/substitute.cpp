// Definitions and text substitutions of object-box names: the process-wide
// tables the start-up files fill, and the text a definition turns a typed
// text into.
#include "ui/newobj/substitute.h"

#include "database/zovdb_search.h"
#include "patcher/boxes/jbox_internal.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/external.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/hashtab.h"
#include "zov/quittask.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Lets the definitions map own its dictionaries: replacing an entry hands the old one to
// object_free.
struct dictionary_deleter {
    void operator()(t_dictionary *d) const { object_free(d); }
};

// Holds its own copies of the strings, so a registering caller may pass temporaries;
// fakeobject_lookup hands out pointers into them.
struct pseudo_object {
    std::string package;
    std::string tags;
};

// Made on the first definition or tag and kept until the application quits:
// entries are added or replaced, never removed. Main thread only.
struct substitution_tables {
    std::unordered_map<t_symbol *, std::string> texts;
    std::unordered_map<t_symbol *, std::unique_ptr<t_dictionary, dictionary_deleter>> definitions;
    // Keyed by the class a definition makes, not by the name being defined.
    std::unordered_map<t_symbol *, std::string> tags;
    std::unordered_map<t_symbol *, pseudo_object> pseudo_objects;
    t_hashtab *pseudo_packages = nullptr; // package names of the pseudo-objects, value 0
    // Read only at the moment substitute_set stores a definition, so a change affects later
    // definitions and leaves earlier ones as registered.
    t_symbol *sticky_package = nullptr;
    t_symbol *sticky_tags = nullptr;
};

// The lookups test this for null instead of calling tables(), so asking about a name never creates
// the tables.
substitution_tables *s_tables = nullptr;

// The file index's entry of one pseudo-object, in the application: absent
// from programs without the index.
extern "C" void fakeobject_index_enter(t_symbol *name, const char *package, const char *tags) __attribute__((weak));

substitution_tables &tables()
{
    if (!s_tables)
        s_tables = new substitution_tables;
    return *s_tables;
}

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Returns an empty string for no atoms or a failed conversion. The buffer atom_gettext allocates
// is copied and freed here.
std::string atoms_text(long argc, t_atom *argv)
{
    long size = 0;
    char *text = nullptr;
    if (argc <= 0 || atom_gettext(argc, argv, &size, &text, 0) != ERR_NONE || !text)
        return {};
    std::string out(text);
    sysmem_freeptr(text);
    return out;
}

// A key of this shape is positional, whatever follows the digit.
bool positional_key(const t_symbol *key)
{
    const char *s = key->s_name;
    // "arg1" and "arg12" both pass; "arg" is too short and "arg0" has a digit out of range.
    return std::strstr(s, "arg") && std::strlen(s) >= 4 && s[3] >= '1' && s[3] <= '9';
}

bool attribute_word(const t_atom &a)
{
    if (atom_gettype(&a) != ATOM_SYMBOL)
        return false;
    const char *s = atom_getsym(&a)->s_name;
    // A lone "@" names no attribute and so counts as a plain argument.
    return s[0] == '@' && s[1];
}

// A setting cleared by the empty symbol or by "".
t_symbol *setting(const t_atom &a)
{
    t_symbol *s = atom_getsym(&a);
    return !s || !s->s_name[0] || !std::strcmp(s->s_name, "\"\"") ? nullptr : s;
}

// The map keeps ownership of the result, which stays valid until the same name is defined again.
t_dictionary *definition_of(t_symbol *name)
{
    if (!s_tables || !name)
        return nullptr;
    auto found = s_tables->definitions.find(name);
    return found == s_tables->definitions.end() ? nullptr : found->second.get();
}

// The box's defined name: its first atom, when that is a symbol.
t_symbol *first_name(t_jbox *box)
{
    t_atombuf *ab = box ? box->b_binbuf : nullptr;
    if (!ab || ab->a_argc < 1 || atom_gettype(ab->a_argv) != ATOM_SYMBOL)
        return nullptr;
    return atom_getsym(ab->a_argv);
}

// Indexes into the typed text's atoms instead of copying them: first is the atom after the "@"
// word, and count may be 0. The text must outlive any use of these.
struct typed_attribute {
    t_symbol *name;
    long first, count;
};

// What a typed text holds after its first word: plain arguments up to the
// first attribute word, then each attribute and its values.
struct typed_text {
    // Atom 0 is the box's name, so plain arguments start at 1. For "foo 1 2 @size 3 4" plain_count
    // is 2, and the attribute "size" has first 4 and count 2.
    long plain_first = 1, plain_count = 0;
    std::vector<typed_attribute> attributes;

    explicit typed_text(const t_atombuf *text)
    {
        long n = text ? text->a_argc : 0;
        long i = 1;
        while (i < n && !attribute_word(text->a_argv[i]))
            ++i;
        plain_count = i > 1 ? i - 1 : 0;
        while (i < n) {
            // The name is stored without its "@", so that it compares equal to the definition's
            // dictionary keys.
            typed_attribute a{sym(atom_getsym(text->a_argv + i)->s_name + 1), i + 1, 0};
            for (++i; i < n && !attribute_word(text->a_argv[i]); ++i)
                ++a.count;
            attributes.push_back(a);
        }
    }

    const typed_attribute *find(t_symbol *name) const
    {
        // When an attribute was typed twice the first one is found.
        for (const typed_attribute &a : attributes)
            if (a.name == name)
                return &a;
        return nullptr;
    }
};

void append(std::vector<t_atom> &out, long argc, const t_atom *argv)
{
    if (argc > 0 && argv)
        out.insert(out.end(), argv, argv + argc);
}

void append_attribute(std::vector<t_atom> &out, t_symbol *name, long argc, const t_atom *argv)
{
    t_atom word;
    // Puts back the "@" that typed_text and the dictionary keys leave off.
    atom_setsym(&word, sym(("@" + std::string(name->s_name)).c_str()));
    out.push_back(word);
    append(out, argc, argv);
}

// Values of a definition entry, by pointer into the dictionary.
bool entry_atoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv)
{
    *argc = 0;
    *argv = nullptr;
    // The outputs are cleared beforehand, so a key that is missing leaves a count of 0, which
    // append takes as nothing to add.
    return dictionary_getatoms(d, key, argc, argv) == ERR_NONE;
}

bool class_takes_mfi(t_jbox *box, t_symbol *classname)
{
    // Classes are looked up in "box" unless the box's patcher has a non-empty "classnamespace"
    // attribute naming another name space.
    t_symbol *name_space = _sym_box;
    if (box && box->b_patcher && object_attr_get(box->b_patcher, sym("classnamespace")))
        if (t_symbol *ns = object_attr_getsym(box->b_patcher, sym("classnamespace")); ns && ns->s_name[0])
            name_space = ns;
    t_class *c = class_findbyname_casefree(name_space, classname);
    return c && class_attr_get(c, sym("mfi"));
}

// Builds the replacement text in order: class, preset arguments, positional arguments, attributes,
// then the "@mfi" pair. Take a definition with class foo, preset argument 10, arg1 5, arg2 7 and
// color 1. Typing "bar 3 @color 2 @x 9" gives "foo 10 3 7 @color 2 @x 9": 3 replaces arg1, arg2
// keeps its default, the typed color wins, and x is added at the end.
std::vector<t_atom> applied(t_jbox *box, t_symbol *name, t_dictionary *def, const t_atombuf *text, long mfi)
{
    t_symbol *object_key = sym("substitution_object"), *arguments_key = sym("substitution_arguments");
    typed_text typed(text);
    const t_atom *tv = text ? text->a_argv : nullptr;
    std::vector<t_atom> out;
    long ac = 0;
    t_atom *av = nullptr;

    // 1-2.
    entry_atoms(def, object_key, &ac, &av);
    append(out, ac, av);
    t_symbol *classname = ac > 0 ? atom_getsym(av) : nullptr;
    if (entry_atoms(def, arguments_key, &ac, &av))
        append(out, ac, av);

    // 3-4.
    long used = 0;
    for (int i = 1; i <= 9; ++i) {
        std::string key = "arg" + std::to_string(i);
        // Slots must be consecutive: with arg1 and arg3 but no arg2, the loop ends after arg1.
        if (!entry_atoms(def, sym(key.c_str()), &ac, &av))
            break;
        if (typed.plain_count >= i)
            out.push_back(tv[typed.plain_first + i - 1]);
        else
            append(out, ac, av);
        used = i;
    }
    // Typed arguments beyond the last slot pass through. With no slots used is 0, so all of them
    // follow the preset arguments.
    if (typed.plain_count > used)
        append(out, typed.plain_count - used, tv + typed.plain_first + used);

    // 5.
    long nkeys = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(def, &nkeys, &keys) == ERR_NONE) {
        for (long k = 0; k < nkeys; ++k) {
            t_symbol *key = keys[k];
            // Symbols are unique per name, so comparing pointers is enough. These keys were
            // already dealt with above and must not come out again as attributes.
            if (key == object_key || key == arguments_key || positional_key(key))
                continue;
            if (const typed_attribute *mine = typed.find(key)) {
                // An attribute typed without values removes the preset: nothing is written here,
                // and the next step skips it because the definition has that key.
                if (mine->count > 0)
                    append_attribute(out, key, mine->count, tv + mine->first);
            } else if (entry_atoms(def, key, &ac, &av) && ac > 0) {
                append_attribute(out, key, ac, av);
            }
        }
    }

    // 6.
    for (const typed_attribute &a : typed.attributes) {
        // Attributes the definition knows were settled in the key loop, so a repeated one is
        // dropped here. Typed names of positional shape, such as "@arg1", are never passed on to
        // the object.
        if (positional_key(a.name) || (keys && dictionary_hasentry(def, a.name)))
            continue;
        append_attribute(out, a.name, a.count, tv + a.first);
    }
    // Freed only now because the loop above uses keys as the sign that the definition's own
    // attributes have been written.
    if (keys)
        dictionary_freekeys(def, nkeys, keys);

    // 7.
    if (mfi && classname && class_takes_mfi(box, classname)) {
        t_atom a;
        atom_setsym(&a, sym("@mfi"));
        out.push_back(a);
        // The value is the defined name, not the class, so an object made from "bar" receives
        // "@mfi bar".
        atom_setsym(&a, name);
        out.push_back(a);
    }
    return out;
}

} // namespace

extern "C" {

void substitute_set(t_symbol *name, long argc, t_atom *argv, long textflag)
{
    if (!name || argc <= 0 || !argv)
        return;
    substitution_tables &t = tables();
    if (textflag) {
        std::string text = atoms_text(argc, argv);
        // A text that comes out empty stores nothing and leaves an earlier substitution in place.
        if (!text.empty())
            t.texts[name] = text;
        return;
    }
    if (atom_gettype(argv) != ATOM_SYMBOL)
        return;
    t_symbol *classname = atom_getsym(argv);
    t_dictionary *def = dictionary_new();
    if (!def)
        return;
    dictionary_appendsym(def, sym("substitution_object"), classname);
    // Counts the atoms between the class and the first attribute word. For "foo 440 @phase 0.5"
    // argc is 4 and plain is 1, so 440 becomes the preset argument and the two atoms from argv + 2
    // go to the attribute dictionary.
    long plain = attr_args_offset(argc - 1, argv + 1);
    if (plain > 0)
        dictionary_appendatoms(def, sym("substitution_arguments"), plain, argv + 1);
    attr_args_dictionary(def, argc - 1 - plain, argv + 1 + plain);
    // Frees the name's previous dictionary, so a pointer obtained earlier from cansubstitute must
    // not be kept across a redefinition.
    t.definitions[name].reset(def);

    std::string tags;
    // Tags set for the class win over the sticky ones. They are read now, so substitute_settag has
    // to run before the definition for its tags to be registered with it.
    if (auto found = t.tags.find(classname); found != t.tags.end())
        tags = found->second;
    else if (t.sticky_tags)
        tags = t.sticky_tags->s_name;
    fakeobject_register(name, t.sticky_package ? t.sticky_package->s_name : "", tags.c_str());
}

void substitute_settag(t_symbol *classname, long argc, t_atom *argv)
{
    if (!classname)
        return;
    std::string text = atoms_text(argc, argv);
    if (!text.empty())
        tables().tags[classname] = text;
}

void substitute_setstickypackage(long argc, t_atom *argv)
{
    if (argc <= 0 || !argv)
        return;
    substitution_tables &t = tables();
    t.sticky_package = setting(argv[0]);
    // With a single atom the package changes and the sticky tags stay as they were.
    if (argc > 1)
        t.sticky_tags = setting(argv[1]);
}

const char *substitute_gettext(t_symbol *name)
{
    if (!s_tables || !name)
        return nullptr;
    auto found = s_tables->texts.find(name);
    // Points into the stored string, so it holds only until the name's text is set again.
    return found == s_tables->texts.end() ? nullptr : found->second.c_str();
}

long cansubstitute(t_jbox *box, t_symbol **name, t_dictionary **definition)
{
    // Asked for every object box made: nothing is looked up before the
    // first definition.
    if (!s_tables)
        return 0;
    // The name comes from the box's own stored text, not from a text passed to substitute.
    t_symbol *first = first_name(box);
    t_dictionary *def = definition_of(first);
    if (!def)
        return 0;
    if (name)
        *name = first;
    if (definition)
        *definition = def;
    return 1;
}

// The definition is chosen by the box's first word, while the arguments come from text. Callers
// must compare *result with text before freeing, since the two are the same pointer when nothing
// was applied or the new buffer could not be made.
void substitute(t_jbox *box, t_atombuf *text, t_atombuf **result, long mfi)
{
    if (!result)
        return;
    *result = text;
    t_symbol *name = nullptr;
    t_dictionary *def = nullptr;
    if (!cansubstitute(box, &name, &def))
        return;
    std::vector<t_atom> out = applied(box, name, def, text, mfi);
    if (t_atombuf *made = atombuf_new(static_cast<long>(out.size()), out.data()))
        *result = made;
}

void fakeobject_init(void)
{
    substitution_tables &t = tables();
    if (!t.pseudo_packages)
        t.pseudo_packages = hashtab_new(0);
    // Repeated calls must not queue the shutdown twice; the package table above is likewise made
    // only when absent.
    static bool installed = false;
    if (!installed)
        quittask_install(fn_cast<method>(fakeobject_shutdown), nullptr);
    installed = true;
}

// Empties only the pseudo-object registry; definitions, texts and tags remain.
void fakeobject_shutdown(void)
{
    if (!s_tables)
        return;
    s_tables->pseudo_objects.clear();
    if (s_tables->pseudo_packages)
        object_free(s_tables->pseudo_packages);
    // Null marks the table as gone, so a later registration or init makes a new one instead of
    // using the freed one.
    s_tables->pseudo_packages = nullptr;
}

t_hashtab *fakeobject_getpackages(void)
{
    return s_tables ? s_tables->pseudo_packages : nullptr;
}

void fakeobject_foreach(void (*fn)(t_symbol *name, const char *package, const char *tags, void *arg), void *arg)
{
    if (!s_tables || !fn)
        return;
    // The map has no order, so the names are gathered and sorted first. The callbacks then run
    // over this separate list, and a callback that registers a new name does not disturb the loop.
    std::vector<t_symbol *> names;
    for (const auto &entry : s_tables->pseudo_objects)
        names.push_back(entry.first);
    std::sort(names.begin(), names.end(),
              [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    for (t_symbol *name : names) {
        const pseudo_object &o = s_tables->pseudo_objects[name];
        fn(name, o.package.c_str(), o.tags.c_str(), arg);
    }
}

void fakeobject_register(t_symbol *name, const char *package, const char *tags)
{
    if (!name)
        return;
    substitution_tables &t = tables();
    // Null strings are stored as empty ones, so a lookup never gives out a null package or tags.
    t.pseudo_objects[name] = {package ? package : "", tags ? tags : ""};
    if (package && package[0]) {
        if (!t.pseudo_packages)
            t.pseudo_packages = hashtab_new(0);
        // The table serves as a set: many names sharing one package leave a single key.
        hashtab_store(t.pseudo_packages, gensym(package), nullptr);
    }
    zovdb_fakeobject_add(name, package, tags);
    // A weak function that was not linked in has a null address, hence the test before the call.
    if (fakeobject_index_enter)
        fakeobject_index_enter(name, package, tags);
}

long fakeobject_lookup(t_symbol *name, const char **package, const char **tags)
{
    if (!s_tables || !name)
        return 0;
    auto found = s_tables->pseudo_objects.find(name);
    // An unknown name returns before the outputs are written, so they keep whatever the caller put
    // there.
    if (found == s_tables->pseudo_objects.end())
        return 0;
    if (package)
        *package = found->second.package.c_str();
    if (tags)
        *tags = found->second.tags.c_str();
    return 1;
}

}

// Walks the atoms record by record, each ending at a semicolon, and copies those that don't match
// unchanged. With the definition sketched at applied, "#N bar 3 ;" becomes "#N foo 10 3 7 ;", plus
// an "@mfi bar" pair before the semicolon if the class takes it.
t_atombuf *substitute_records(t_jbox *box, long argc, t_atom *argv)
{
    t_symbol *name = nullptr;
    if (argc <= 0 || !argv || !cansubstitute(box, &name, nullptr))
        return nullptr;
    t_symbol *newobj = sym("#N");
    std::vector<t_atom> out;
    bool changed = false;
    for (long i = 0; i < argc;) {
        long end = i;
        while (end < argc && atom_gettype(argv + end) != ATOM_SEMICOLON)
            ++end;
        // Only a record that makes an object under the defined name: its
        // atoms after "#N" are what was typed.
        if (end - i >= 2 && atom_gettype(argv + i) == ATOM_SYMBOL && atom_getsym(argv + i) == newobj &&
            atom_gettype(argv + i + 1) == ATOM_SYMBOL && atom_getsym(argv + i + 1) == name) {
            // Leaves out "#N", so the buffer starts with the name as a box text does and
            // typed_text can skip atom 0.
            t_atombuf *typed = atombuf_new(end - i - 1, argv + i + 1);
            t_atombuf *made = typed;
            if (typed)
                substitute(box, typed, &made, 1);
            if (made) {
                out.push_back(argv[i]);
                append(out, made->a_argc, made->a_argv);
                changed = true;
            } else {
                // Reached only when the buffer for the typed atoms could not be made; the record
                // is then kept as it was.
                append(out, end - i, argv + i);
            }
            // substitute may have returned typed itself, so the pointers are compared to avoid
            // freeing one buffer twice.
            if (made != typed)
                atombuf_free(made);
            if (typed)
                atombuf_free(typed);
        } else {
            append(out, end - i, argv + i);
        }
        // The last record may end without a semicolon, and none is added then.
        if (end < argc)
            out.push_back(argv[end]);
        i = end + 1;
    }
    // Null tells the caller that no record matched and its own atoms still stand.
    return changed ? atombuf_new(static_cast<long>(out.size()), out.data()) : nullptr;
}
