// The optimiser: kind and package terms gathered into one group of their
// key, the normalised search text, and the search words filed by key.
#include "browsers/search/search_query.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstring>

namespace {

// Limit on what one term adds to the display text, its "NOT", "OR" and key included. The token
// keeps its full word.
constexpr size_t k_term_text_max = 1023;

bool is_gathered_key(const char *key)
{
    return key && (std::strcmp(key, "kind") == 0 || std::strcmp(key, "package") == 0);
}

// The elements dictionary's atom array under key, made on first use.
void file_word(t_dictionary *elements, const char *key, const char *word)
{
    if (!elements)
        return;
    // Both spellings of the key are filed in one array.
    if (std::strcmp(key, "tag") == 0)
        key = "tags";
    t_symbol *k = gensym(key);
    t_object *array = nullptr;
    // The array is stored in elements as soon as it is made, so later words of the same key find
    // and extend it. Repeated words are kept.
    if (dictionary_getatomarray(elements, k, &array) != ERR_NONE || !array) {
        array = reinterpret_cast<t_object *>(atomarray_new(0, nullptr));
        dictionary_appendatomarray(elements, k, array);
    }
    t_atom a;
    atom_setsym(&a, gensym(word));
    atomarray_appendatom(reinterpret_cast<t_atomarray *>(array), &a);
}

// Declared ahead because render and render_group call each other, one level deeper each time.
void render(linklist *tokens, std::string &out, t_dictionary *elements, const char *key);

void render_group(searchterm_token *g, std::string &out, t_dictionary *elements)
{
    linklist *members = searchterm_members(g);
    if (!members || linklist_getsize(members) == 0)
        return;
    // The members are gathered before they are written, so nested levels get the same treatment as
    // the top one. This changes the tree itself.
    unibrowser_search_do_optimize(members, "kind");
    unibrowser_search_do_optimize(members, "package");
    if (g->flags & SEARCHTERM_NOT)
        out += "NOT ";
    else if (g->flags & SEARCHTERM_OR)
        out += "OR ";
    if (g->key) {
        out += g->key;
        out += ":";
    }
    out += "(";
    std::string inner;
    render(members, inner, elements, g->key);
    // Each term ends in a blank, so the last one is dropped to give "kind:(audio OR video)"
    // without a gap before the bracket.
    if (!inner.empty() && inner.back() == ' ')
        inner.pop_back();
    out += inner;
    out += ") ";
}

// Writes one level of the tree; key is that of the enclosing group, or null at a level without
// one.
void render(linklist *tokens, std::string &out, t_dictionary *elements, const char *key)
{
    const bool gathered = is_gathered_key(key);
    bool first = true;
    for (searchterm_token *t : searchterm_items(tokens)) {
        if (t->tokentype == SEARCHTERM_GROUP) {
            render_group(t, out, elements);
            first = false;
            continue;
        }
        std::string piece;
        const bool negated = (t->flags & SEARCHTERM_NOT) != 0;
        if (negated)
            piece += "NOT ";
        if (gathered) {
            if (!negated) {
                // Kind and package members are alternatives, so the token's own flags are
                // replaced, not just its text. Negated members keep their flags.
                t->flags = SEARCHTERM_OR;
                if (!first)
                    piece += "OR ";
            }
        } else if ((t->flags & SEARCHTERM_OR) && !first) {
            piece += "OR ";
        }
        // Inside a keyed group the key already stands before the bracket and isn't repeated.
        if (!key && t->key) {
            piece += t->key;
            piece += ":";
        }
        piece += searchterm_word(t);
        piece += " ";
        out.append(piece, 0, k_term_text_max);
        const bool parent_negated = t->parent && (t->parent->flags & SEARCHTERM_NOT);
        // Words the search excludes, by their own flag or that of their direct parent, aren't
        // filed. The enclosing key comes before the term's own, and "other" takes words with
        // neither.
        if (!negated && !parent_negated)
            file_word(elements, key ? key : t->key ? t->key : "other", searchterm_word(t));
        first = false;
    }
}

}

extern "C" {

// Test for linklist_findfirst: the type must agree, and the key too unless the criteria has none.
long unibrowser_search_optimize_find(searchterm_token *term, searchterm_token *criteria)
{
    if (term->tokentype != criteria->tokentype)
        return 0;
    return !criteria->key || searchterm_key_is(term, criteria->key);
}

// Collects scattered terms of one key into a single group. "kind:audio drums kind:video" is shown
// as "kind:(video OR audio) drums": the group stands where the first term was, and the members are
// appended from last to first.
void unibrowser_search_do_optimize(linklist *tokens, const char *key)
{
    searchterm_token criteria{};
    criteria.tokentype = SEARCHTERM_GROUP;
    criteria.key = const_cast<char *>(key);
    searchterm_token *gather = nullptr;
    linklist_findfirst(tokens, reinterpret_cast<void **>(&gather), fn_cast<method>(unibrowser_search_optimize_find),
                       &criteria);
    // The loop below works on this copy, since it removes entries from the list itself.
    std::vector<searchterm_token *> items = searchterm_items(tokens);
    if (!gather) {
        searchterm_token *first = nullptr;
        long count = 0;
        for (searchterm_token *t : items)
            if (t->tokentype == SEARCHTERM_TERM && searchterm_key_is(t, key) && count++ == 0)
                first = t;
        // A single term needs no group, and terms whose parent carries flags are left where they
        // are.
        if (count < 2 || (first->parent && first->parent->flags))
            return;
        gather = searchterm_token_new(SEARCHTERM_GROUP, first->parent, key, nullptr, SEARCHTERM_AND);
        linklist_insertindex(tokens, gather, linklist_objptr2index(tokens, first));
    }
    linklist *into = searchterm_members(gather);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        searchterm_token *t = *it;
        if (t == gather || !searchterm_key_is(t, key))
            continue;
        if (t->tokentype == SEARCHTERM_TERM) {
            // The term is taken out without being freed, as it lives on in the group; its parent
            // must follow, because render reads the parent's flags.
            linklist_chuckobject(tokens, t);
            t->parent = gather;
            linklist_append(into, t);
        } else if (t->flags == gather->flags) {
            for (searchterm_token *m : searchterm_items(searchterm_members(t))) {
                linklist_chuckobject(searchterm_members(t), m);
                m->parent = gather;
                linklist_append(into, m);
            }
            // The group is deleted after its members have moved out, so they aren't freed with it.
            linklist_deleteobject(tokens, t);
        }
    }
}

// The tree is changed even when display and elements are null; both outputs are optional.
void unibrowser_search_optimize(linklist *tokens, t_string *display, t_dictionary *elements, const char *key)
{
    if (!tokens)
        return;
    unibrowser_search_do_optimize(tokens, "kind");
    unibrowser_search_do_optimize(tokens, "package");
    std::string out;
    render(tokens, out, elements, key);
    if (display)
        string_append(display, out.c_str());
}

}
