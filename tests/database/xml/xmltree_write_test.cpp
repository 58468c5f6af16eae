/*
 * Checks the writer by comparing whole outputs byte for byte, in the plain and the reference page
 * layout. A document is parsed or built by hand, written to memory or to a file, and held against
 * the full expected text, so a change in indent, escaping or line ends shows. One file is also
 * read by Python, which checks the output with a parser that is not the project's own and needs
 * python3 on the machine. Failed writes and the printed tree are read from the captured console.
 */
#include "tests/database/xml/xmltree_fixture.h"

#include "support/console_capture.h"
#include "support/log_files.h"

#include "zov/atom.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using zov_test::XmlTreeTest;

class XmlTreeWriteTest : public XmlTreeTest {
protected:
    // The writer allocates the buffer because it gets a null pointer. The string is built from the
    // returned length and not from a terminator, since one is added just on request by a flag.
    static std::string written(t_xmltree_document *d, long flags = 0)
    {
        char *buf = nullptr;
        long len = 0;
        EXPECT_EQ(xmltree_document_write_tobuffer(d, &buf, &len, flags), 0);
        std::string out(buf ? buf : "", static_cast<size_t>(len));
        sysmem_freeptr(buf);
        return out;
    }
    // The file as python's ElementTree reads it: one line per element in
    // document order, its tag, its attributes in order, its text and tail.
    static std::string python_reading(const std::string &file)
    {
        const std::string script =
            "import sys, xml.etree.ElementTree as E\n"
            "for e in E.parse(sys.argv[1]).getroot().iter():\n"
            "    a = ' '.join('%s=%r' % kv for kv in e.attrib.items())\n"
            "    print('%s[%s] %r %r' % (e.tag, a, e.text, e.tail))\n";
        // The quoted PYEOF keeps the shell from expanding anything in the script. The file name
        // stands in single quotes, so it must not hold one itself. Python's errors are sent to the
        // same output and so show up in the failed comparison.
        const std::string cmd = "python3 -c \"$(cat <<'PYEOF'\n" + script + "PYEOF\n)\" '" + file + "' 2>&1";
        FILE *p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[4096];
        size_t n;
        // If the command could not be started, the loop is skipped and the result is empty.
        while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        if (p)
            pclose(p);
        return out;
    }
    // The whole path travels as one symbol atom, as a name typed in a message would.
    static long write_named(t_xmltree_document *d, const std::string &file)
    {
        t_atom name;
        atom_setsym(&name, gensym(file.c_str()));
        return xmltree_document_write(d, nullptr, 1, &name);
    }
};

// Text gets a line of its own, one tab deeper than its element, and an element without children is
// closed in its own tag.
TEST_F(XmlTreeWriteTest, plain_layout_indents_with_tabs)
{
    EXPECT_EQ(written(parsed("<a><b>x</b><c/></a>")), "<a>\n\t<b>\n\t\tx\n\t</b>\n\t<c />\n</a>\n");
}

// The order is fixed: declaration, then processing instruction, then root, with an empty line
// after each of the first two.
TEST_F(XmlTreeWriteTest, header_and_processing_instruction_come_first)
{
    t_xmltree_document *d = parsed("<a/>");
    xmltree_document_createheader(d, s("utf-8"));
    EXPECT_EQ(written(d), "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n\n<a />\n");
    xmltree_document_createprocessinginstruction(d, s("style"), s("x"));
    EXPECT_EQ(written(d),
              "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n\n<?style x?>\n\n<a />\n");
}

// Attribute values are written in double quotes, so a double quote must be encoded there and an
// apostrophe can stay.
TEST_F(XmlTreeWriteTest, entities_are_encoded_but_not_the_apostrophe)
{
    t_xmltree_document *d = doc();
    t_xmltree_node *a = xmltree_document_createelement(d, s("a"));
    xmltree_node_appendchild(&d->d_node, a);
    xmltree_element_setattribute_sym(a, s("v"), s("a<b&c>d"));
    xmltree_element_setattribute_sym(a, s("q"), s("say \"it's\""));
    xmltree_node_appendchild(a, &xmltree_document_createtextnode(d, "1 < 2 & 'x'")->c_node);
    EXPECT_EQ(written(d), "<a v=\"a&lt;b&amp;c&gt;d\" q=\"say &quot;it's&quot;\">\n\t1 &lt; 2 &amp; 'x'\n</a>\n");
    long n = 3;
    // Null means there was nothing to encode, for plain text and for empty text alike, and not
    // that the call failed.
    EXPECT_EQ(xmltree_convert_entities("abc", &n), nullptr);
    n = 0;
    EXPECT_EQ(xmltree_convert_entities("", &n), nullptr);
}

// Both layouts trim each line and drop empty ones. The plain layout keeps one line per source
// line; the reference page layout joins them with one space.
TEST_F(XmlTreeWriteTest, text_lines_in_both_layouts)
{
    t_xmltree_document *d = parsed("<a>  one  \n\n   two\r\n</a>");
    EXPECT_EQ(written(d), "<a>\n\tone\n\ttwo\n</a>\n");
    EXPECT_EQ(written(d, XMLTREE_WRITE_REFPAGE), "<a>\n\tone two\n</a>\n");
}

// In this layout m, o and at stay inside the running text, while digest and p start a line of
// their own. Thus "." after </m> is kept on the line. A lone "x" in p is skipped, yet the lone "a"
// in m is written.
TEST_F(XmlTreeWriteTest, reference_page_layout_keeps_inline_runs_on_one_line)
{
    struct {
        const char *in;
        const char *out;
    } const cases[] = {
        {"<r><digest>Short text</digest></r>", "<r>\n\t<digest>\n\t\tShort text\n\t</digest>\n</r>\n"},
        {"<d>Use <m>bang</m> to output.</d>", "<d>\n\tUse <m>bang</m> to output.\n</d>\n"},
        {"<d>Use <m>bang</m>.</d>", "<d>\n\tUse <m>bang</m>.\n</d>\n"},
        {"<d>See (<o>x</o>) or '<at>y</at>'</d>", "<d>\n\tSee (<o>x</o>) or '<at>y</at>'\n</d>\n"},
        // Only white space first, one character after a block: both skipped.
        {"<d>   <p>xy</p>.</d>", "<d>\n\t<p>\n\t\txy\n\t</p>\n</d>\n"},
        {"<d><p>x</p></d>", "<d>\n\t<p>\n\t</p>\n</d>\n"},
        {"<d><m>a</m><m>b</m></d>", "<d>\n\t<m>a</m><m>b</m>\n</d>\n"},
        {"<d>text<p/></d>", "<d>\n\ttext\n\t<p />\n</d>\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(written(parsed(c.in), XMLTREE_WRITE_REFPAGE), c.out) << c.in;
}

// Entities are not decoded inside comments and CDATA when read, so encoding the "&" or "<" there
// would change the content.
TEST_F(XmlTreeWriteTest, comments_and_cdata_are_written_as_stored)
{
    EXPECT_EQ(written(parsed("<a><!--c & d--><![CDATA[x<y]]></a>")),
              "<a>\n\t<!--c & d-->\n\t<![CDATA[x<y]]>\n</a>\n");
}

// A section cannot contain "]]>", so each one is cut after "]]" and the ">" opens the next
// section. "p]]>q]]>" becomes "p]]", ">q]]" and ">". Nothing may stand between the sections, or it
// would become part of the text.
TEST_F(XmlTreeWriteTest, cdata_holding_its_end_marker_is_split)
{
    t_xmltree_document *d = parsed("<a/>");
    xmltree_node_appendchild(d->d_node.firstchild,
                             &xmltree_document_createcdatasection(d, "p]]>q]]>")->c_node);
    const std::string text = written(d);
    EXPECT_EQ(text, "<a>\n\t<![CDATA[p]]]]><![CDATA[>q]]]]><![CDATA[>]]>\n</a>\n");
    t_xmltree_document *again = parsed(text);
    t_xmltree_node *a = again->d_node.firstchild;
    std::string joined;
    // Text nodes around the sections hold just the layout's white space, so they are left out of
    // the joined value.
    for (t_xmltree_node *c = a->firstchild; c; c = c->nextsibling)
        joined += c->nodetype == s("cdata") ? data(c) : "";
    EXPECT_EQ(joined, "p]]>q]]>");
}

TEST_F(XmlTreeWriteTest, write_buffer_fills_the_string_and_counts_the_terminator)
{
    t_xmltree_document *d = parsed("<a/>");
    char *buf = nullptr;
    long len = 0;
    ASSERT_EQ(xmltree_document_write_tobuffer(d, &buf, &len, XMLTREE_WRITE_TERMINATE), 0);
    // "<a />" and its line end are 6 bytes; the terminator makes 7 and sits at index 6.
    EXPECT_EQ(len, 7);
    EXPECT_EQ(buf[6], 0);
    sysmem_freeptr(buf);
    t_string *str = string_new("old text that is longer");
    EXPECT_EQ(xmltree_document_write_buffer(d, str), 0);
    // The string object held a longer text, so leftovers of it would show here.
    EXPECT_STREQ(string_getptr(str), "<a />\n");
    object_free(str);
    // buf still holds the pointer freed above. Null and 0 show that a failed write resets both
    // outputs.
    EXPECT_EQ(xmltree_document_write_tobuffer(nullptr, &buf, &len, 0), -1);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(len, 0);
}

// The tree holds UTF-8 and the output goes back to the declared encoding, so each C3 A9 is written
// as the single byte E9, in attributes as in text.
TEST_F(XmlTreeWriteTest, other_encodings_are_converted_declaration_included)
{
    t_xmltree_document *d = parsed("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a t=\"\xe9\">caf\xe9</a>");
    EXPECT_EQ(data(d->d_node.firstchild->firstchild), "caf\xc3\xa9");
    EXPECT_EQ(written(d), "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>\n\n"
                          "<a t=\"\xe9\">\n\tcaf\xe9\n</a>\n");
    EXPECT_EQ(d->converter, nullptr);
}

TEST_F(XmlTreeWriteTest, python_reads_back_texts_attributes_and_order)
{
    zov_test::temp_folder dir;
    // 5,000 characters of two bytes make a value of 10,000 bytes, which must come through uncut.
    std::string long_value;
    for (int i = 0; i < 5000; ++i)
        long_value += "\xc3\xa9";
    t_xmltree_document *d = parsed("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                   "<root z=\"1\" a=\"two &amp; &lt;3&gt;\"><first>one &quot;q&quot;</first>"
                                   "<second/><third k='v'>caf\xc3\xa9</third></root>");
    xmltree_element_setattribute_sym(d->d_node.firstchild, s("long"), s(long_value.c_str()));
    const std::string file = dir / "out.xml";
    ASSERT_EQ(write_named(d, file), 0);
    // Just the last part of the path is kept as the document's file name.
    EXPECT_EQ(d->filename, s("out.xml"));
    // The indents are part of what Python reads as text and tail, so they are in the expected
    // rows. The attributes keep document order, z before a, with the added one last.
    EXPECT_EQ(python_reading(file),
              "root[z='1' a='two & <3>' long='" + long_value + "'] '\\n\\t' None\n"
              "first[] '\\n\\t\\tone \"q\"\\n\\t' '\\n\\t'\n"
              "second[] None '\\n\\t'\n"
              "third[k='v'] '\\n\\t\\tcaf\xc3\xa9\\n\\t' '\\n'\n");
}

// The message must carry the full name. The second one, at 600 characters, is longer than the 255
// bytes common file systems allow for a name, so it cannot be made, and it would reveal a message
// cut to a short buffer.
TEST_F(XmlTreeWriteTest, file_that_cannot_be_made_is_reported)
{
    zov_test::console_capture console;
    const std::string file = "/no/such/folder/out.xml";
    EXPECT_EQ(write_named(parsed("<a/>"), file), -1);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"xmltree_document_write: could not open file " + file});
    console.clear();
    const std::string longname(600, 'n');
    EXPECT_EQ(write_named(parsed("<a/>"), longname), -1);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"xmltree_document_write: could not open file " + longname});
}

// Each level is indented by four spaces. A text node is shown by its name and without its content,
// so "t" does not appear.
TEST_F(XmlTreeWriteTest, print_posts_one_row_per_leaf_and_two_per_parent)
{
    zov_test::console_capture console;
    xmltree_document_print(parsed("<a x=\"1\"><b>t</b><c/></a>"));
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"<a x=\"1\">", "    <b>", "        <text />", "    </b>",
                                                         "    <c />", "</a>"}));
}

}
