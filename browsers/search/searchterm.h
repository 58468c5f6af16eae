// Search terms of the browser search language: a tree of words and
// parenthesised groups read from one line of search text.
#pragma once

#include "zov/linklist.h"
#include "zov/types.h"

#include <string>
#include <vector>

extern "C" {

typedef enum {
    SEARCHTERM_GROUP = 0,
    SEARCHTERM_TERM = 1
} t_searchterm_tokentype;

typedef enum {
    SEARCHTERM_NOT = 1,
    SEARCHTERM_AND = 2,
    SEARCHTERM_OR = 4
} t_searchterm_flags;

// A word (value: its text) or a group (value: a linklist of its members,
// owned). The key is a private copy.
typedef struct searchterm_token {
    t_object ob;
    t_searchterm_tokentype tokentype;
    struct searchterm_token *parent;
    char *key;
    void *value;
    long flags;
} searchterm_token;

// Registers the class (once).
void searchterm_token_initclass(void);
// None for a term whose word is missing or empty; a group gets a new list.
searchterm_token *searchterm_token_new(t_searchterm_tokentype tokentype, searchterm_token *parent, const char *key,
                                       const char *value, long flags);
// A new list of the terms of the text (empty for none); the caller frees it.
linklist *unibrowser_search_searchstring_to_tokenlist(const char *text);

}

// The word of a term, the members of a group (none for the other kind).
const char *searchterm_word(const searchterm_token *t);
linklist *searchterm_members(const searchterm_token *t);
// The items of a list, in order.
std::vector<searchterm_token *> searchterm_items(linklist *list);
// Key equality where none equals none only.
bool searchterm_key_is(const searchterm_token *t, const char *key);

// Text helpers of the search.
std::string escape_forlike(const std::string &text);
std::string unquote(const std::string &text);
std::string trim(const std::string &text);
std::string lowercase(std::string text);
std::vector<std::string> split(const std::string &text, const std::string &separator);
