/* Theme colours: the process-wide table of named colours that follow the
   colour theme, links from object attributes to them, and small
   operations on colours. Valid C. */
#ifndef ZOV_JCOLOR_H
#define ZOV_JCOLOR_H

#include "zov/jgraphics.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct dictionary;

/* Bit 0 of a theme colour's flags: it has no off colour. */
#define JCOLOR_FLAG_NOOFFCOLOR 1

/* Four float atoms red, green, blue, alpha. */
ZOV_API void jrgba_to_atoms(const t_jrgba *c, t_atom *av);
/* -1 (c untouched) with fewer than three atoms; else 0, alpha 1 with three.
   Integers keep their value (no scaling). */
ZOV_API t_zov_err atoms_to_jrgba(long ac, const t_atom *av, t_jrgba *c);
ZOV_API void jrgba_set(t_jrgba *c, double red, double green, double blue, double alpha);
ZOV_API void jrgba_copy(t_jrgba *dest, const t_jrgba *src);
/* 1 when both are given and equal component for component, else 0. */
ZOV_API long jrgba_compare(const t_jrgba *a, const t_jrgba *b);

/* A colour attribute as four values: -1 for a missing argument or another
   count, the attribute error, or 0. */
ZOV_API t_zov_err object_attr_getcolor(void *x, t_symbol *attrname, t_jrgba *c);
ZOV_API t_zov_err object_attr_setcolor(void *x, t_symbol *attrname, const t_jrgba *c);

/* The colour table. Entries are made only here; the table owns them. */
ZOV_API void jcolor_initclass(void);
ZOV_API t_object *jcolor_new(t_symbol *id, const t_jrgba *oncolor, const t_jrgba *offcolor, t_atom_long flags,
                             const char *label, const char *category, const char *visibility);
/* jcolor_new, then "color_modified" with the id. */
ZOV_API t_object *jcolor_newnotify(t_symbol *id, const t_jrgba *oncolor, const t_jrgba *offcolor,
                                   t_atom_long flags, const char *label, const char *category,
                                   const char *visibility);
ZOV_API t_object *jcolor_lookup(t_symbol *id);
ZOV_API t_object *jcolor_lookup_label(t_symbol *label);
/* -1 for an unknown id; the off colour only when the entry has one. */
ZOV_API t_zov_err jcolor_getcolor(t_symbol *id, t_jrgba *oncolor, t_jrgba *offcolor);
ZOV_API t_zov_err jcolor_setcolor(t_symbol *id, const t_jrgba *oncolor, const t_jrgba *offcolor);
/* Every id, in a new array freed with sysmem_freeptr. */
ZOV_API void jcolor_getnames(long *count, t_symbol ***names);
/* One colour definition of a theme file: made (create 1) or updated. */
ZOV_API void jcolor_fromdictionary(struct dictionary *d, long create);
/* Category to { label: id } for colour menus, or null without colours. */
ZOV_API struct dictionary *jcolor_get_categorized_labels(long essential_only);
/* The table, bound to "jcolor_id2color": it sends "color_modified". */
ZOV_API t_object *jcolor_table(void);
/* Accessors of an entry. */
ZOV_API t_symbol *jcolor_getid(t_object *entry);
ZOV_API const char *jcolor_getlabel(t_object *entry);
ZOV_API const char *jcolor_getcategory(t_object *entry);
ZOV_API const char *jcolor_getvisibility(t_object *entry);
ZOV_API t_atom_long jcolor_getflags(t_object *entry);

/* Links an attribute of x to a theme colour: it takes the colour now and
   on every change. */
ZOV_API void jcolorlistener_initclass(void);
ZOV_API void jcolor_linkcolor(t_object *x, t_symbol *id, t_symbol *attrname);
ZOV_API void jcolor_linkcolor_fromdynamic(t_object *x, t_symbol *id, t_symbol *attrname);
ZOV_API void jcolor_unlinkcolor_fromdynamic(t_object *x, t_symbol *id, t_symbol *attrname);

/* Theme lists: colour themes (".zovtheme" files) and syntax colour sets
   (".zovstx"), in the order they were added. */
typedef struct _jcolor_theme {
    t_symbol *name;     /* the file name without extension */
    short path;         /* the folder */
    t_symbol *filename;
} t_jcolor_theme;

#define JCOLOR_THEMELIST_THEMES 0
#define JCOLOR_THEMELIST_SYNTAX 1

ZOV_API void jcolor_themelist_add(long which, t_symbol *name, short path, t_symbol *filename);
ZOV_API void jcolor_themelist_clear(long which);
/* Theme names separated by single spaces, in a new string freed with
   sysmem_freeptr; null when there is none. */
ZOV_API void jcolor_theme_getenumstring(char **out);
/* "\"Theme Default\"" then each syntax colour set name after a space;
   null without sets. */
ZOV_API void jcolor_syntaxcolorset_getenumstring(char **out);
/* The first theme of that name (compared as symbols), or null. */
ZOV_API void jcolor_getnamedtheme(t_symbol *name, t_jcolor_theme **out);
ZOV_API void jcolor_setcurrenttheme(t_symbol *name);
/* Null: the theme's own syntax colours. */
ZOV_API void jcolor_setcurrentsyntaxcolorset(t_symbol *name);
ZOV_API t_zov_err jcolor_attr_gettheme(void *x, void *attr, long *ac, t_atom **av);
ZOV_API t_zov_err jcolor_getattr_syntaxcolorset(void *x, void *attr, long *ac, t_atom **av);

/* The "themecolor" box. */
ZOV_API void themecolor_initclass(void);

ZOV_EXTERN_C_END

#endif
