// Conversions between the engine's atoms and dictionaries and the engine
// layer's values, and the named-reference form in which dictionaries leave a
// web view as messages. Free functions without state; main thread.
#pragma once

#include "web/engine/cef_values.h"
#include "zov/types.h"

struct dictionary;

// One value to one atom: the entry under key, or the element at index.
void SetAtomFromCefDictionaryValue(const CefRefPtr<CefDictionaryValue> &dict, const CefString &key, t_atom *atom);
void SetAtomFromCefListValue(const CefRefPtr<CefListValue> &list, size_t index, t_atom *atom);

// The list's elements from offset on, as a new atom block (sysmem_newptr)
// the caller frees with FreeAtomsAndObjectsInAtoms. The offset must not be
// past the list's size.
void SetAtomsFromListOffset(const CefRefPtr<CefListValue> &list, size_t offset, long *count, t_atom **atoms);
void SetAtomsFromList(const CefRefPtr<CefListValue> &list, long *count, t_atom **atoms);

// Empties the engine dictionary and fills it from the value dictionary.
void SetZovDictionaryFromDictionary(const CefRefPtr<CefDictionaryValue> &from, struct dictionary *to);

// Atoms into the list from index first on, growing it as needed; atoms with
// no value form leave their index as it was.
void SetListFromAtoms(long count, const t_atom *atoms, const CefRefPtr<CefListValue> &list, size_t first);
void SetDictionaryFromZovDictionary(struct dictionary *from, const CefRefPtr<CefDictionaryValue> &to);

// Dictionaries and atom arrays among the atoms become named references
// ("dictionary" NAME), each registered until FreeAtomsAndObjectsInAtoms
// releases the block that holds it.
void ReplaceObjectsWithNamedReferences(long *count, t_atom **atoms);
void FreeAtomsAndObjectsInAtoms(long count, t_atom *atoms);
