// XML text into a document tree over expat. Expat reports names, values
// and text in UTF-8 whatever the document's encoding: they go in as they come.
#include "database/xml/xmltree_symbols.h"

#include "app/dialogs/file_dialogs.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

// The dialogs are the application's; a program without them reads by name only.
#pragma weak open_dialog

namespace {

// Builds a document tree from XML text in memory or in a file. The readers empty the document and
// call xmltree_document_parse, which feeds the whole text to expat with the document as user data.
// The callbacks append nodes under parser_position, the node that is open at that moment: starting
// an element or CDATA section moves it down, ending one moves it back to the parent. Parse errors
// are posted with their position, and the nodes built up to that point stay in the tree.
t_xmltree_document *doc_of(void *ud)
{
    return static_cast<t_xmltree_document *>(ud);
}

t_xmltree_node *as_node(t_xmltree_document *x)
{
    return &x->d_node;
}

// Expat calls this only for an XML declaration, so text without one leaves header and encoding as
// they were.
void XMLCALL on_xmldecl(void *ud, const XML_Char *, const XML_Char *encoding, int)
{
    t_xmltree_document *x = doc_of(ud);
    if (!encoding) {
        // No encoding named: the text is UTF-8, and the writer says so.
        x->header = 1;
        x->encoding = xmltree_syms().utf8;
        return;
    }
    xmltree_document_createheader(x, gensym(encoding));
}

// Makes the element, hangs it under the open node and makes it the open node, then adds its
// attributes.
void XMLCALL on_element_start(void *ud, const XML_Char *name, const XML_Char **atts)
{
    t_xmltree_document *x = doc_of(ud);
    t_xmltree_node *e = xmltree_make(gensym("xmltree_element"));
    if (!e)
        return;
    e->nodename = gensym(name);
    e->ownerdocument = as_node(x);
    // A node that could not be appended has no parent to free it, so it is freed here.
    if (xmltree_node_appendchild(x->parser_position, e) != 0) {
        object_free(e);
        return;
    }
    // Comes after the append, since close_position finds its way back through parentnode.
    x->parser_position = e;
    ++x->parser_depth;
    // Names and values alternate up to a null: id, 7, null is one attribute, so the step is two.
    for (const XML_Char **a = atts; a && a[0]; a += 2) {
        auto *attr = reinterpret_cast<t_xmltree_attribute *>(xmltree_make(gensym("xmltree_attribute")));
        if (!attr)
            continue;
        attr->a_node.nodename = gensym(a[0]);
        attr->a_node.ownerdocument = as_node(x);
        xmltree_node_setnodevalasstring(&attr->a_node, a[1]);
        attr->specified = 1;
        if (!e->attributes)
            e->attributes = linklist_new();
        // Appended without looking for the same name first, because expat rejects a tag that
        // repeats an attribute.
        linklist_append(e->attributes, attr);
    }
}

// For an element b inside a, the position goes document, a, b, a, document while the depth goes 0,
// 1, 2, 1, 0. The document has no parent, so the position stops there.
void close_position(t_xmltree_document *x)
{
    --x->parser_depth;
    if (x->parser_position && x->parser_position->parentnode)
        x->parser_position = x->parser_position->parentnode;
}

void XMLCALL on_element_end(void *ud, const XML_Char *)
{
    close_position(doc_of(ud));
}

// One run of text may come in several pieces; each is kept whole.
void XMLCALL on_characterdata(void *ud, const XML_Char *s, int len)
{
    t_xmltree_document *x = doc_of(ud);
    t_xmltree_node *pos = x->parser_position;
    const xmltree_symbols &syms = xmltree_syms();
    // Tested first: inside a CDATA section the open node is the section itself, and the text
    // belongs in it, not in a child.
    if (xmltree_is(pos, syms.cdata)) {
        xmltree_charnode_appendbytes(reinterpret_cast<t_xmltree_charnode *>(pos), s, len);
        return;
    }
    // Expat splits text at places such as line ends and escaped characters. Joining with the last
    // child makes one text node of the pieces; an element or comment in between starts a new one.
    if (xmltree_is(pos->lastchild, syms.text)) {
        xmltree_charnode_appendbytes(reinterpret_cast<t_xmltree_charnode *>(pos->lastchild), s, len);
        return;
    }
    auto *t = reinterpret_cast<t_xmltree_charnode *>(xmltree_make(gensym("xmltree_text")));
    if (!t)
        return;
    // The bytes are not null-terminated, so the length goes along. White space between elements
    // comes this way too and gets text nodes of its own.
    xmltree_charnode_appendbytes(t, s, len);
    t->c_node.ownerdocument = as_node(x);
    if (xmltree_node_appendchild(pos, &t->c_node) != 0)
        object_free(t);
}

void XMLCALL on_comment(void *ud, const XML_Char *data)
{
    t_xmltree_document *x = doc_of(ud);
    auto *c = reinterpret_cast<t_xmltree_charnode *>(xmltree_make(gensym("xmltree_comment")));
    if (!c)
        return;
    xmltree_charnode_appendbytes(c, data, static_cast<long>(std::strlen(data)));
    c->c_node.ownerdocument = as_node(x);
    // The position does not move, since a comment holds no children.
    if (xmltree_node_appendchild(x->parser_position, &c->c_node) != 0)
        object_free(c);
}

void XMLCALL on_cdata_start(void *ud)
{
    t_xmltree_document *x = doc_of(ud);
    t_xmltree_node *c = xmltree_make(gensym("xmltree_cdata"));
    if (!c)
        return;
    c->ownerdocument = as_node(x);
    if (xmltree_node_appendchild(x->parser_position, c) != 0) {
        object_free(c);
        return;
    }
    // Makes on_characterdata put the following text in this node until on_cdata_end.
    x->parser_position = c;
    ++x->parser_depth;
}

void XMLCALL on_cdata_end(void *ud)
{
    close_position(doc_of(ud));
}

void XMLCALL on_processinginstruction(void *ud, const XML_Char *target, const XML_Char *data)
{
    // Kept as fields of the document, not as a node, so its place among the elements is not
    // recorded.
    xmltree_document_createprocessinginstruction(doc_of(ud), gensym(target), gensym(data ? data : ""));
}

void XMLCALL on_doctype_start(void *, const XML_Char *, const XML_Char *, const XML_Char *, int) {}
void XMLCALL on_doctype_end(void *) {}
void XMLCALL on_default(void *, const XML_Char *, int) {}

// Must run before XML_ParserFree, because position and error code are read from the parser. The
// text must not be null.
void post_parse_error(XML_Parser p, const char *text, long length, const char *name)
{
    // Expat gives -1 when it has no position, which becomes 0 here, so the loops below stay within
    // the text.
    const XML_Index index = std::clamp<XML_Index>(XML_GetCurrentByteIndex(p), 0, length);
    const char *why = XML_ErrorString(XML_GetErrorCode(p));
    if (name)
        object_error(nullptr, "xmltree_document: error reading file %s at byte offset %d / %s", name,
                     static_cast<int>(index), why ? why : "");
    else
        object_error(nullptr, "xmltree_document: error reading buffer at byte offset %d / %s",
                     static_cast<int>(index), why ? why : "");
    long line = 1 + std::count(text, text + index, '\n');
    std::string excerpt;
    // The excerpt begins at the error itself, not at the start of its line, and ends at the line
    // end or after 255 bytes.
    for (long i = index; i < length && excerpt.size() < 255; ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n' || c == 0)
            break;
        excerpt += c;
    }
    object_error(nullptr, "line (%ld): %s", line, excerpt.c_str());
}

} // namespace

extern "C" {

// Returns 0 on success, -1 for a null document or a parse error and -4 when expat gives no parser.
// It adds to whatever tree is there, so callers empty the document first.
long xmltree_document_parse(t_xmltree_document *x, const char *text, long length, const char *name)
{
    if (!x)
        return -1;
    x->parser_position = as_node(x);
    x->parser_depth = 0;
    XML_Parser p = XML_ParserCreate(nullptr);
    if (!p) {
        object_error(nullptr, "xmltree_document: could not allocate memory for parser");
        return -4;
    }
    // The new text may declare another encoding, so a converter from before is not kept.
    if (x->converter)
        object_free(x->converter);
    x->converter = nullptr;
    XML_SetUserData(p, x);
    XML_SetXmlDeclHandler(p, on_xmldecl);
    XML_SetElementHandler(p, on_element_start, on_element_end);
    // Not the expanding form: references to entities of a document type vanish.
    XML_SetDefaultHandler(p, on_default);
    XML_SetCharacterDataHandler(p, on_characterdata);
    XML_SetCommentHandler(p, on_comment);
    XML_SetDoctypeDeclHandler(p, on_doctype_start, on_doctype_end);
    XML_SetCdataSectionHandler(p, on_cdata_start, on_cdata_end);
    XML_SetProcessingInstructionHandler(p, on_processinginstruction);
    // Null text counts as empty, which expat reports as an error because there is no root element.
    if (!text || length < 0)
        length = 0;
    long result = 0;
    // The length is tested before XML_Parse because expat takes an int; longer text is refused
    // unparsed. The final 1 says that this is all the text.
    if (length > INT_MAX || XML_Parse(p, text ? text : "", static_cast<int>(std::min<long>(length, INT_MAX)), 1) ==
                                XML_STATUS_ERROR) {
        post_parse_error(p, text ? text : "", length, name);
        result = -1;
    }
    XML_ParserFree(p);
    // After an error the position may still be deep in the tree, and would dangle once those nodes
    // are removed.
    x->parser_position = as_node(x);
    x->parser_depth = 0;
    return result;
}

long xmltree_document_read_frombuffer(t_xmltree_document *x, const char *text, long length)
{
    if (!x)
        return -1;
    xmltree_node_removeallchildren(as_node(x));
    return xmltree_document_parse(x, text, length, nullptr);
}

long xmltree_document_readfile(const char *filename, short path, t_xmltree_document **px)
{
    if (!filename || !px)
        return -1;
    t_filehandle fh = nullptr;
    // Opened before the document is touched, so a file that cannot be opened leaves an existing
    // tree intact and creates no new document.
    if (path_opensysfile(filename, path, &fh, 1) != 0)
        return -1;
    // A document made here is handed back through px even if the parse then fails, and the caller
    // has to free it.
    if (!*px)
        *px = xmltree_document_new();
    t_xmltree_document *x = *px;
    if (!x) {
        sysfile_close(fh);
        return -1;
    }
    x->filename = gensym(filename);
    x->path = path;
    char fullname[MAX_PATH_CHARS];
    fullname[0] = 0;
    // The full name is used for error messages only, so the plain file name will do.
    if (path_topathname(path, filename, fullname) != 0)
        std::snprintf(fullname, sizeof fullname, "%s", filename);
    xmltree_node_removeallchildren(as_node(x));
    // Starts at one byte; the size is asked for again after reading.
    t_handle h = sysmem_newhandle(1);
    if (!h) {
        object_error(nullptr, "xmltree_document: could not allocate buffer for reading file");
        sysfile_close(fh);
        return -1;
    }
    // The file's own bytes with line feeds only: expat decodes them by their declaration.
    sysfile_readtextfile(fh, h, 0, TEXT_LB_UNIX | TEXT_ENCODING_USE_FILE);
    long result = xmltree_document_parse(x, *h, static_cast<long>(sysmem_handlesize(h)), fullname);
    sysmem_freehandle(h);
    sysfile_close(fh);
    return result;
}

long xmltree_document_read(t_xmltree_document *x, t_symbol *, long ac, t_atom *av)
{
    // With a symbol as first argument the file is looked up by name; with anything else, or no
    // argument, the user is asked through a dialog.
    if (!x)
        return -1;
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", "<none>");
    short path = 0;
    uint32_t type = 0;
    if (ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL) {
        std::snprintf(name, sizeof name, "%s", atom_getsym(av)->s_name);
        if (locatefile_extended(name, &path, &type, nullptr, 0) != 0)
            return -1;
    } else if (!open_dialog || open_dialog(name, &path, &type, nullptr, 0) != 0) {
        // Either the program has no dialog, in which case the weak symbol is null, or the dialog
        // returned without a file.
        return -1;
    }
    // x is not null here, so xmltree_document_readfile fills this document and does not create
    // one.
    return xmltree_document_readfile(name, path, &x);
}

}
