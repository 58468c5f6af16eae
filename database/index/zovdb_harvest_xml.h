// The harvest of XML documents (reference pages, tutorials, vignettes):
// the searchable text, the references to other objects and documents, the
// tags from categories and metadata, the title, the rank factor, and for a
// reference page the descriptions and aliases of the object rows it
// documents. A private document is parsed but not harvested.
#pragma once

#include "zov/types.h"
#include "zov/xmltree.h"

extern "C" {

// Answers 0. *text and *package get new texts (sysmem_freeptr) or stay null.
long zovdb_harvest_xml(const char *filename, short path, t_atom_long row_id, t_symbol *kind, char *description,
                       t_object *tags, char **text, const char *package, char **out_package);
// The size of the text read, 0 on failure.
long zovdb_xml_parsefile(t_xmltree_document *doc, const char *filename, short path);
long zovdb_xml_getprivate(t_xmltree_document *doc, void *ignored, t_symbol *kind);
// New texts (sysmem_freeptr) or null.
char *zovdb_xml_getpackage(t_xmltree_document *doc, void *ignored, t_symbol *kind);
char *zovdb_xml_gettitle(t_xmltree_document *doc, const char *filename, t_symbol *kind);
char *zovdb_xml_getrankfactor(t_xmltree_document *doc, void *ignored, t_symbol *kind);
char *zovdb_xml_getdescription(t_xmltree_document *doc, void *ignored, t_symbol *kind);
char *zovdb_xml_getfulldescription(t_xmltree_document *doc, void *ignored, t_symbol *kind);
// 0 when anything was added to out, -1 otherwise.
long zovdb_xml_getfulltext(t_xmltree_document *doc, t_symbol *kind, char *out, long capacity);
// Answers 0, or 1 when the tag was dropped; the tag is trimmed in place.
long zovdb_harvest_xml_tag(char *tag, const char *name, const char *kind, const char *package, t_object *tags);
// The tag, a later position in it, or null (drop it).
char *zovdb_strippackagetags(char *tag, const char *package);
// Trims tab, newline and space at both ends and turns double quotes into
// single ones; answers the trimmed start.
char *zovdb_stripwhitespace(char *text);

}
