// The code boxes in front of a named data object ("dictionary.codebox" over
// "dict", "collection.codebox" over "coll"): the name comes from the box
// text, the caption shows it, and the text follows the object's changes.
#pragma once

void dictionary_codebox_initclass();
void collection_codebox_initclass();
