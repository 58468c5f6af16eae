// The six node classes: their records, constructors, free methods,
// attributes and messages, and the document's creators.
#include "database/xml/xmltree_symbols.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/charset.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <cstring>
#include <mutex>

namespace {

// Registers the XML node classes and builds, initialises and frees their records. Nodes come
// either from the typed constructors, which run xmltree_init themselves, or by class name through
// xmltree_make, which needs that initialisation to have happened already. Both ways end in the
// same constructors, which fill the shared node part first and the class's own fields after it.
// The symbol table and class pointers below are the common state, written once during registration
// and read from then on. The document's creators return nodes that know their owner document but
// are not yet in its tree.
xmltree_symbols s_syms;
// Lets registration run once even when several threads create their first node together.
std::once_flag s_init_once;

// These class pointers are null until register_classes stores them, each one right after its
// class_register call.
t_class *s_document_class;
t_class *s_element_class;
t_class *s_attribute_class;
t_class *s_text_class;
t_class *s_comment_class;
t_class *s_cdata_class;

// The classes' constructors take a variable argument list, which they ignore.
void *document_new_gimme(t_symbol *, long, t_atom *) { return xmltree_document_new(); }
void *element_new_gimme(t_symbol *, long, t_atom *) { return xmltree_element_new(); }
void *attribute_new_gimme(t_symbol *, long, t_atom *) { return xmltree_attribute_new(); }
void *text_new_gimme(t_symbol *, long, t_atom *) { return xmltree_text_new(); }
void *comment_new_gimme(t_symbol *, long, t_atom *) { return xmltree_comment_new(); }
void *cdata_new_gimme(t_symbol *, long, t_atom *) { return xmltree_cdata_new(); }

// The size has to be that of the concrete record, because object_alloc hands out a block that the
// alloc helpers cast to that record. The argument types end with a 0.
t_class *make_class(const char *name, void *(*mnew)(t_symbol *, long, t_atom *), method mfree, long size)
{
    return class_new(name, fn_cast<method>(mnew), mfree, size, nullptr, ATOM_VARARGS, 0);
}

// No getter or setter is given, so the attribute works straight on the field at the offset.
// ATTR_FLAG_NO_SET in flags makes it read-only.
void add_attr(t_class *c, const char *name, t_symbol *type, long offset, long flags = 0)
{
    class_addattr(c, attr_offset_new(name, type, flags, nullptr, nullptr, offset));
}

// For functions with a C signature of their own, taking node pointers, symbols or strings, unlike
// read and write, which take an atom list and are added with ATOM_VARARGS.
void add_private(t_class *c, method m, const char *name)
{
    class_addmethod(c, m, name, ATOM_PRIVATE, 0);
}

long node_clonenode_method(t_xmltree_node *x, long deep)
{
    return xmltree_node_clonenode(x, deep) ? 1 : 0;
}

// Runs under call_once. The symbols come first because class_register needs nobox, and the
// constructors need the type names. Nothing in here may create a node: that would enter
// xmltree_init again while call_once is still running and never return.
void register_classes()
{
    s_syms.nobox = gensym("nobox");
    s_syms.empty = gensym("");
    gensym("nodevalue");
    gensym("specified");
    s_syms.document = gensym("document");
    s_syms.element = gensym("element");
    s_syms.attribute = gensym("attribute");
    s_syms.text = gensym("text");
    s_syms.comment = gensym("comment");
    s_syms.cdata = gensym("cdata");
    s_syms.utf8 = gensym("utf-8");

    // The blocks share one order: make the class, add the common interface, add its own members,
    // register, store the pointer. The variable c is reused, so the pointer must be stored before
    // the next make_class overwrites it.
    t_class *c = make_class("xmltree_document", document_new_gimme, fn_cast<method>(xmltree_document_free),
                            sizeof(t_xmltree_document));
    xmltree_node_addinterface(c);
    // Has a setter, unlike the attributes made by add_attr, so that setting it with no value gives
    // the empty symbol.
    class_addattr(c, attr_offset_new("filename", _sym_symbol, 0, nullptr,
                                     fn_cast<method>(xmltree_document_filename),
                                     offsetof(t_xmltree_document, filename)));
    class_addmethod(c, fn_cast<method>(xmltree_document_read), "read", ATOM_VARARGS, 0);
    add_private(c, fn_cast<method>(xmltree_document_read_frombuffer), "readbuffer");
    class_addmethod(c, fn_cast<method>(xmltree_document_write), "write", ATOM_VARARGS, 0);
    add_private(c, fn_cast<method>(xmltree_document_write_buffer), "write_buffer");
    class_addmethod(c, fn_cast<method>(xmltree_document_print), "print", 0);
    add_private(c, fn_cast<method>(xmltree_document_createelement), "createelement");
    add_private(c, fn_cast<method>(xmltree_document_createtextnode), "createtextnode");
    add_private(c, fn_cast<method>(xmltree_document_createcomment), "createcomment");
    add_private(c, fn_cast<method>(xmltree_document_createcdatasection), "createcdatasection");
    add_private(c, fn_cast<method>(xmltree_document_createattribute), "createattribute");
    add_private(c, fn_cast<method>(xmltree_document_createheader), "createheader");
    add_private(c, fn_cast<method>(xmltree_document_createprocessinginstruction), "createprocessinginstruction");
    add_private(c, fn_cast<method>(xmltree_document_getelementsbytagname), "getelementsbytagname");
    // xmltree_make looks classes up under this same nobox symbol, so the two must agree.
    class_register(s_syms.nobox, c);
    s_document_class = c;

    c = make_class("xmltree_element", element_new_gimme, fn_cast<method>(xmltree_element_free),
                   sizeof(t_xmltree_element));
    xmltree_node_addinterface(c);
    // A second name for the field behind nodename: setting either one changes both.
    add_attr(c, "tagname", _sym_symbol, offsetof(t_xmltree_node, nodename));
    add_private(c, fn_cast<method>(xmltree_element_getelementsbytagname), "getelementsbytagname");
    add_private(c, fn_cast<method>(xmltree_element_getattribute), "getattribute");
    add_private(c, fn_cast<method>(xmltree_element_setattribute), "setattribute");
    add_private(c, fn_cast<method>(xmltree_element_removeattribute), "removeattribute");
    add_private(c, fn_cast<method>(xmltree_element_getattributenode), "getattributenode");
    add_private(c, fn_cast<method>(xmltree_element_setattributenode), "setattributenode");
    add_private(c, fn_cast<method>(xmltree_element_removeattributenode), "removeattributenode");
    class_register(s_syms.nobox, c);
    s_element_class = c;

    c = make_class("xmltree_attribute", attribute_new_gimme, fn_cast<method>(xmltree_attribute_free),
                   sizeof(t_xmltree_attribute));
    xmltree_node_addinterface(c);
    // Again the nodename field under another name. The offset is taken in t_xmltree_node and holds
    // here only because a_node is at the start of the record.
    add_attr(c, "name", _sym_symbol, offsetof(t_xmltree_node, nodename));
    // Writable by message; the constructor sets 0 and the parser sets 1.
    add_attr(c, "specified", _sym_long, offsetof(t_xmltree_attribute, specified));
    class_register(s_syms.nobox, c);
    s_attribute_class = c;

    c = make_class("xmltree_text", text_new_gimme, fn_cast<method>(xmltree_text_free), sizeof(t_xmltree_text));
    // Brings in the node interface as well, so there is no separate xmltree_node_addinterface call
    // for the three character classes.
    xmltree_charnode_addinterface(c);
    add_private(c, fn_cast<method>(xmltree_text_splittext), "splittext");
    class_register(s_syms.nobox, c);
    s_text_class = c;

    c = make_class("xmltree_comment", comment_new_gimme, fn_cast<method>(xmltree_comment_free),
                   sizeof(t_xmltree_comment));
    xmltree_charnode_addinterface(c);
    class_register(s_syms.nobox, c);
    s_comment_class = c;

    c = make_class("xmltree_cdata", cdata_new_gimme, fn_cast<method>(xmltree_cdata_free), sizeof(t_xmltree_cdata));
    xmltree_charnode_addinterface(c);
    add_private(c, fn_cast<method>(xmltree_cdata_splittext), "splittext");
    class_register(s_syms.nobox, c);
    s_cdata_class = c;
}

// Class and type by reference: a first node made before xmltree_init
// reads them after the classes are registered.
template <typename T>
T *alloc_node(t_class *const &c, t_symbol *const &type)
{
    xmltree_init();
    T *x = static_cast<T *>(object_alloc(c));
    if (!x)
        return nullptr;
    // The cast needs the node record at the very start of T. Fields that T adds are not touched
    // here, so its constructor has to set them.
    xmltree_node_new(reinterpret_cast<t_xmltree_node *>(x), type, nullptr);
    return x;
}

// Like alloc_node, but for the three classes built on t_xmltree_charnode, whose initialiser also
// clears the text and its length.
template <typename T>
T *alloc_charnode(t_class *const &c, t_symbol *const &type)
{
    xmltree_init();
    T *x = static_cast<T *>(object_alloc(c));
    if (!x)
        return nullptr;
    xmltree_charnode_new(x, type, nullptr);
    return x;
}

// The creators' text nodes: filled as the parser fills them.
t_xmltree_charnode *create_charnode(t_xmltree_document *x, t_xmltree_charnode *n, const char *text)
{
    // Lets the creators pass a constructor's result straight in: a failed allocation comes back
    // out as null.
    if (!n)
        return nullptr;
    // Null text is accepted and leaves the node as constructed, with no data and length 0.
    if (text)
        xmltree_charnode_replacedata(n, 0, static_cast<long>(std::strlen(text)), text);
    // Ownership by the document is only noted here. The node has no parent until it is appended,
    // so until then the caller must append it or free it.
    n->c_node.ownerdocument = reinterpret_cast<t_xmltree_node *>(x);
    return n;
}

} // namespace

// Returns the live table, not a copy, so a reference taken before xmltree_init sees the symbols
// once they are filled in.
const xmltree_symbols &xmltree_syms()
{
    return s_syms;
}

// Creates a node from its registered class name, such as xmltree_text. It does not call
// xmltree_init, and before that has run the nobox symbol is not set.
t_xmltree_node *xmltree_make(t_symbol *classname)
{
    return static_cast<t_xmltree_node *>(object_new(s_syms.nobox, classname));
}

extern "C" {

void xmltree_init(void)
{
    // Documents in other encodings are written through its converters.
    charset_init();
    // Node constructors come through here every time, so after the first call this is only a
    // check. A thread that arrives during registration waits until the classes are complete.
    std::call_once(s_init_once, register_classes);
}

// Adds what the node classes have in common. It must run on a class whose record begins with
// t_xmltree_node, since the offsets are taken there.
long xmltree_node_addinterface(t_class *c)
{
    // The value can be held as atoms or as text, so it goes through accessor functions instead of
    // a plain field offset.
    class_addattr(c, attribute_new("nodevalue", _sym_atom, 0, fn_cast<method>(xmltree_node_getnodevalue),
                                   fn_cast<method>(xmltree_node_nodevalue)));
    add_attr(c, "nodename", _sym_symbol, offsetof(t_xmltree_node, nodename));
    // Read-only: the type is given at construction and goes with the class of the record.
    add_attr(c, "nodetype", _sym_symbol, offsetof(t_xmltree_node, nodetype), ATTR_FLAG_NO_SET);
    struct {
        const char *name;
        long offset;
    } const links[] = {
        {"parentnode", offsetof(t_xmltree_node, parentnode)},
        {"childnodes", offsetof(t_xmltree_node, childnodes)},
        {"firstchild", offsetof(t_xmltree_node, firstchild)},
        {"lastchild", offsetof(t_xmltree_node, lastchild)},
        {"previoussibling", offsetof(t_xmltree_node, previoussibling)},
        {"nextsibling", offsetof(t_xmltree_node, nextsibling)},
        {"attributes", offsetof(t_xmltree_node, attributes)},
        {"ownerdocument", offsetof(t_xmltree_node, ownerdocument)},
    };
    // The links can be read but not set by message. Parent, sibling and child links depend on one
    // another, so the tree is changed through the child methods added below.
    for (const auto &l : links)
        add_attr(c, l.name, _sym_object, l.offset, ATTR_FLAG_NO_SET);
    add_private(c, fn_cast<method>(xmltree_node_insertbefore), "insertbefore");
    add_private(c, fn_cast<method>(xmltree_node_replacechild), "replacechild");
    add_private(c, fn_cast<method>(xmltree_node_removechild), "removechild");
    add_private(c, fn_cast<method>(xmltree_node_appendchild), "appendchild");
    add_private(c, fn_cast<method>(xmltree_node_removeallchildren), "removeallchildren");
    add_private(c, fn_cast<method>(xmltree_node_sortchildlist), "sortchildnodes");
    add_private(c, fn_cast<method>(xmltree_node_haschildnodes), "haschildnodes");
    add_private(c, fn_cast<method>(node_clonenode_method), "clonenode");
    add_private(c, fn_cast<method>(xmltree_node_setnodevalasstring), "setnodevalueasstring");
    add_private(c, fn_cast<method>(xmltree_node_getnodevalasstring), "getnodevalueasstring");
    // The same function as the nodevalue setter; direct callers such as
    // xmltree_element_setattribute pass null for its second argument.
    add_private(c, fn_cast<method>(xmltree_node_nodevalue), "setnodevalueasatoms");
    add_private(c, fn_cast<method>(xmltree_node_getnodevalue), "getnodevalueasatoms");
    return 0;
}

long xmltree_charnode_addinterface(t_class *c)
{
    xmltree_node_addinterface(c);
    // Read-only, because length has to agree with the data, which the methods below change.
    add_attr(c, "length", _sym_long, offsetof(t_xmltree_charnode, length), ATTR_FLAG_NO_SET);
    add_private(c, fn_cast<method>(xmltree_charnode_substringdata), "substringdata");
    add_private(c, fn_cast<method>(xmltree_charnode_appenddata), "appenddata");
    add_private(c, fn_cast<method>(xmltree_charnode_insertdata), "insertdata");
    add_private(c, fn_cast<method>(xmltree_charnode_deletedata), "deletedata");
    add_private(c, fn_cast<method>(xmltree_charnode_replacedata), "replacedata");
    return 0;
}

// Gives the shared fields a known start, which later code depends on: xmltree_node_free and the
// tag search test the pointers for null, and the attribute list is created on first use because it
// starts as null. The last argument is ignored.
void xmltree_node_new(t_xmltree_node *x, t_symbol *type, void *)
{
    x->nodename = s_syms.empty;
    x->nodevalue = nullptr;
    x->nodevalue_count = 0;
    x->nodevalue_text = nullptr;
    // A null type becomes the empty symbol, so nodetype can be read as a symbol without a null
    // test.
    x->nodetype = type ? type : s_syms.empty;
    x->parentnode = nullptr;
    x->childnodes = nullptr;
    x->firstchild = x->lastchild = nullptr;
    x->previoussibling = x->nextsibling = nullptr;
    x->attributes = nullptr;
    x->ownerdocument = nullptr;
    // Tells xmltree_node_free that there is no text value to release.
    x->valuekind = XMLTREE_VALUE_NONE;
}

void xmltree_charnode_new(t_xmltree_charnode *x, t_symbol *type, void *)
{
    xmltree_node_new(&x->c_node, type, nullptr);
    // Must follow xmltree_node_new, which sets the name to empty. A text node is thus named text,
    // a comment node comment.
    x->c_node.nodename = type ? type : s_syms.empty;
    x->length = 0;
    x->data = nullptr;
}

t_xmltree_document *xmltree_document_new(void)
{
    auto *x = alloc_node<t_xmltree_document>(s_document_class, s_syms.document);
    if (!x)
        return nullptr;
    // The document is its own owner, so ownerdocument leads to it from the root as well as from
    // the nodes it creates.
    x->d_node.ownerdocument = &x->d_node;
    x->filename = s_syms.empty;
    x->path = 0;
    // New nodes from the parser go under this one, so an idle document points at itself.
    x->parser_position = &x->d_node;
    x->parser_depth = 0;
    x->header = 0;
    // The default until a declaration is read or xmltree_document_createheader picks another
    // encoding; header stays 0 meanwhile.
    x->encoding = s_syms.utf8;
    x->pi = 0;
    x->pi_target = s_syms.empty;
    x->pi_data = s_syms.empty;
    x->converter = nullptr;
    // Cleared before the mutex is made, so that xmltree_document_free can test it should the
    // creation fail.
    x->lock = nullptr;
    // Recursive, so a thread that holds the lock can take it again without blocking itself.
    systhread_mutex_new(&x->lock, SYSTHREAD_MUTEX_RECURSIVE);
    return x;
}

t_xmltree_element *xmltree_element_new(void)
{
    return alloc_node<t_xmltree_element>(s_element_class, s_syms.element);
}

t_xmltree_attribute *xmltree_attribute_new(void)
{
    auto *x = alloc_node<t_xmltree_attribute>(s_attribute_class, s_syms.attribute);
    // Set here because alloc_node fills the node part only.
    if (x)
        x->specified = 0;
    return x;
}

t_xmltree_text *xmltree_text_new(void)
{
    return alloc_charnode<t_xmltree_text>(s_text_class, s_syms.text);
}

t_xmltree_comment *xmltree_comment_new(void)
{
    return alloc_charnode<t_xmltree_comment>(s_comment_class, s_syms.comment);
}

t_xmltree_cdata *xmltree_cdata_new(void)
{
    return alloc_charnode<t_xmltree_cdata>(s_cdata_class, s_syms.cdata);
}

// Releases the child and attribute lists, then the value. Pointers are cleared as they are
// released, so a second call finds nothing to do. The parent and sibling links are not followed: a
// node still in a parent's list is not taken out of it here.
void xmltree_node_free(t_xmltree_node *x)
{
    if (x->childnodes)
        object_free(x->childnodes);
    x->childnodes = nullptr;
    x->firstchild = x->lastchild = nullptr;
    if (x->attributes)
        object_free(x->attributes);
    x->attributes = nullptr;
    if (x->nodevalue)
        sysmem_freeptr(x->nodevalue);
    x->nodevalue = nullptr;
    x->nodevalue_count = 0;
    // The kind decides whether the text block is released; it is read here and so must not be
    // reset earlier.
    if (x->valuekind == XMLTREE_VALUE_TEXT && x->nodevalue_text)
        sysmem_freeptr(x->nodevalue_text);
    x->nodevalue_text = nullptr;
    x->valuekind = XMLTREE_VALUE_NONE;
}

// Releases the text first, then the shared node part. Data and length are reset together, so they
// still agree afterwards.
void xmltree_charnode_free(t_xmltree_charnode *x)
{
    if (x->data)
        sysmem_freeptr(x->data);
    x->data = nullptr;
    x->length = 0;
    xmltree_node_free(&x->c_node);
}

// The tree goes first, while the converter and the lock still exist. The lock is destroyed without
// being taken, so no other thread may still be using the document.
void xmltree_document_free(t_xmltree_document *x)
{
    xmltree_node_free(&x->d_node);
    if (x->converter)
        object_free(x->converter);
    x->converter = nullptr;
    if (x->lock)
        systhread_mutex_free(x->lock);
    x->lock = nullptr;
}

void xmltree_element_free(t_xmltree_element *x)
{
    xmltree_node_free(x);
}

void xmltree_attribute_free(t_xmltree_attribute *x)
{
    xmltree_node_free(&x->a_node);
}

void xmltree_text_free(t_xmltree_text *x)
{
    xmltree_charnode_free(x);
}

void xmltree_comment_free(t_xmltree_comment *x)
{
    xmltree_charnode_free(x);
}

void xmltree_cdata_free(t_xmltree_cdata *x)
{
    xmltree_charnode_free(x);
}

// The element is not in the tree yet, and the caller has to append it or free it. A null document
// is accepted and gives an element without an owner.
t_xmltree_element *xmltree_document_createelement(t_xmltree_document *x, t_symbol *tagname)
{
    t_xmltree_element *e = xmltree_element_new();
    if (!e)
        return nullptr;
    e->nodename = tagname ? tagname : s_syms.empty;
    e->ownerdocument = reinterpret_cast<t_xmltree_node *>(x);
    return e;
}

t_xmltree_text *xmltree_document_createtextnode(t_xmltree_document *x, const char *text)
{
    return create_charnode(x, xmltree_text_new(), text);
}

t_xmltree_comment *xmltree_document_createcomment(t_xmltree_document *x, const char *text)
{
    return create_charnode(x, xmltree_comment_new(), text);
}

t_xmltree_cdata *xmltree_document_createcdatasection(t_xmltree_document *x, const char *text)
{
    return create_charnode(x, xmltree_cdata_new(), text);
}

// The attribute belongs to no element until xmltree_element_setattributenode adds it. That call
// replaces by name, so the name should be right before then.
t_xmltree_attribute *xmltree_document_createattribute(t_xmltree_document *x, t_symbol *name)
{
    t_xmltree_attribute *a = xmltree_attribute_new();
    if (!a)
        return nullptr;
    a->a_node.nodename = name ? name : s_syms.empty;
    a->a_node.ownerdocument = reinterpret_cast<t_xmltree_node *>(x);
    return a;
}

// Picks the document's encoding from a short list and returns the one chosen. With iso-8859-1 the
// header flag is 1 and that encoding is kept; with a name outside the list, or null, the flag is 0
// and the encoding is utf-8.
t_symbol *xmltree_document_createheader(t_xmltree_document *x, t_symbol *encoding)
{
    // Built on the first call and kept. The comparison below is by symbol, so the spelling must
    // match exactly, case included.
    static t_symbol *const known[] = {gensym("us-ascii"), gensym("iso-8859-1"), gensym("utf-16"),
                                      gensym("utf-8")};
    if (!x)
        return nullptr;
    // The fallback is set before the search, so a name that matches nothing needs no further
    // handling.
    x->header = 0;
    x->encoding = s_syms.utf8;
    for (t_symbol *k : known) {
        if (encoding == k) {
            x->header = 1;
            x->encoding = k;
        }
    }
    return x->encoding;
}

// The document has room for one instruction: a later call replaces the target and data of the
// earlier one.
void xmltree_document_createprocessinginstruction(t_xmltree_document *x, t_symbol *target, t_symbol *data)
{
    if (!x)
        return;
    x->pi = 1;
    x->pi_target = target ? target : s_syms.empty;
    x->pi_data = data ? data : s_syms.empty;
}

// Has the form of an attribute setter: it uses the first atom, ignores the rest, and takes an
// empty list as a reset. The path field stays as it was.
t_zov_err xmltree_document_filename(t_xmltree_document *x, void *, long ac, t_atom *av)
{
    x->filename = ac > 0 && av ? atom_getsym(av) : s_syms.empty;
    return ERR_NONE;
}

t_xmltree_node *xmltree_node_clonenode(t_xmltree_node *, long)
{
    return nullptr;
}

long xmltree_text_splittext(t_xmltree_text *, long)
{
    return 0;
}

long xmltree_cdata_splittext(t_xmltree_cdata *, long)
{
    return 0;
}

}
