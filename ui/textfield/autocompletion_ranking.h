// The order in which the completion popup lists the names a query found:
// the typed name itself, then what was used lately, then what begins with
// the typed word, with favoured names ("winners.json") given the first
// place when nothing better claims it.
#pragma once

#include "zov/hashtab.h"
#include "zov/types.h"

#include <unordered_set>
#include <vector>

using autocompletion_names = std::vector<t_symbol *>;

/** The names ranked for the word; history maps a name to the time of its last use (null: none), favoured may
    be null. */
autocompletion_names autocompletion_rank(const char *word, const autocompletion_names &names, t_hashtab *history,
                                         const std::unordered_set<t_symbol *> *favoured);

/** The favoured names of the interfaces folder's "winners.json", read once they are found; null until then. */
const std::unordered_set<t_symbol *> *autocompletion_winners();
/** The losers of the same file (read, never consulted). */
const std::unordered_set<t_symbol *> *autocompletion_losers();
/** Reads the favoured and other names from a parsed file: every entry's "winners" and "losers" arrays. */
void autocompletion_read_winners(struct dictionary *file, std::unordered_set<t_symbol *> &winners,
                                 std::unordered_set<t_symbol *> &losers);
