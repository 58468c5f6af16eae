// File kinds: named families of formats ("patcher", "helpfile"...) that
// browsers and icons go by, with an optional parent and a folder name that
// claims the files lying in folders of that name.
#include "core/path/files/fileformat.h"

#include "core/object/messages/dispatch.h"
#include "zov/common_symbols.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/quittask.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// Maps pairs of suffix and type to named kinds, and names the kind of a file. filekind_add and
// filekind_define create kinds on first mention and fill the maps in s_maps. A lookup works out
// the type and suffix of a file, joins them into one key symbol and finds the kind under it;
// filekind_getobj may then prefer a child kind whose folder name fits. Map keys are compared as
// pointers, which works because gensym returns one symbol for equal text. filekind_shutdown frees
// the kinds, and the next filekind_initclass starts with empty maps.
struct suffix_pair {
    t_symbol *suffix;
    t_symbol *type;
};

// The object header has to stay the first member, since pointers are cast between t_object and
// t_filekind. The two vectors are held by pointer, made in filekind_new and deleted in
// filekind_free.
struct t_filekind {
    t_object ob;
    t_symbol *name;
    t_filekind *parent;
    char showextension;
    t_symbol *definedfoldername;
    std::vector<t_filekind *> *children; // refers to them
    std::vector<suffix_pair> *pairs;
    t_symbol *iconfile;
};

// The first map owns the kinds, the second only points to them. Each key in pairorder is also in
// bypair, because filekind_add inserts both together.
struct kind_maps {
    std::unordered_map<t_symbol *, t_filekind *> byname; // owns the kinds
    std::unordered_map<t_symbol *, t_filekind *> bypair;
    std::vector<t_symbol *> pairorder; // the pair keys in the order they came
};

constexpr int kFolderLevels = 4; // the file's folder and three enclosing ones

t_class *s_filekind_class = nullptr;
kind_maps *s_maps = nullptr;

t_symbol *empty()
{
    return gensym("");
}

// Suffix ".png" with type "PNG " gives "suff_.png/type_PNG ". A null part is written as empty
// text, so null and the empty symbol make the same key. Text beyond 255 characters is cut.
t_symbol *pair_key(t_symbol *suffix, t_symbol *type)
{
    char key[256];
    std::snprintf(key, sizeof key, "suff_%s/type_%s", suffix ? suffix->s_name : "", type ? type->s_name : "");
    return gensym(key);
}

// Deletes the lists but not the kinds they point to. Links from a parent or child are not undone,
// so a kind must not be freed alone while others still refer to it.
void filekind_free(t_filekind *x)
{
    delete x->children;
    delete x->pairs;
}

// Room for one value in a getter's answer: the caller's, or a new atom.
t_zov_err one_atom(long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_FAILED;
    // The caller's atom is used only when both the count and the pointer are set. Otherwise the
    // atom comes from sysmem_newptr and the caller has to release it.
    if (!*ac || !*av) {
        *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*av)
            return ERR_NO_MEMORY;
    }
    *ac = 1;
    return ERR_NONE;
}

t_zov_err get_parent(t_filekind *x, t_object *, long *ac, t_atom **av)
{
    if (t_zov_err err = one_atom(ac, av))
        return err;
    atom_setsym(*av, x->parent ? x->parent->name : empty());
    return ERR_NONE;
}

t_zov_err get_definedpath(t_filekind *x, t_object *, long *ac, t_atom **av)
{
    if (t_zov_err err = one_atom(ac, av))
        return err;
    short path = 0;
    // Looked up at each read instead of stored, so the answer follows a changed folder name.
    // Without a folder name it is 0.
    if (x->definedfoldername && *x->definedfoldername->s_name)
        path_sysnameinpath(x->definedfoldername->s_name, &path);
    atom_setlong(*av, path);
    return ERR_NONE;
}

t_zov_err set_iconfile(t_filekind *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    char text[512] = "";
    long size = 0;
    char *buf = nullptr;
    if (atom_gettype(av) == ATOM_SYMBOL) {
        x->iconfile = atom_getsym(av);
        return ERR_NONE;
    }
    // An atom that is not a symbol is turned into text first, so the number 5 becomes the symbol
    // "5". The zero size and null buffer ask atom_gettext to allocate, which is why the buffer is
    // freed here.
    if (atom_gettext(1, av, &size, &buf, 0) == ERR_NONE && buf) {
        std::snprintf(text, sizeof text, "%s", buf);
        sysmem_freeptr(buf);
    }
    x->iconfile = gensym(text);
    return ERR_NONE;
}

void add_attr(t_object *attr)
{
    // An attribute the class did not accept still belongs to this code and is freed; an accepted
    // one belongs to the class.
    if (attr && class_addattr(s_filekind_class, attr) != ERR_NONE)
        object_free(attr);
}

t_filekind *filekind_new(t_symbol *name)
{
    // Must run first: it creates both the class to allocate from and the maps that receive the
    // kind.
    filekind_initclass();
    auto *x = static_cast<t_filekind *>(object_alloc(s_filekind_class));
    if (!x)
        return nullptr;
    x->name = name;
    x->parent = nullptr;
    x->showextension = 0;
    x->definedfoldername = empty();
    x->children = new std::vector<t_filekind *>;
    x->pairs = new std::vector<suffix_pair>;
    char icon[128];
    // The default icon follows from the name, as in "patcher_icon.png" for "patcher".
    std::snprintf(icon, sizeof icon, "%s_icon.png", name->s_name);
    x->iconfile = gensym(icon);
    // The map takes ownership here. An existing entry of that name would be overwritten and its
    // kind lost, so callers go through find_or_new.
    s_maps->byname[name] = x;
    return x;
}

t_filekind *find(t_symbol *name)
{
    if (!s_maps || !name)
        return nullptr;
    auto it = s_maps->byname.find(name);
    return it == s_maps->byname.end() ? nullptr : it->second;
}

t_filekind *find_or_new(t_symbol *name)
{
    filekind_initclass();
    t_filekind *k = find(name);
    return k ? k : filekind_new(name);
}

// Keeps both directions in step: x leaves the list of its old parent before it joins the new one.
// The new parent must not be null.
void set_parent(t_filekind *x, t_filekind *parent)
{
    if (x->parent && x->parent != parent) {
        auto &c = *x->parent->children;
        c.erase(std::remove(c.begin(), c.end(), x), c.end());
    }
    x->parent = parent;
    auto &c = *parent->children;
    // Setting the same parent again must not list the child twice.
    if (std::find(c.begin(), c.end(), x) == c.end())
        c.push_back(x);
}

// Integers, truncated floats and symbols holding an integer; else a warning and 0.
long showextension_of(void *x, const t_atom *a)
{
    // A float is truncated before the test, so 0.5 counts as off and 2.7 as on.
    if (atom_gettype(a) == ATOM_LONG || atom_gettype(a) == ATOM_FLOAT)
        return atom_getlong(a) != 0;
    if (atom_gettype(a) != ATOM_SYMBOL)
        return 0;
    const char *text = atom_getsym(a)->s_name;
    char *end = nullptr;
    long v = std::strtol(text, &end, 10);
    // strtol stops at the first character it cannot use, so a remainder such as the "x" in "1x"
    // shows up at end. Empty text leaves no remainder and needs its own test.
    if (!*text || *end) {
        object_warn(x, "%s: bad number", text);
        return 0;
    }
    return v != 0;
}

t_filekind *kind_of_pair(t_symbol *key)
{
    if (!s_maps)
        return nullptr;
    // Uses find because operator[] would insert a null kind for every unknown key.
    auto it = s_maps->bypair.find(key);
    return it == s_maps->bypair.end() ? nullptr : it->second;
}

void shutdown_task(void *)
{
    filekind_shutdown();
}

} // namespace

extern "C" {

void filekind_initclass(void)
{
    // The maps and the class are tested apart because shutdown deletes the maps but leaves the
    // class registered. A later call then renews only the maps.
    if (!s_maps)
        s_maps = new kind_maps;
    if (s_filekind_class)
        return;
    s_filekind_class =
        class_new("filekind", nullptr, fn_cast<method>(filekind_free), sizeof(t_filekind), nullptr, 0);
    add_attr(attr_offset_new("name", _sym_symbol, 0, nullptr, nullptr, offsetof(t_filekind, name)));
    add_attr(attribute_new("parent", _sym_symbol, ATTR_FLAG_NO_SET, fn_cast<method>(get_parent), nullptr));
    add_attr(attr_offset_new("showextension", _sym_char, 0, nullptr, nullptr, offsetof(t_filekind, showextension)));
    add_attr(attr_offset_new("definedfoldername", _sym_symbol, 0, nullptr, nullptr,
                             offsetof(t_filekind, definedfoldername)));
    add_attr(attribute_new("definedpath", _sym_long, ATTR_FLAG_NO_SET, fn_cast<method>(get_definedpath), nullptr));
    add_attr(attr_offset_new("iconfile", _sym_symbol, 0, nullptr, fn_cast<method>(set_iconfile),
                             offsetof(t_filekind, iconfile)));
    class_register(gensym("nobox"), s_filekind_class);
    quittask_install(fn_cast<method>(shutdown_task), nullptr);
}

void filekind_add(t_symbol *kind, t_symbol *suffix, t_symbol *type)
{
    if (!kind || !*kind->s_name)
        return;
    t_filekind *k = find_or_new(kind);
    if (!k)
        return;
    // Files are typed by their four-character code, so a shorter type is
    // kept as that code spells it ("PNG" as "PNG ").
    if (type) {
        uint32_t code = 0;
        // Four characters of the code and the terminating zero.
        char text[5];
        fileformat_symtofiletype(type, &code);
        fileformat_typetostring(code, text);
        type = gensym(text);
    }
    t_symbol *key = pair_key(suffix, type);
    // The first kind to claim a pair keeps it. A later kind still records the pair in its own list
    // below, so filekind_getfiletypes reports it there too.
    if (!kind_of_pair(key)) {
        s_maps->bypair[key] = k;
        s_maps->pairorder.push_back(key);
    }
    k->pairs->push_back({suffix, type});
}

long filekind_define(void *x, t_symbol *, long argc, const t_atom *argv)
{
    if (argc < 1 || !argv || atom_gettype(argv) != ATOM_SYMBOL || !*atom_getsym(argv)->s_name)
        return 0;
    t_filekind *k = find_or_new(atom_getsym(argv));
    if (!k)
        return 0;
    t_dictionary *d = dictionary_new();
    // The arguments after the name are read as attributes. Keys that are absent leave the kind as
    // it was, so a second definition changes only what it names.
    attr_args_dictionary(d, argc - 1, const_cast<t_atom *>(argv + 1));
    t_atom a;
    if (dictionary_getatom(d, gensym("parent"), &a) == ERR_NONE && atom_gettype(&a) == ATOM_SYMBOL)
        if (t_filekind *p = find(atom_getsym(&a)); p && p != k)
            set_parent(k, p);
    if (dictionary_getatom(d, gensym("showextension"), &a) == ERR_NONE)
        k->showextension = static_cast<char>(showextension_of(x, &a));
    if (dictionary_getatom(d, gensym("folder"), &a) == ERR_NONE && atom_gettype(&a) == ATOM_SYMBOL)
        k->definedfoldername = atom_getsym(&a);
    object_free(d);
    return 0;
}

long filekind_gettypeandsuffix(const char *name, short path, t_symbol **type, t_symbol **suffix)
{
    uint32_t code = 0;
    t_symbol *t = empty();
    bool typed = fileformat_filetype_foldertest(name, path, &code, nullptr, 0, 1, 1) != 0;
    if (typed) {
        char text[5];
        fileformat_typetostring(code, text);
        t = gensym(text);
    }
    // The suffix belonging to the detected type comes first; the one written in the name is used
    // when that yields nothing.
    char buf[FILEFORMAT_SUFFIX_SIZE] = "";
    if (typed)
        fileformat_typesuffix(name, buf, &code, 1);
    if (!buf[0])
        fileformat_suffix(name, buf);
    // Keys match by exact text, so the suffix is lowered here, ASCII letters only. Suffixes given
    // to filekind_add are not changed and should therefore be in lower case.
    for (char *c = buf; *c; ++c)
        if (*c >= 'A' && *c <= 'Z')
            *c = static_cast<char>(*c - 'A' + 'a');
    if (type)
        *type = t;
    if (suffix)
        *suffix = gensym(buf);
    return 0;
}

// Returns -1 and leaves the output alone when the pair has no kind. Only direct children of the
// kind found are considered, not their children.
long filekind_getobj(const char *name, short path, t_object **kind)
{
    t_symbol *type = nullptr, *suffix = nullptr;
    filekind_gettypeandsuffix(name, path, &type, &suffix);
    t_filekind *k = kind_of_pair(pair_key(suffix, type));
    if (!k)
        return -1;
    if (!k->children->empty() && path != -1) {
        short folder = path;
        // Climbs from the file's own folder, testing all children at one level before going up, so
        // the nearest folder wins. For a file in "help/a/b" the names tried are "b", "a", then
        // "help".
        for (int level = 0; level < kFolderLevels && folder; ++level) {
            char own[MAX_PATH_CHARS] = "";
            short parent = 0;
            if (path_getname(folder, own, &parent) != 0)
                break;
            for (t_filekind *c : *k->children) {
                if (*c->definedfoldername->s_name && std::strcmp(c->definedfoldername->s_name, own) == 0) {
                    if (kind)
                        *kind = &c->ob;
                    return 0;
                }
            }
            // A folder that is its own parent is the top; going on would only repeat it.
            if (parent == folder)
                break;
            folder = parent;
        }
    }
    if (kind)
        *kind = &k->ob;
    return 0;
}

long filekind_getname(const char *name, short path, t_symbol **out)
{
    t_object *k = nullptr;
    if (filekind_getobj(name, path, &k) == 0) {
        // The output is written even when the result is -1, then with the general name "folder" or
        // "file".
        if (out)
            *out = reinterpret_cast<t_filekind *>(k)->name;
        return 0;
    }
    if (out)
        *out = gensym(name && path_namesfolder(path, name, 0) ? "folder" : "file");
    return -1;
}

// Takes the pair as given, with no change of case and no padding. A type registered as "PNG " is
// not found under "PNG".
long filekind_suffixtokindname(t_symbol *suffix, t_symbol *type, t_symbol **out)
{
    if (out)
        *out = empty();
    t_filekind *k = kind_of_pair(pair_key(suffix, type));
    if (!k)
        return -1;
    if (out)
        *out = k->name;
    return 0;
}

long filekind_getname_fromfilename(const char *name, uint32_t type, t_symbol **out)
{
    // The output tells two failures apart: "file" stays when no usable type and suffix were found,
    // while the empty symbol means they were found but belong to no kind.
    if (out)
        *out = gensym("file");
    char buf[FILEFORMAT_SUFFIX_SIZE] = "";
    fileformat_suffix(name, buf);
    t_symbol *suffix = gensym(buf);
    // The type of the name's own suffix goes before the one passed in. The latter serves only when
    // the suffix is missing or unknown, and then brings its first suffix along.
    uint32_t found = buf[0] ? fileformat_suffixtotype(suffix) : 0;
    if (!found) {
        if (!type)
            return -1;
        suffix = fileformat_typetofirstsuffix(type, nullptr);
        if (!suffix || !*suffix->s_name)
            return -1;
        found = type;
    }
    char text[5];
    fileformat_typetostring(found, text);
    if (out)
        *out = empty();
    t_filekind *k = kind_of_pair(pair_key(suffix, gensym(text)));
    if (!k)
        return -1;
    if (out)
        *out = k->name;
    return 0;
}

// The array written to types is allocated here and is the caller's to free. It is left untouched
// for a kind without pairs, so the count has to be checked first.
long filekind_getfiletypes(t_symbol *kind, long *count, uint32_t **types, long *found)
{
    t_filekind *k = find(kind);
    if (!k)
        return -1;
    long n = static_cast<long>(k->pairs->size());
    if (count)
        *count = n;
    if (found)
        *found = n ? 1 : 0;
    if (n && types) {
        *types = static_cast<uint32_t *>(sysmem_newptr(sizeof(uint32_t) * n));
        for (long i = 0; *types && i < n; ++i)
            fileformat_symtofiletype((*k->pairs)[i].type, *types + i);
    }
    return 0;
}

t_symbol *filekind_geticonfileforname(t_symbol *kind)
{
    t_filekind *k = find(kind);
    return k ? k->iconfile : nullptr;
}

void filekind_getnames(long *count, t_symbol ***names)
{
    std::vector<t_symbol *> all;
    if (s_maps)
        for (const auto &e : s_maps->byname)
            all.push_back(e.first);
    // The map has no fixed order, so sorting by text gives callers a steady list.
    std::sort(all.begin(), all.end(), [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    if (count)
        *count = static_cast<long>(all.size());
    if (names) {
        *names = static_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * (all.empty() ? 1 : all.size())));
        if (*names)
            std::copy(all.begin(), all.end(), *names);
    }
}

void filekind_dump(void)
{
    post("current kind mappings:");
    if (!s_maps)
        return;
    for (t_symbol *key : s_maps->pairorder)
        post(" %s -> %s", key->s_name, s_maps->bypair[key]->name->s_name);
}

void filekind_shutdown(void)
{
    if (!s_maps)
        return;
    // Freeing inside the loop is possible because filekind_free does not change the map being
    // walked.
    for (auto &e : s_maps->byname)
        object_free(&e.second->ob);
    delete s_maps;
    s_maps = nullptr;
}

}
