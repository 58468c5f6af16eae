/* The XML document tree: a document, its elements, their attributes and
   text, comment and CDATA nodes, each an object of a "nobox" class; parsed
   from text over expat, edited, and written back as XML text.
   Valid C and C++. */
#ifndef ZOV_XMLTREE_H
#define ZOV_XMLTREE_H

#include "zov/class.h"
#include "zov/linklist.h"
#include "zov/sysfile.h"
#include "zov/systhread.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct string;

/* Value kinds of a node. */
enum e_xmltree_valuekind {
    XMLTREE_VALUE_NONE = 0,
    /* Value atoms live in nodevalue and their number in nodevalue_count; read neither unless
       valuekind says atoms. */
    XMLTREE_VALUE_ATOMS = 1,
    XMLTREE_VALUE_TEXT = 2
};

/* Write flags. */
enum e_xmltree_writeflags {
    /* The flags are separate bits and are joined with a bitwise or: the reference-page layout with
       a terminated buffer is 2 | 512, which is 514. */
    XMLTREE_WRITE_REFPAGE = 2,       /* the reference-page layout */
    XMLTREE_WRITE_TERMINATE = 512    /* the buffer writer adds a NUL */
};

/* The fields every node kind starts with. */
typedef struct _xmltree_node {
    /* This must stay the first member: a pointer to a node then has the same address as its object
       header, so it can be passed wherever a t_object is expected. */
    t_object ob;
    t_symbol *nodename;
    t_atom *nodevalue;                     /* value atoms (kind 1) */
    t_atom_long nodevalue_count;
    char *nodevalue_text;                  /* value text (kind 2) */
    t_symbol *nodetype;
    /* A plain back pointer. Ownership runs downwards through the parent's lists, so nothing is to
       be freed through this field. */
    struct _xmltree_node *parentnode;
    /* Freeing this list frees the whole subtree below the node, since each child in turn owns its
       own list. That is why a node may sit in one list at most. */
    t_linklist *childnodes;                /* owns its items */
    /* These four links describe the same child order as childnodes. A change to a child list has
       to leave both in agreement, or a walk along the siblings and a walk through the list will
       differ. */
    struct _xmltree_node *firstchild;
    struct _xmltree_node *lastchild;
    struct _xmltree_node *previoussibling;
    struct _xmltree_node *nextsibling;
    t_linklist *attributes;                /* owns its items */
    /* Says which document the node belongs to, not who frees it. It is set from creation on, even
       while the node has no parent. */
    struct _xmltree_node *ownerdocument;
    /* Selects which value field is meaningful, so it has to change together with nodevalue or
       nodevalue_text. */
    char valuekind;                        /* e_xmltree_valuekind */
} t_xmltree_node;

/* The node comes first, so a document pointer can be cast to t_xmltree_node and handed to the
   xmltree_node functions; the root element is then reached as a child of the document. */
typedef struct _xmltree_document {
    t_xmltree_node d_node;
    t_symbol *filename;
    short path;
    /* The place and depth reached by a parse are kept in the document itself, so one document has
       room for the state of one parse at a time. */
    t_xmltree_node *parser_position;
    t_atom_long parser_depth;
    char header;
    t_symbol *encoding;
    /* There is a single slot for a processing instruction, with its target and data, and it is
       kept here and not as a node among the children. */
    char pi;
    t_symbol *pi_target;
    t_symbol *pi_data;
    t_object *converter;                   /* only while a parse or write runs */
    /* Being recursive, it can be taken again by the thread that already holds it, so a locked
       function may call another that locks. Each lock still needs its own unlock before other
       threads can enter. */
    t_systhread_mutex lock;                /* recursive */
} t_xmltree_document;

/* The same C type as a plain node, so the compiler does not object when a node of another kind is
   passed as an element. The caller must know the kind. */
typedef t_xmltree_node t_xmltree_element;

/* An attribute is itself a node: its name and value use the nodename and value fields of a_node. */
typedef struct _xmltree_attribute {
    t_xmltree_node a_node;
    t_atom_long specified;
} t_xmltree_attribute;

typedef struct _xmltree_charnode {
    t_xmltree_node c_node;
    /* Must change together with data. For "abc" the length is 3 while the block needs 4 bytes, and
       one accented letter in UTF-8 counts as 2 or more. */
    t_atom_long length;                    /* bytes, no terminator counted */
    char *data;                            /* NUL-terminated, or null */
} t_xmltree_charnode;

/* Three names for one struct: the xmltree_charnode functions accept all of them, and the C type
   does not tell text from a comment or CDATA. */
typedef t_xmltree_charnode t_xmltree_text;
typedef t_xmltree_charnode t_xmltree_comment;
typedef t_xmltree_charnode t_xmltree_cdata;

/* Classes. */
ZOV_API void xmltree_init(void);
ZOV_API t_xmltree_document *xmltree_document_new(void);
ZOV_API t_xmltree_element *xmltree_element_new(void);
ZOV_API t_xmltree_attribute *xmltree_attribute_new(void);
ZOV_API t_xmltree_text *xmltree_text_new(void);
ZOV_API t_xmltree_comment *xmltree_comment_new(void);
ZOV_API t_xmltree_cdata *xmltree_cdata_new(void);
ZOV_API void xmltree_document_free(t_xmltree_document *x);
ZOV_API void xmltree_element_free(t_xmltree_element *x);
ZOV_API void xmltree_attribute_free(t_xmltree_attribute *x);
ZOV_API void xmltree_text_free(t_xmltree_text *x);
ZOV_API void xmltree_comment_free(t_xmltree_comment *x);
ZOV_API void xmltree_cdata_free(t_xmltree_cdata *x);
ZOV_API void xmltree_node_free(t_xmltree_node *x);
ZOV_API void xmltree_charnode_free(t_xmltree_charnode *x);
/* Works on an object that already exists and returns nothing, unlike the constructors above, which
   hand back the object they make. */
ZOV_API void xmltree_node_new(t_xmltree_node *x, t_symbol *type, void *ignored);
ZOV_API void xmltree_charnode_new(t_xmltree_charnode *x, t_symbol *type, void *ignored);
ZOV_API long xmltree_node_addinterface(t_class *c);
ZOV_API long xmltree_charnode_addinterface(t_class *c);

/* Creators: the new node names the document as its owner and is in no list. */
ZOV_API t_xmltree_element *xmltree_document_createelement(t_xmltree_document *x, t_symbol *tagname);
ZOV_API t_xmltree_text *xmltree_document_createtextnode(t_xmltree_document *x, const char *text);
ZOV_API t_xmltree_comment *xmltree_document_createcomment(t_xmltree_document *x, const char *text);
ZOV_API t_xmltree_cdata *xmltree_document_createcdatasection(t_xmltree_document *x, const char *text);
ZOV_API t_xmltree_attribute *xmltree_document_createattribute(t_xmltree_document *x, t_symbol *name);
/* The header and the processing instruction give back no node: there is nothing to append or to
   free. */
ZOV_API t_symbol *xmltree_document_createheader(t_xmltree_document *x, t_symbol *encoding);
ZOV_API void xmltree_document_createprocessinginstruction(t_xmltree_document *x, t_symbol *target,
                                                          t_symbol *data);
ZOV_API t_zov_err xmltree_document_filename(t_xmltree_document *x, void *ignored, long ac, t_atom *av);

/* Node values. Getters that hand out atoms or text allocate them when the
   caller gives no buffer; the caller frees them with sysmem_freeptr. */
ZOV_API t_zov_err xmltree_node_getnodevalue(t_xmltree_node *x, void *ignored, long *ac, t_atom **av);
ZOV_API t_zov_err xmltree_node_nodevalue(t_xmltree_node *x, void *ignored, long ac, t_atom *av);
ZOV_API t_zov_err xmltree_node_setnodevalasstring(t_xmltree_node *x, const char *text);
ZOV_API t_zov_err xmltree_node_getnodevalasstring(t_xmltree_node *x, long *size, char **text);
/* The single-value getters have no error result. Where a missing value must be told from a stored
   0, use the atoms form, which returns an error code. */
ZOV_API t_symbol *xmltree_node_getnodevalue_sym(t_xmltree_node *x);
ZOV_API t_atom_long xmltree_node_getnodevalue_long(t_xmltree_node *x);
ZOV_API float xmltree_node_getnodevalue_float(t_xmltree_node *x);
ZOV_API t_zov_err xmltree_node_nodevalue_sym(t_xmltree_node *x, t_symbol *s);
ZOV_API t_zov_err xmltree_node_nodevalue_long(t_xmltree_node *x, t_atom_long n);
ZOV_API t_zov_err xmltree_node_nodevalue_float(t_xmltree_node *x, float f);
/* In the array forms max and count are numbers of elements, not bytes: a buffer of 4 floats goes
   with 4, not 16. */
ZOV_API long xmltree_node_getnodevalue_sym_array(t_xmltree_node *x, long max, t_symbol **vals);
ZOV_API long xmltree_node_getnodevalue_long_array(t_xmltree_node *x, long max, t_atom_long *vals);
ZOV_API long xmltree_node_getnodevalue_float_array(t_xmltree_node *x, long max, float *vals);
ZOV_API t_zov_err xmltree_node_nodevalue_sym_array(t_xmltree_node *x, long count, t_symbol **vals);
ZOV_API t_zov_err xmltree_node_nodevalue_long_array(t_xmltree_node *x, long count, t_atom_long *vals);
ZOV_API t_zov_err xmltree_node_nodevalue_float_array(t_xmltree_node *x, long count, float *vals);

/* Element attributes. */
ZOV_API t_zov_err xmltree_element_getattribute(t_xmltree_element *x, t_symbol *name, long *ac, t_atom **av);
ZOV_API t_zov_err xmltree_element_setattribute(t_xmltree_element *x, t_symbol *name, long ac, t_atom *av);
ZOV_API t_zov_err xmltree_element_removeattribute(t_xmltree_element *x, t_symbol *name);
ZOV_API t_xmltree_attribute *xmltree_element_getattributenode(t_xmltree_element *x, t_symbol *name);
/* Once set, the attribute belongs to the element's attributes list, so the caller must no longer
   free it or give it to a second element. */
ZOV_API t_zov_err xmltree_element_setattributenode(t_xmltree_element *x, t_xmltree_attribute *attr);
ZOV_API t_zov_err xmltree_element_removeattributenode(t_xmltree_element *x, t_xmltree_attribute *attr);
/* The type method does not describe the callback's parameters, so the compiler cannot check that
   fn fits the way it is called. */
ZOV_API void xmltree_element_attributes_funall(t_xmltree_element *x, method fn, void *arg);
ZOV_API t_symbol *xmltree_element_getattribute_sym(t_xmltree_element *x, t_symbol *name);
ZOV_API t_atom_long xmltree_element_getattribute_long(t_xmltree_element *x, t_symbol *name);
ZOV_API float xmltree_element_getattribute_float(t_xmltree_element *x, t_symbol *name);
ZOV_API t_zov_err xmltree_element_setattribute_sym(t_xmltree_element *x, t_symbol *name, t_symbol *s);
ZOV_API t_zov_err xmltree_element_setattribute_long(t_xmltree_element *x, t_symbol *name, t_atom_long n);
ZOV_API t_zov_err xmltree_element_setattribute_float(t_xmltree_element *x, t_symbol *name, float f);
ZOV_API long xmltree_element_getattribute_sym_array(t_xmltree_element *x, t_symbol *name, long max,
                                                    t_symbol **vals);
ZOV_API long xmltree_element_getattribute_long_array(t_xmltree_element *x, t_symbol *name, long max,
                                                     t_atom_long *vals);
ZOV_API long xmltree_element_getattribute_float_array(t_xmltree_element *x, t_symbol *name, long max,
                                                      float *vals);
ZOV_API t_zov_err xmltree_element_setattribute_sym_array(t_xmltree_element *x, t_symbol *name, long count,
                                                         t_symbol **vals);
ZOV_API t_zov_err xmltree_element_setattribute_long_array(t_xmltree_element *x, t_symbol *name, long count,
                                                          t_atom_long *vals);
ZOV_API t_zov_err xmltree_element_setattribute_float_array(t_xmltree_element *x, t_symbol *name, long count,
                                                           float *vals);

/* Searches and tests. A found list holds its nodes without owning them:
   free it with linklist_chuck. */
ZOV_API t_linklist *xmltree_document_getelementsbytagname(t_xmltree_document *x, t_symbol *name);
ZOV_API t_linklist *xmltree_element_getelementsbytagname(t_xmltree_element *x, t_symbol *name);
/* Takes the address of the list pointer, so the call can set the caller's list as well as add to
   it. */
ZOV_API void xmltree_node_getelementsbytagname_helper(t_xmltree_node *x, t_symbol *name, t_linklist **list);
ZOV_API long xmltree_node_haschildnodes(t_xmltree_node *x);
ZOV_API long xmltree_attr_symcompare(t_xmltree_node *x, t_symbol *name);
ZOV_API long xmltree_element_symcompare(t_xmltree_node *x, t_symbol *name);
ZOV_API t_xmltree_node *xmltree_node_clonenode(t_xmltree_node *x, long deep);
ZOV_API long xmltree_text_splittext(t_xmltree_text *x, long offset);
ZOV_API long xmltree_cdata_splittext(t_xmltree_cdata *x, long offset);

/* Child lists. Removal and replacement free the node taken out. A node that
   is already in a list is refused (-1): it cannot have two owners. */
ZOV_API long xmltree_node_appendchild(t_xmltree_node *x, t_xmltree_node *child);
ZOV_API long xmltree_node_insertbefore(t_xmltree_node *x, t_xmltree_node *child, t_xmltree_node *ref);
/* The new node comes before the old one, and both have the same type. With the two swapped, the
   listed node would arrive as newchild and be refused with -1. After success oldchild is a dead
   pointer. */
ZOV_API long xmltree_node_replacechild(t_xmltree_node *x, t_xmltree_node *newchild, t_xmltree_node *oldchild);
/* The node's own children go with it. A loop that removes while walking must read nextsibling
   before the call, not after. */
ZOV_API long xmltree_node_removechild(t_xmltree_node *x, t_xmltree_node *child);
ZOV_API long xmltree_node_removeallchildren(t_xmltree_node *x);
ZOV_API long xmltree_node_sortchildlist(t_xmltree_node *x, method cmp);

/* Character data; offsets and counts are bytes, clamped to the data. */
ZOV_API char *xmltree_charnode_substringdata(t_xmltree_charnode *x, long offset, long count);
ZOV_API long xmltree_charnode_appenddata(t_xmltree_charnode *x, const char *text);
ZOV_API long xmltree_charnode_insertdata(t_xmltree_charnode *x, long offset, const char *text);
ZOV_API long xmltree_charnode_deletedata(t_xmltree_charnode *x, long offset, long count);
/* Equals a deletion and an insertion at the same offset: on "hello", offset 1, count 3 and "EY"
   give "hEYo", so the length goes from 5 to 4. */
ZOV_API long xmltree_charnode_replacedata(t_xmltree_charnode *x, long offset, long count, const char *text);

/* Parsing and reading. */
ZOV_API long xmltree_document_parse(t_xmltree_document *x, const char *text, long length, const char *name);
ZOV_API long xmltree_document_read(t_xmltree_document *x, t_symbol *ignored, long ac, t_atom *av);
/* Takes the address of a document pointer, so the document comes back through x, whereas the other
   reading calls work on a document the caller already has. */
ZOV_API long xmltree_document_readfile(const char *filename, short path, t_xmltree_document **x);
ZOV_API long xmltree_document_read_frombuffer(t_xmltree_document *x, const char *text, long length);

/* Writing and printing. */
ZOV_API long xmltree_document_write(t_xmltree_document *x, t_symbol *ignored, long ac, t_atom *av);
ZOV_API long xmltree_document_do_write(t_xmltree_document *x, t_symbol *ignored, long ac, t_atom *av,
                                       long flags);
ZOV_API long xmltree_document_do_write_tofilehandle(t_xmltree_document *x, t_filehandle fh, long flags);
/* Without XMLTREE_WRITE_TERMINATE in flags, do not treat the buffer as a C string: use length to
   find its end. */
ZOV_API long xmltree_document_write_tobuffer(t_xmltree_document *x, char **buffer, long *length, long flags);
ZOV_API long xmltree_document_write_buffer(t_xmltree_document *x, struct string *str);
ZOV_API void xmltree_node_write(t_xmltree_node *x, t_filehandle fh, long depth);
ZOV_API void xmltree_node_write_refpage(t_xmltree_node *x, t_filehandle fh, long depth);
ZOV_API void xml_tree_node_dowrite(t_xmltree_node *x, t_filehandle fh, long depth, long mode);
ZOV_API long xml_tree_node_is_inline(t_xmltree_node *x, long mode);
ZOV_API void xmltree_node_encode_and_write(t_xmltree_node *x, t_filehandle fh, long *length, const char *text);
ZOV_API char *xmltree_convert_entities(const char *text, long *length);
ZOV_API void xmltree_document_print(t_xmltree_document *x);
ZOV_API void xmltree_node_print(t_xmltree_node *x, long depth);

ZOV_EXTERN_C_END

#endif
