// Document trees out as XML text, in the plain layout or the reference-page
// layout, and printed to the console for debugging.
#include "database/xml/xmltree_symbols.h"

#include "app/dialogs/file_dialogs.h"
#include "zov/charset.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cctype>
#include <cstring>
#include <string>

#pragma weak saveasdialog_extended

namespace {

constexpr uint32_t k_text_type = 0x54455854; // 'TEXT'
// Bits of the mode passed down the writing functions. With mode 0, the plain layout, no element is
// inline; the reference-page layout sets both bits.
constexpr long k_inline_basic = 1;
constexpr long k_inline_refpage = 2;
constexpr long k_mode_refpage = k_inline_basic | k_inline_refpage;

bool is_ws(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A depth of zero or less adds nothing.
void tabs(std::string &s, long n)
{
    if (n > 0)
        s.append(static_cast<size_t>(n), '\t');
}

// Each piece is converted by itself, so s must not end inside a UTF-8 sequence. The length written
// back to n is not needed here.
void emit(t_xmltree_node *x, t_filehandle fh, const std::string &s)
{
    if (s.empty())
        return;
    long n = static_cast<long>(s.size());
    xmltree_node_encode_and_write(x, fh, &n, s.c_str());
}

// The apostrophe stays as it is because attribute values are written between double quotes. Text
// is taken as unescaped: "&lt;" comes out as "&amp;lt;". The growth counted in
// xmltree_convert_entities has to match these replacements.
void append_encoded(std::string &out, const char *text, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        switch (text[i]) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += text[i]; break;
        }
    }
}

// The node's data up to its first NUL.
std::pair<const char *, size_t> data_of(const t_xmltree_node *x)
{
    auto *c = reinterpret_cast<const t_xmltree_charnode *>(x);
    if (!c->data || c->length <= 0)
        return {"", 0};
    // The data need not be terminated, so the search for a NUL stops at the stored length.
    return {c->data, strnlen(c->data, static_cast<size_t>(c->length))};
}

// Lays the text out again line by line: each line loses the white space at both ends and empty
// lines vanish. In the plain layout every line gets its own tabs and newline; in the
// reference-page layout the lines are joined by one blank and the last is left open. At depth 1,
// "a", an empty line and an indented "b" become two lines with one tab each, or "a b".
void write_text(t_xmltree_node *x, t_filehandle fh, long depth, long mode)
{
    const bool refpage = mode & k_inline_refpage;
    auto [p, n] = data_of(x);
    const char *end = p + n;
    // Text made of white space alone ends here with nothing to write.
    while (p < end && is_ws(*p))
        ++p;
    std::string out;
    while (p < end) {
        const char *q = p;
        while (q < end && *q != '\n' && *q != '\r')
            ++q;
        if (!refpage)
            tabs(out, depth);
        const char *e = q;
        // The cast keeps bytes above 127 from reaching charset_isspace as negative numbers.
        while (e > p && charset_isspace(static_cast<unsigned char>(e[-1])))
            --e;
        append_encoded(out, p, static_cast<size_t>(e - p));
        p = q;
        // Skips the line end together with any empty lines and the next line's indentation.
        while (p < end && is_ws(*p))
            ++p;
        if (p < end)
            out += refpage ? ' ' : '\n';
        else if (!refpage)
            out += '\n';
    }
    emit(x, fh, out);
}

// Character data between the markers as stored; a "]]>" inside is split
// over two sections, so that it cannot end the first.
void write_cdata(t_xmltree_node *x, t_filehandle fh, long depth)
{
    auto *c = reinterpret_cast<t_xmltree_charnode *>(x);
    std::string out;
    tabs(out, depth);
    out += "<![CDATA[";
    std::string data(c->data ? c->data : "", c->data ? static_cast<size_t>(c->length) : 0);
    size_t from = 0;
    // The cut falls between "]]" and ">": the data "a]]>b" is written as
    // "<![CDATA[a]]]]><![CDATA[>b]]>", which a parser joins to the same characters again.
    for (size_t at; (at = data.find("]]>", from)) != std::string::npos; from = at + 2) {
        out.append(data, from, at + 2 - from);
        out += "]]><![CDATA[";
    }
    out.append(data, from, std::string::npos);
    out += "]]>\n";
    emit(x, fh, out);
}

// Entities have no meaning inside an XML comment, so the data is not escaped.
void write_comment(t_xmltree_node *x, t_filehandle fh, long depth)
{
    auto [p, n] = data_of(x);
    std::string out;
    tabs(out, depth);
    out += "<!--";
    out.append(p, n);
    out += "-->\n";
    emit(x, fh, out);
}

// What the reference-page layout needs to know of a text node.
struct text_shape {
    // At least two characters remain once the white space at both ends is gone.
    bool content;
    // The first character after leading white space; for blank text the first white space
    // character itself, and 0 for empty text.
    unsigned char first;
    // The last character before trailing white space, or 0 if the text is blank.
    unsigned char last;
};

text_shape shape_of(const t_xmltree_node *x)
{
    auto [p, n] = data_of(x);
    size_t b = 0, e = n;
    while (b < e && is_ws(p[b]))
        ++b;
    while (e > b && is_ws(p[e - 1]))
        --e;
    text_shape s{e - b >= 2, 0, 0};
    if (e > b) {
        s.first = static_cast<unsigned char>(p[b]);
        s.last = static_cast<unsigned char>(p[e - 1]);
    } else if (n) {
        s.first = static_cast<unsigned char>(p[0]);
    }
    return s;
}

// Picks what goes between two neighbours from the kinds of the child and of the last child
// written: nothing, a blank, a newline or fresh tabs. Text and inline elements leave their line
// open, and block elements write their own tabs and newline, so the separator has to complete
// whichever was left undone. The last child written goes back through last, from which
// write_element decides how to place the closing tag.
void write_children_refpage(t_xmltree_node *x, t_filehandle fh, long depth, long mode, bool parent_inline,
                            t_xmltree_node **last)
{
    const t_symbol *text = xmltree_syms().text;
    t_xmltree_node *prev = nullptr;
    for (t_xmltree_node *c = x->firstchild; c; c = c->nextsibling) {
        std::string sep;
        bool write = true;
        const bool is_text = c->nodetype == text;
        const bool prev_text = prev && prev->nodetype == text;
        if (is_text) {
            // Text that opens an inline element follows the tag directly, as in "<b>word</b>".
            if (!prev && parent_inline) {
            } else if (prev && xml_tree_node_is_inline(prev, mode)) {
                // Punctuation stays attached to the inline element before it, except an opening
                // parenthesis: "<i>x</i>" is followed directly by ", y" but by a blank and then
                // "(y)".
                unsigned char f = shape_of(c).first;
                if (!(std::ispunct(f) && f != '('))
                    sep = " ";
            } else if (shape_of(c).content) {
                tabs(sep, depth + 1);
            } else {
                // White space between block elements is dropped. It does not become prev either,
                // so the next child is spaced against the last one really written.
                write = false;
            }
        } else if (xml_tree_node_is_inline(c, mode)) {
            if (!prev) {
                if (!parent_inline)
                    tabs(sep, depth + 1);
            } else if (prev_text) {
                // No blank after an apostrophe or an opening parenthesis: "see (" and a b element
                // give "see (<b>".
                text_shape s = shape_of(prev);
                if (!(s.content && (s.last == '\'' || s.last == '(')))
                    sep = " ";
            } else if (!xml_tree_node_is_inline(prev, mode)) {
                // The block element before has ended its line, so this one starts a new line with
                // tabs.
                tabs(sep, depth + 1);
            }
        } else if (prev && ((prev_text && shape_of(prev).content) || (!prev_text && xml_tree_node_is_inline(prev, mode)))) {
            sep = "\n";
        }
        if (!write)
            continue;
        emit(c, fh, sep);
        xml_tree_node_dowrite(c, fh, depth + 1, mode);
        prev = c;
    }
    *last = prev;
}

// A block element has its opening and closing tags on indented lines of their own; an inline one
// is written without tabs or newlines around its tags. The opening tag with all its attributes is
// built in one string and written at once.
void write_element(t_xmltree_node *x, t_filehandle fh, long depth, long mode)
{
    const bool inl = xml_tree_node_is_inline(x, mode);
    std::string line;
    if (!inl)
        tabs(line, depth);
    line += '<';
    line += x->nodename ? x->nodename->s_name : "";
    if (x->attributes) {
        for (t_atom_long i = 0, n = linklist_getsize(x->attributes); i < n; ++i) {
            auto *a = static_cast<t_xmltree_node *>(linklist_getindex(x->attributes, i));
            if (!a)
                continue;
            line += ' ';
            line += a->nodename ? a->nodename->s_name : "";
            line += "=\"";
            // The whole value: a cut could fall inside a UTF-8 sequence.
            long size = 0;
            // A null pointer with size 0 makes xmltree_node_getnodevalasstring allocate a block of
            // the size needed, which is freed below. If that fails the attribute is written with
            // an empty value.
            char *value = nullptr;
            xmltree_node_getnodevalasstring(a, &size, &value);
            if (value) {
                append_encoded(line, value, std::strlen(value));
                sysmem_freeptr(value);
            }
            line += '"';
        }
    }
    if (!xmltree_node_haschildnodes(x)) {
        line += " />";
        if (!inl)
            line += '\n';
        emit(x, fh, line);
        return;
    }
    line += '>';
    if (!inl)
        line += '\n';
    emit(x, fh, line);
    // Stays null if no child is written, and the closing tag then needs no extra newline.
    t_xmltree_node *last = nullptr;
    if (mode & k_inline_refpage) {
        write_children_refpage(x, fh, depth, mode, inl, &last);
    } else {
        for (t_xmltree_node *c = x->firstchild; c; c = c->nextsibling) {
            xml_tree_node_dowrite(c, fh, depth + 1, mode);
            last = c;
        }
    }
    std::string close;
    if (!inl) {
        // An inline last child leaves its line open, so the closing tag needs a newline before its
        // tabs.
        if (last && xml_tree_node_is_inline(last, mode))
            close += '\n';
        tabs(close, depth);
    }
    close += "</";
    close += x->nodename ? x->nodename->s_name : "";
    close += '>';
    if (!inl)
        close += '\n';
    emit(x, fh, close);
}

// For console output, where a value cut to 1023 bytes will do. Passing a buffer and its size means
// there is nothing to free. The node must not be null, since the buffer would then stay unset.
void append_value(std::string &line, t_xmltree_node *a)
{
    char value[1024];
    char *p = value;
    long size = sizeof value;
    xmltree_node_getnodevalasstring(a, &size, &p);
    line += value;
}

} // namespace

extern "C" {

// Goes by the node's name, not its type. Symbols are interned, so comparing pointers is enough.
// With both bits set "b" and "link" are inline; with mode 0 nothing is.
long xml_tree_node_is_inline(t_xmltree_node *x, long mode)
{
    static t_symbol *const basic[] = {gensym("b"), gensym("i"), gensym("u"), gensym("text")};
    static t_symbol *const refpage[] = {gensym("o"), gensym("m"), gensym("at"), gensym("ar"), gensym("link")};
    if (!x)
        return 0;
    if (mode & k_inline_basic) {
        for (t_symbol *s : basic)
            if (x->nodename == s)
                return 1;
    }
    if (mode & k_inline_refpage) {
        for (t_symbol *s : refpage)
            if (x->nodename == s)
                return 1;
    }
    return 0;
}

// Returns a new block, owned by the caller, only if some character has to be replaced. Null can
// mean that the text needs no change, that the arguments are unusable or that memory ran out;
// *length is changed only when a block is returned.
char *xmltree_convert_entities(const char *text, long *length)
{
    if (!text || !length || *length <= 0)
        return nullptr;
    long grow = 0;
    // Counts the extra bytes: a quote grows from one byte to six, so 5 are added. For "a<b" the
    // growth is 3 and the length goes from 3 to 6.
    for (long i = 0; i < *length; ++i) {
        switch (text[i]) {
        case '"': grow += 5; break;
        case '&': grow += 4; break;
        case '<':
        case '>': grow += 3; break;
        default: break;
        }
    }
    if (!grow)
        return nullptr;
    std::string out;
    out.reserve(static_cast<size_t>(*length + grow));
    append_encoded(out, text, static_cast<size_t>(*length));
    // The cleared extra byte is the terminator, which *length does not count.
    char *buf = static_cast<char *>(sysmem_newptrclear(out.size() + 1));
    if (!buf)
        return nullptr;
    std::memcpy(buf, out.data(), out.size());
    *length = static_cast<long>(out.size());
    return buf;
}

// Writes bytes through the converter of the node's document, or unchanged if there is none. After
// a conversion *length holds the converted size, and 0 if the conversion failed and nothing was
// written.
void xmltree_node_encode_and_write(t_xmltree_node *x, t_filehandle fh, long *length, const char *text)
{
    if (!x || !fh || !length || !text || *length <= 0)
        return;
    // A node without an owner stands for itself, which also covers a document passed as x. The
    // type is checked before the cast, as an owner that is no document has no converter field.
    t_xmltree_node *owner = x->ownerdocument ? x->ownerdocument : x;
    t_object *conv = xmltree_is(owner, xmltree_syms().document)
                         ? reinterpret_cast<t_xmltree_document *>(owner)->converter
                         : nullptr;
    if (!conv) {
        t_ptr_uint n = static_cast<t_ptr_uint>(*length);
        sysfile_write(fh, &n, text);
        return;
    }
    char *out = nullptr;
    long outlen = 0;
    if (charset_converter_convert(reinterpret_cast<t_charset_converter *>(conv), text, *length, &out, &outlen) !=
        ERR_NONE) {
        *length = 0;
        return;
    }
    t_ptr_uint n = static_cast<t_ptr_uint>(outlen);
    sysfile_write(fh, &n, out);
    sysmem_freeptr(out);
    *length = outlen;
}

// Chooses the writer by node type; any type that is not text, CDATA or comment is written as an
// element. write_element calls back into this function for its children, so the depth of recursion
// follows the depth of the tree.
void xml_tree_node_dowrite(t_xmltree_node *x, t_filehandle fh, long depth, long mode)
{
    if (!x)
        return;
    const xmltree_symbols &s = xmltree_syms();
    if (x->nodetype == s.text)
        write_text(x, fh, depth, mode);
    else if (x->nodetype == s.cdata)
        write_cdata(x, fh, depth);
    else if (x->nodetype == s.comment)
        write_comment(x, fh, depth);
    else
        write_element(x, fh, depth, mode);
}

void xmltree_node_write(t_xmltree_node *x, t_filehandle fh, long depth)
{
    xml_tree_node_dowrite(x, fh, depth, 0);
}

void xmltree_node_write_refpage(t_xmltree_node *x, t_filehandle fh, long depth)
{
    xml_tree_node_dowrite(x, fh, depth, k_mode_refpage);
}

// Writes the whole document at the handle's current position and leaves the handle open for the
// caller.
long xmltree_document_do_write_tofilehandle(t_xmltree_document *x, t_filehandle fh, long flags)
{
    if (!x || !fh)
        return -1;
    t_xmltree_node *doc = &x->d_node;
    if (x->converter)
        object_free(x->converter);
    x->converter = nullptr;
    // The converter has to exist before the first emit, so that the XML header is converted too.
    // The names go in as source and target; UTF-8 output needs no converter, as the tree's text is
    // passed on unchanged.
    if (x->encoding && x->encoding != xmltree_syms().utf8)
    {
        t_atom names[2];
        atom_setsym(names, xmltree_syms().utf8);
        atom_setsym(names + 1, x->encoding);
        x->converter =
            static_cast<t_object *>(object_new_typed(xmltree_syms().nobox, gensym("charset_converter"), 2, names));
    }
    if (x->header)
        emit(doc, fh,
             std::string("<?xml version=\"1.0\" encoding=\"") + x->encoding->s_name + "\" standalone=\"yes\"?>\n\n");
    if (x->pi)
        emit(doc, fh, std::string("<?") + x->pi_target->s_name + " " + x->pi_data->s_name + "?>\n\n");
    const long mode = (flags & XMLTREE_WRITE_REFPAGE) ? k_mode_refpage : 0;
    for (t_xmltree_node *c = doc->firstchild; c; c = c->nextsibling)
        xml_tree_node_dowrite(c, fh, 0, mode);
    // The converter belongs to this one write, so the document does not keep it afterwards.
    if (x->converter)
        object_free(x->converter);
    x->converter = nullptr;
    t_ptr_uint pos = 0;
    // Ends the file where writing stopped: if 300 bytes were written from the start of a file of
    // 500, the old last 200 are cut off.
    sysfile_getpos(fh, &pos);
    sysfile_seteof(fh, pos);
    return 0;
}

// Takes the file name from the first argument if it is a symbol, otherwise from a save dialog.
// Returns -1 if the file cannot be opened, and 0 also when the dialog gives no file.
long xmltree_document_do_write(t_xmltree_document *x, t_symbol *, long ac, t_atom *av, long flags)
{
    if (!x)
        return -1;
    char name[MAX_PATH_CHARS];
    char filename[MAX_PATH_CHARS];
    short path = 0;
    if (ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL) {
        const char *given = atom_getsym(av)->s_name;
        // Longer names do not fit the file layer's name buffer.
        if (std::strlen(given) > 511) {
            object_error(nullptr, "xmltree_document_write: could not open file %s", given);
            return -1;
        }
        std::snprintf(name, sizeof name, "%s", given);
        std::snprintf(filename, sizeof filename, "%s", given);
        // A name with a slash is resolved into a path and a bare file name; one without is taken
        // in the default path.
        if (std::strchr(name, '/')) {
            if (path_frompotentialpathname(name, &path, filename) != 0) {
                object_error(nullptr, "xmltree_document_write: could not open file %s", name);
                return -1;
            }
        } else {
            path = path_getdefault();
        }
    } else {
        std::snprintf(filename, sizeof filename, "%s", "untitled.xml");
        uint32_t type = 0;
        const uint32_t types[] = {k_text_type};
        // The dialog function is a weak symbol, whose address is null in a program that does not
        // link it. It has to be tested before the call, and a missing dialog counts as a cancelled
        // one.
        if (!saveasdialog_extended || saveasdialog_extended(filename, &path, &type, types, 1) != 0)
            return 0;
        std::snprintf(name, sizeof name, "%s", filename);
    }
    t_filehandle fh = nullptr;
    if (path_createsysfile(filename, path, k_text_type, &fh) != 0) {
        object_error(nullptr, "xmltree_document_write: could not open file %s", name);
        return -1;
    }
    // Set only once the file is open, so a failed open keeps the document's earlier name and path.
    x->filename = gensym(filename);
    x->path = path;
    long result = xmltree_document_do_write_tofilehandle(x, fh, flags);
    sysfile_close(fh);
    return result;
}

long xmltree_document_write(t_xmltree_document *x, t_symbol *s, long ac, t_atom *av)
{
    return xmltree_document_do_write(x, s, ac, av, 0);
}

// Writes to a memory handle through the file layer, then copies the bytes into a plain block that
// the caller frees. On failure *buffer is null and *length 0.
long xmltree_document_write_tobuffer(t_xmltree_document *x, char **buffer, long *length, long flags)
{
    if (buffer)
        *buffer = nullptr;
    if (length)
        *length = 0;
    if (!x || !buffer)
        return -1;
    t_handle h = sysmem_newhandle(1);
    if (!h)
        return -1;
    t_filehandle fh = nullptr;
    long result = -1;
    if (sysfile_openhandle(h, 0x180, &fh) == 0) {
        if (xmltree_document_do_write_tofilehandle(x, fh, flags) == 0) {
            // The empty literal supplies one zero byte. It is counted in *length: 10 bytes of XML
            // give 11.
            if (flags & XMLTREE_WRITE_TERMINATE) {
                t_ptr_uint one = 1;
                sysfile_write(fh, &one, "");
            }
            t_ptr_uint size = 0;
            sysfile_geteof(fh, &size);
            // Even an empty result gets a block, so a null here can only mean that memory ran out.
            char *out = static_cast<char *>(sysmem_newptr(size ? size : 1));
            if (out) {
                // The handle is dereferenced only now, because its block can move while it grows.
                if (size)
                    std::memcpy(out, *h, size);
                *buffer = out;
                if (length)
                    *length = static_cast<long>(size);
                result = 0;
            }
        }
        // The file handle works on h, so it is closed before h is freed.
        sysfile_close(fh);
    }
    sysmem_freehandle(h);
    return result;
}

// Asks for the terminator because string_replace is given the buffer as a C string. A null str
// still runs the write and reports its result.
long xmltree_document_write_buffer(t_xmltree_document *x, t_string *str)
{
    char *buffer = nullptr;
    long length = 0;
    long result = xmltree_document_write_tobuffer(x, &buffer, &length, XMLTREE_WRITE_TERMINATE);
    if (result != 0)
        return result;
    if (str)
        string_replace(str, buffer);
    sysmem_freeptr(buffer);
    return 0;
}

void xmltree_node_print(t_xmltree_node *x, long depth)
{
    if (!x)
        return;
    std::string indent(static_cast<size_t>(depth > 0 ? depth * 4 : 0), ' ');
    std::string line = indent + "<" + (x->nodename ? x->nodename->s_name : "");
    if (x->attributes) {
        for (t_atom_long i = 0, n = linklist_getsize(x->attributes); i < n; ++i) {
            auto *a = static_cast<t_xmltree_node *>(linklist_getindex(x->attributes, i));
            if (!a)
                continue;
            line += ' ';
            line += a->nodename ? a->nodename->s_name : "";
            line += "=\"";
            append_value(line, a);
            line += '"';
        }
    }
    // Cut before the end of the tag is added, so even a very long line still closes with ">" or "
    // />".
    if (line.size() > 1023)
        line.resize(1023);
    if (!xmltree_node_haschildnodes(x)) {
        line += " />";
        object_post(nullptr, "%s", line.c_str());
        return;
    }
    line += '>';
    object_post(nullptr, "%s", line.c_str());
    for (t_xmltree_node *c = x->firstchild; c; c = c->nextsibling)
        xmltree_node_print(c, depth + 1);
    object_post(nullptr, "%s</%s>", indent.c_str(), x->nodename ? x->nodename->s_name : "");
}

// The document node itself gets no line; its children start at depth 0.
void xmltree_document_print(t_xmltree_document *x)
{
    if (!x)
        return;
    for (t_xmltree_node *c = x->d_node.firstchild; c; c = c->nextsibling)
        xmltree_node_print(c, 0);
}

}
