// Descriptions of the parameter address space: one information dictionary
// per parameter in a tree of address segments, the same as one OSC bundle
// of messages, and OSCQuery answers built from that bundle.
#include "parameters/osc/paraminfo_internal.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher_osc.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/parameter_api.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns parameter records into a tree of dictionaries, flattens that tree into one OSC bundle and
// parses the bundle again to answer OSCQuery requests. paraminfo_getparamoscdictionary builds the
// tree; build_description then walks it with paraminfo_dictentry_osc_cb_ex, which lengthens one
// shared path on the way down and cuts it on the way up. paraminfo_getparamoscbundle keeps the
// result in the object's state under its lock, so later queries can reuse it while it is valid.
// Building has to run with that lock free, because collecting names and routes needs it.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Key that tells a parameter's own dictionary value from a branch of the tree: add_raw puts it in,
// and the walk takes it out before the value is written.
t_symbol *marker()
{
    static t_symbol *const m = gensym("###paraminfo_value###");
    return m;
}

// The dictionary under key, made when absent (or when a value that is no
// dictionary stands there).
t_dictionary *child(t_dictionary *d, t_symbol *key)
{
    t_object *found = nullptr;
    if (dictionary_getdictionary(d, key, &found) == ERR_NONE && found)
        return reinterpret_cast<t_dictionary *>(found);
    // Clears a plain value standing under the key, so that the new dictionary takes its place.
    dictionary_deleteentry(d, key);
    t_dictionary *made = dictionary_new();
    dictionary_appenddictionary(d, key, &made->d_obj);
    return made;
}

// The tree takes over info here, and whatever stood under the key before is replaced, a whole
// branch included.
void put_leaf(t_dictionary *d, t_symbol *key, t_dictionary *info)
{
    dictionary_deleteentry(d, key);
    dictionary_appenddictionary(d, key, &info->d_obj);
}

// Names with "/" follow their segments; every level that exists already is
// descended into, so voice/1/pan joins voice/1/level.
void enter(t_dictionary *root, t_symbol *longname, t_symbol *key, t_dictionary *info)
{
    const char *n = longname->s_name;
    if (!std::strchr(n, '/')) {
        put_leaf(root, key, info);
        return;
    }
    // Empty segments are skipped, so "voice//1/pan" gives voice, 1, pan: the loop below descends
    // through voice and 1, and pan becomes the leaf. The key argument is used just for names
    // without a usable segment split.
    std::vector<std::string> segments;
    for (const char *at = n; *at;) {
        const char *end = std::strchr(at, '/');
        const size_t len = end ? static_cast<size_t>(end - at) : std::strlen(at);
        if (len)
            segments.emplace_back(at, len);
        at += len + (end ? 1 : 0);
    }
    // A name made of slashes alone has no segments, so it falls back to the route's key.
    if (segments.empty()) {
        put_leaf(root, key, info);
        return;
    }
    t_dictionary *d = root;
    for (size_t i = 0; i + 1 < segments.size(); ++i)
        d = child(d, sym(segments[i].c_str()));
    put_leaf(d, sym(segments.back().c_str()), info);
}

// Value atoms as a description holds them: strings as symbols, other
// objects but dictionaries and atom arrays as the empty symbol.
void add_raw(t_dictionary *info, long ac, t_atom *av)
{
    if (ac == 1 && atom_gettype(av) == ATOM_OBJECT && object_classname(atom_getobj(av)) == sym("dictionary")) {
        // The value is cloned because the caller frees its atoms' objects right after this call,
        // while the description lives on.
        t_dictionary *copy = dictionary_clone(static_cast<t_dictionary *>(atom_getobj(av)));
        if (copy) {
            dictionary_appendlong(copy, marker(), 1);
            dictionary_appenddictionary(info, sym("raw"), &copy->d_obj);
        }
        return;
    }
    std::vector<t_atom> kept(static_cast<size_t>(ac > 0 ? ac : 0));
    for (long i = 0; i < ac; ++i) {
        kept[static_cast<size_t>(i)] = av[i];
        if (atom_gettype(av + i) != ATOM_OBJECT)
            continue;
        t_object *o = static_cast<t_object *>(atom_getobj(av + i));
        t_symbol *cls = o ? object_classname(o) : nullptr;
        // Interning the text lets the symbol outlast the string object, which the caller frees.
        if (cls == sym("string"))
            atom_setsym(&kept[static_cast<size_t>(i)], sym(string_getptr(reinterpret_cast<t_string *>(o))));
        else
            atom_setsym(&kept[static_cast<size_t>(i)], sym(""));
    }
    dictionary_appendatoms(info, sym("raw"), static_cast<long>(kept.size()), kept.data());
}

// Appends text to the walk's path, growing the buffer as needed. The path starts out null with
// capacity 0, so the first append allocates it.
void walk_append(t_paraminfo_walk *w, const char *text, bool slash)
{
    // The 2 leaves room for a slash and the closing zero.
    const long need = w->length + static_cast<long>(std::strlen(text)) + 2;
    if (need > w->capacity) {
        // Starts at 1024 and doubles until the text fits: a need of 1500 gives 2048.
        long cap = w->capacity ? w->capacity : 1024;
        while (cap < need)
            cap *= 2;
        auto *grown = static_cast<char *>(sysmem_resizeptr(w->path, cap));
        if (!grown)
            return;
        w->path = grown;
        w->capacity = cap;
    }
    if (slash)
        w->path[w->length++] = '/';
    const size_t n = std::strlen(text);
    std::memcpy(w->path + w->length, text, n);
    w->length += static_cast<long>(n);
    w->path[w->length] = 0;
}

// Takes the path back to a length noted before an append. The path may still be null when no
// append has succeeded.
void walk_cut(t_paraminfo_walk *w, long length)
{
    w->length = length;
    if (w->path)
        w->path[length] = 0;
}

// Fills out with one message per leaf of a freshly built tree. The tree is temporary, which is why
// the walk may remove markers from it; the caller must hold no lock on the state.
void build_description(t_paraminfo *x, t_osc_packet *out)
{
    t_dictionary *d = dictionary_new();
    paraminfo_getparamoscdictionary(x, d);
    t_paraminfo_walk w{nullptr, 0, 0, out};
    dictionary_funall(d, fn_cast<method>(paraminfo_dictentry_osc_cb_ex), &w);
    sysmem_freeptr(w.path);
    object_free(d);
}

// "i" integers, "d" floats, "s" symbols and strings, "b" any other object.
std::string type_letters(long ac, const t_atom *av)
{
    std::string t;
    for (long i = 0; i < ac; ++i) {
        switch (atom_gettype(av + i)) {
        case ATOM_LONG:
            t += 'i';
            break;
        case ATOM_FLOAT:
            t += 'd';
            break;
        case ATOM_SYMBOL:
            t += 's';
            break;
        default: {
            void *o = atom_getobj(av + i);
            t += o && object_classname(o) == sym("string") ? 's' : 'b';
        }
        }
    }
    return t;
}

void fill_leaf(t_dictionary *node, const std::string &address, long ac, t_atom *av)
{
    // Old entries go first, so a node that is filled twice ends with the later message's values.
    // Other keys, such as CONTENTS on a node that is also a branch, stay.
    for (const char *k : {"FULL_PATH", "TYPE", "ACCESS", "VALUE"})
        dictionary_deleteentry(node, sym(k));
    const bool writable = address.find("/raw") != std::string::npos || address.find("/normalized") != std::string::npos;
    dictionary_appendstring(node, sym("FULL_PATH"), address.c_str());
    // The letters come from the original atoms, before the objects among them are turned into
    // symbols below.
    dictionary_appendstring(node, sym("TYPE"), type_letters(ac, av).c_str());
    // In OSCQuery, 1 means readable and 3 means readable and writable.
    dictionary_appendlong(node, sym("ACCESS"), writable ? 3 : 1);
    // The message's objects are freed after it: strings stay as symbols.
    std::vector<t_atom> kept(av, av + ac);
    for (t_atom &a : kept)
        if (atom_gettype(&a) == ATOM_OBJECT) {
            void *o = atom_getobj(&a);
            atom_setsym(&a, o && object_classname(o) == sym("string")
                                ? sym(string_getptr(static_cast<t_string *>(o)))
                                : sym(""));
        }
    dictionary_appendatoms(node, sym("VALUE"), ac, kept.data());
}

// One message of the description bundle into the answer's nodes.
void answer_message(t_dictionary *answer, const std::string &address, const std::string &rest, long ac, t_atom *av,
                    bool decoded)
{
    std::vector<std::pair<size_t, size_t>> segments; // start and length in rest
    for (size_t at = 0; at < rest.size();) {
        if (rest[at] == '/') {
            ++at;
            continue;
        }
        size_t end = rest.find('/', at);
        if (end == std::string::npos)
            end = rest.size();
        segments.emplace_back(at, end - at);
        at = end;
    }
    // Offset of rest within address, needed to cut full paths out of the address. With address
    // "/voice/1/pan" and rest "/1/pan" it is 6, so segment "1" (start 1, length 1) gets the first
    // 8 characters, "/voice/1".
    const size_t base = address.size() - rest.size();
    // When rest is empty, the query named this very address; the loop is then skipped and the
    // answer dictionary itself becomes the leaf.
    t_dictionary *node = answer;
    for (size_t i = 0; i < segments.size(); ++i) {
        t_symbol *key = sym(rest.substr(segments[i].first, segments[i].second).c_str());
        // Has to be asked before child, which creates the entry.
        const bool fresh = !dictionary_hasentry(node, key);
        t_dictionary *next = child(node, key);
        if (i + 1 == segments.size()) {
            node = next;
            break;
        }
        if (fresh || !dictionary_hasentry(next, sym("FULL_PATH")))
            dictionary_appendstring(next, sym("FULL_PATH"),
                                    address.substr(0, base + segments[i].first + segments[i].second).c_str());
        // Deeper segments go under CONTENTS of their parent, while the first segment's node stands
        // directly in the answer.
        node = child(next, sym("CONTENTS"));
    }
    if (decoded)
        fill_leaf(node, address, ac, av);
}

} // namespace

extern "C" {

// On success the caller owns the dictionary in info. On failure info is null, except when the
// first check fails and leaves it untouched.
t_zov_err paraminfo_getparaminfo(t_paraminfo *x, t_symbol *name, void *, t_dictionary **info, t_object **box)
{
    if (!x || !x->state || !name || !info)
        return ERR_FAILED;
    *info = nullptr;
    if (box)
        *box = nullptr;
    t_object *provider = paraminfo_getparaminfoprovider(x);
    if (!paraminfo_getparamhub(x) || !provider)
        return ERR_FAILED;
    t_dictionary *d = nullptr;
    t_object *b = nullptr;
    auto err = static_cast<t_zov_err>(
        reinterpret_cast<t_ptr_int>(object_method(provider, sym("getinfo"), name, &d, &b)));
    // The provider may have made a dictionary before it failed; it is freed here since the caller
    // will not see it.
    if (err != ERR_NONE) {
        if (d)
            object_free(d);
        return err;
    }
    if (!d || !b) {
        if (d)
            object_free(d);
        return ERR_FAILED;
    }
    long ac = 0;
    t_atom *av = nullptr;
    parameter_api_getvalue_ext(x->patcher, name, &ac, &av);
    add_raw(d, ac, av);
    // add_raw has cloned or interned what it needs, so the value's objects can go now, followed by
    // the atom array.
    for (long i = 0; i < ac; ++i)
        if (atom_gettype(av + i) == ATOM_OBJECT && atom_getobj(av + i))
            object_free(atom_getobj(av + i));
    sysmem_freeptr(av);
    t_symbol *type = nullptr;
    dictionary_getsym(d, sym("type"), &type);
    // Other types get no "normalized" entry.
    if (type == sym("float") || type == sym("int")) {
        ac = 0;
        av = nullptr;
        if (parameter_api_getnormalizedvalue(x->patcher, name, &ac, &av) == ERR_NONE && ac > 0)
            dictionary_appendatoms(d, sym("normalized"), ac, av);
        sysmem_freeptr(av);
    }
    *info = d;
    if (box)
        *box = b;
    return ERR_NONE;
}

void paraminfo_getparamoscdictionary(t_paraminfo *x, t_dictionary *d)
{
    if (!x || !x->state || !d)
        return;
    const std::vector<t_symbol *> names = paraminfo_known_names(x);
    const auto routes = paraminfo_current_routes(x);
    t_symbol *prefix = jpatcher_getoscprefix(x->patcher);
    const bool prefixed = prefix && prefix->s_name[0];
    // With a prefix the tree is built apart and hung into d under the prefix at the end; without
    // one the entries go straight into d.
    t_dictionary *tree = prefixed ? dictionary_new() : d;
    for (t_symbol *n : names) {
        // Names and routes are fetched by separate calls, so a name without a route is skipped,
        // just like a disabled one.
        auto r = routes.find(n);
        if (r == routes.end() || !r->second.enabled)
            continue;
        t_dictionary *info = nullptr;
        if (paraminfo_getparaminfo(x, n, nullptr, &info, nullptr) != ERR_NONE || !info)
            continue;
        t_dictionary *at = r->second.param ? child(tree, sym("param")) : tree;
        enter(at, n, sym(r->second.key.c_str()), info);
    }
    // A trailing "/" is dropped, as addresses drop it.
    if (prefixed) {
        std::string key = prefix->s_name;
        // "/synth/" becomes "/synth", while a lone "/" is kept.
        while (key.size() > 1 && key.back() == '/')
            key.pop_back();
        dictionary_appenddictionary(d, sym(key.c_str()), &tree->d_obj);
    }
}

void paraminfo_getparamoscbundle(t_paraminfo *x, t_osc_packet *p)
{
    if (!x || !x->state || !p || !paraminfo_getparamhub(x))
        return;
    paraminfo_state *s = x->state;
    paraminfo_prepare_packet(p);
    {
        // The copy is made under the lock, because another thread may swap the stored packet and
        // free its buffer.
        std::lock_guard<std::mutex> lock(s->lock);
        if (s->description_valid) {
            osc_packet_clonetoexisting(p, &s->description);
            return;
        }
    }
    t_osc_packet built{};
    osc_packet_init(&built, k_paraminfo_bundle_size, 1, nullptr);
    if (!built.buffer)
        return;
    // Runs outside the lock: it fetches names and routes, which lock the same non-recursive mutex,
    // so holding it here would deadlock.
    build_description(x, &built);
    // Copied out before the packet is stored, since from then on its buffer belongs to the state
    // and may be replaced by another thread.
    osc_packet_clonetoexisting(p, &built);
    t_osc_packet old{};
    {
        std::lock_guard<std::mutex> lock(s->lock);
        // The stored packet is taken out under the lock and freed after it, when no other thread
        // can reach it through the state.
        old = s->description;
        s->description = built;
        s->description_valid = true;
    }
    osc_packet_freecontents(&old);
}

void paraminfo_dictentry_osc_cb_ex(t_dictionary_entry *entry, t_paraminfo_walk *walk)
{
    if (!entry || !walk)
        return;
    t_symbol *key = dictionary_entry_getkey(entry);
    long ac = 0;
    t_atom *av = nullptr;
    if (!key || dictionary_entry_getvalues(entry, &ac, &av) != ERR_NONE)
        return;
    if (ac == 1 && atom_gettype(av) == ATOM_OBJECT && atom_getobj(av) &&
        object_classname(atom_getobj(av)) == sym("dictionary")) {
        auto *d = static_cast<t_dictionary *>(atom_getobj(av));
        // A marked dictionary is a value and goes on to the leaf writer without its marker; an
        // unmarked one is a branch and is walked deeper.
        if (dictionary_hasentry(d, marker()))
            dictionary_deleteentry(d, marker());
        else {
            paraminfo_dictentry_branchfn_oscbndl(walk, key, d);
            return;
        }
    }
    paraminfo_dictentry_leaffn_oscbndl(walk, key, ac, av);
}

void paraminfo_dictentry_branchfn_oscbndl(t_paraminfo_walk *walk, t_symbol *key, t_dictionary *d)
{
    const long before = walk->length;
    // A prefix key may already begin with a slash, so "/synth" is appended as it is and "voice" as
    // "/voice".
    walk_append(walk, key->s_name, key->s_name[0] != '/');
    dictionary_funall(d, fn_cast<method>(paraminfo_dictentry_osc_cb_ex), walk);
    walk_cut(walk, before);
}

void paraminfo_dictentry_leaffn_oscbndl(t_paraminfo_walk *walk, t_symbol *key, long argc, t_atom *argv)
{
    const long before = walk->length;
    walk_append(walk, key->s_name, true);
    // Each message is written into a small buffer of this thread's and then
    // appended: the writer clears the whole rest of the buffer it writes
    // into, which for the growing bundle would cost its size per message.
    struct scratch_packet {
        t_osc_packet p{};
        ~scratch_packet() { osc_packet_freecontents(&p); }
    };
    thread_local scratch_packet scratch;
    t_osc_packet &m = scratch.p;
    if (walk->path && walk->bundle) {
        // Resetting the length alone keeps the buffer and its capacity for the next message on
        // this thread.
        m.length = 0;
        if (osc_util_ZovAtomsToOSCMessage(walk->path, argc, argv, &m.length, &m.capacity, &m.buffer) == ERR_NONE)
            osc_packet_appendptr(walk->bundle, m.length, m.buffer);
    }
    walk_cut(walk, before);
}

void paraminfo_oscquery(t_paraminfo *x, t_dictionary *answer, void *, void *, const char *path, long length)
{
    if (!x || !x->state || !answer)
        return;
    t_osc_packet bundle{};
    paraminfo_getparamoscbundle(x, &bundle);
    const std::string query = path && length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
    // An empty query or "/" asks for the whole tree.
    const bool filtered = !query.empty() && query != "/";
    // An OSC bundle begins with 16 bytes, the "#bundle" string and a time tag; after that come
    // elements, each a 4-byte size and its content.
    for (long at = 16; bundle.buffer && at + 4 <= bundle.length;) {
        const long n = osc_util_readInt32(bundle.buffer + at);
        // A size that is not positive or runs past the end stops the reading, as the next element
        // could not be found.
        if (n <= 0 || n > bundle.length - at - 4)
            break;
        t_symbol *address = nullptr;
        long ac = 0;
        t_atom *av = nullptr;
        const t_zov_err err = osc_util_OSCMessageToZovAtoms(n, bundle.buffer + at + 4, &address, &ac, &av);
        // Moves past size and content: an element of 20 bytes at 16 puts the next one at 40.
        at += 4 + n;
        if (address) {
            const std::string a = address->s_name;
            // Matches whole segments: "/voice" takes "/voice" and "/voice/1/raw" but not
            // "/voices/raw".
            const bool used = !filtered || (a.compare(0, query.size(), query) == 0 &&
                                            (a.size() == query.size() || a[query.size()] == '/'));
            // Arguments that cannot be read leave the leaf without keys.
            if (used)
                answer_message(answer, a, filtered ? a.substr(query.size()) : a, ac, av, err == ERR_NONE);
        }
        // The answer holds copies and symbols by now, so the decoded objects are freed whether or
        // not the message was used.
        for (long i = 0; i < ac; ++i)
            if (atom_gettype(av + i) == ATOM_OBJECT && atom_getobj(av + i))
                object_free(atom_getobj(av + i));
        sysmem_freeptr(av);
    }
    osc_packet_freecontents(&bundle);
}

}
