// The symbols the tree compares node kinds with, interned once by
// xmltree_init; and the small helpers its files share.
#pragma once

#include "zov/xmltree.h"

#include <string>

struct xmltree_symbols {
    t_symbol *nobox;
    t_symbol *empty;
    t_symbol *document;
    t_symbol *element;
    t_symbol *attribute;
    t_symbol *text;
    t_symbol *comment;
    t_symbol *cdata;
    t_symbol *utf8;
};

// Filled before any node exists (the constructors run xmltree_init first).
const xmltree_symbols &xmltree_syms();

inline bool xmltree_is(const t_xmltree_node *x, t_symbol *type)
{
    return x && x->nodetype == type;
}

inline bool xmltree_is_charnode(const t_xmltree_node *x)
{
    const xmltree_symbols &s = xmltree_syms();
    return x && (x->nodetype == s.text || x->nodetype == s.comment || x->nodetype == s.cdata);
}

// The document whose lock guards the node's lists, or null: an owner that
// is no document (the parent of a detached subtree) has no lock.
inline t_xmltree_document *xmltree_lockowner(t_xmltree_node *x)
{
    t_xmltree_node *owner = x ? x->ownerdocument : nullptr;
    return xmltree_is(owner, xmltree_syms().document) ? reinterpret_cast<t_xmltree_document *>(owner) : nullptr;
}

// Appends n bytes (not necessarily terminated) to the node's data.
void xmltree_charnode_appendbytes(t_xmltree_charnode *x, const char *bytes, long n);

// The node made by class name in "nobox", as the parser and the attribute
// setter make them.
t_xmltree_node *xmltree_make(t_symbol *classname);
