/*
 * Checks what parsing leaves in a document: linked nodes, character data, attributes, encoding,
 * header flag and processing instruction, and the rows posted on an error. Text comes from a
 * buffer or from files in a temporary folder, and the tests then walk from firstchild along the
 * siblings to compare. Character data is held as UTF-8 whatever the declaration names, so expected
 * values are UTF-8 bytes. One test runs whole parses on four threads, each with its own documents.
 */
#include "tests/database/xml/xmltree_fixture.h"

#include "support/console_capture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"

#include "zov/atom.h"
#include "zov/sysmem.h"

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using zov_test::XmlTreeTest;

// A null text reads as "" here, so this helper cannot tell a missing value from an empty one.
std::string value_text(t_xmltree_node *x)
{
    long size = 0;
    char *text = nullptr;
    xmltree_node_getnodevalasstring(x, &size, &text);
    std::string out = text ? text : "";
    sysmem_freeptr(text);
    return out;
}

// The three children must come in document order, and the links must agree: walking on from the
// first child ends at lastchild.
TEST_F(XmlTreeTest, parse_builds_elements_attributes_and_text)
{
    t_xmltree_document *d = parsed("<a x='1'>hi<b/>there</a>");
    t_xmltree_node *a = d->d_node.firstchild;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, d->d_node.lastchild);
    EXPECT_EQ(a->nodename, s("a"));
    EXPECT_EQ(a->ownerdocument, &d->d_node);
    t_xmltree_attribute *x = xmltree_element_getattributenode(a, s("x"));
    ASSERT_NE(x, nullptr);
    // The parser stores an attribute's value as text. It becomes a number when asked for, so "1"
    // is read as the long 1 below.
    EXPECT_EQ(x->a_node.valuekind, XMLTREE_VALUE_TEXT);
    EXPECT_EQ(value_text(&x->a_node), "1");
    EXPECT_EQ(x->specified, 1);
    EXPECT_EQ(xmltree_element_getattribute_long(a, s("x")), 1);
    t_xmltree_node *hi = a->firstchild;
    ASSERT_NE(hi, nullptr);
    EXPECT_EQ(hi->nodetype, s("text"));
    EXPECT_EQ(data(hi), "hi");
    EXPECT_EQ(hi->nextsibling->nodename, s("b"));
    EXPECT_EQ(data(hi->nextsibling->nextsibling), "there");
    EXPECT_EQ(hi->nextsibling->nextsibling, a->lastchild);
}

// Expat can hand over "fish ", "&" and " chips" in separate calls. They have to end in one node,
// so first and last child are the same.
TEST_F(XmlTreeTest, text_pieces_join_in_one_node)
{
    t_xmltree_document *d = parsed("<a>fish &amp; chips</a>");
    t_xmltree_node *a = d->d_node.firstchild;
    EXPECT_EQ(a->firstchild, a->lastchild);
    EXPECT_EQ(data(a->firstchild), "fish & chips");
}

TEST_F(XmlTreeTest, long_character_data_is_kept_whole)
{
    // Past 4,095 bytes, and with a two-byte character across that border.
    std::string body(4094, 'x');
    // After 4,094 single bytes the first pair fills bytes 4,095 and 4,096, so a cut at 4,095 would
    // split a character. The whole text is 10,094 bytes.
    for (int i = 0; i < 3000; ++i)
        body += "\xc3\xa9";
    t_xmltree_document *d = parsed("<a>" + body + "</a>");
    EXPECT_EQ(data(d->d_node.firstchild->firstchild), body);
}

// The single byte E9 of iso-8859-1 must arrive as the two UTF-8 bytes C3 A9, in the tree and not
// just on output.
TEST_F(XmlTreeTest, parsed_text_stays_utf8_whatever_the_document_encoding)
{
    t_xmltree_document *d = parsed("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a>\xe9</a>");
    EXPECT_EQ(d->encoding, s("iso-8859-1"));
    EXPECT_EQ(data(d->d_node.firstchild->firstchild), "\xc3\xa9");
    // A second text read into the same document is not converted again.
    const std::string again = "<a t=\"\xc3\xa9\">\xc3\xa9</a>";
    ASSERT_EQ(xmltree_document_read_frombuffer(d, again.data(), static_cast<long>(again.size())), 0);
    // The second text has no declaration and is UTF-8 already. Converting it by the encoding left
    // from the first would turn each of its two bytes into a character of its own.
    EXPECT_EQ(data(d->d_node.firstchild->firstchild), "\xc3\xa9");
    EXPECT_EQ(value_text(&xmltree_element_getattributenode(d->d_node.firstchild, s("t"))->a_node), "\xc3\xa9");
    // No converter stays open in the document after a read.
    EXPECT_EQ(d->converter, nullptr);
}

// An upper-case "UTF-8" leaves the flag at 0 although a declaration is there. A declaration
// without an encoding sets it and gives utf-8, and a text without any declaration leaves it at 0.
TEST_F(XmlTreeTest, declaration_sets_header_by_the_encoding_rule)
{
    struct {
        const char *text;
        char header;
        const char *encoding;
    } const cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", 0, "utf-8"},
        {"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a/>", 1, "iso-8859-1"},
        {"<?xml version=\"1.0\"?><a/>", 1, "utf-8"},
        {"<a/>", 0, "utf-8"},
    };
    for (const auto &c : cases) {
        t_xmltree_document *d = parsed(c.text);
        EXPECT_EQ(d->header, c.header) << c.text;
        EXPECT_EQ(d->encoding, s(c.encoding)) << c.text;
    }
}

// A document has room for one processing instruction, so the second overwrites the first. It makes
// no node either: the a element stays without children.
TEST_F(XmlTreeTest, last_processing_instruction_is_kept)
{
    t_xmltree_document *d = parsed("<?one first?><a><?two second?></a>");
    EXPECT_EQ(d->pi, 1);
    EXPECT_EQ(d->pi_target, s("two"));
    EXPECT_EQ(d->pi_data, s("second"));
    EXPECT_EQ(d->d_node.firstchild->firstchild, nullptr);
}

// The comment keeps its spaces and the CDATA its raw "<". The reference &#65; becomes "A" and
// joins the "z " before it, while the "ee" of the entity is not part of that last text.
TEST_F(XmlTreeTest, comments_cdata_and_dtd_entities)
{
    t_xmltree_document *d =
        parsed("<!DOCTYPE a [<!ENTITY e \"ee\">]><a><!-- c --><![CDATA[x<y]]>&e;z &#65;</a>");
    t_xmltree_node *a = d->d_node.firstchild;
    ASSERT_NE(a, nullptr);
    t_xmltree_node *c = a->firstchild;
    EXPECT_EQ(c->nodetype, s("comment"));
    EXPECT_EQ(data(c), " c ");
    EXPECT_EQ(c->nextsibling->nodetype, s("cdata"));
    EXPECT_EQ(data(c->nextsibling), "x<y");
    EXPECT_EQ(data(a->lastchild), "z A");
}

TEST_F(XmlTreeTest, parse_errors_name_the_offset_and_the_line)
{
    zov_test::console_capture console;
    t_xmltree_document *d = doc();
    // Expat places a mismatched end tag at its name.
    const std::string text = "<a>\n<b>\n  <c></b>rest of line\nnext</a>";
    // The first line takes 4 bytes and the second 4 more. Two spaces and "<c>" reach byte 13,
    // where "</b>" starts, so its name is at 15. The second row quotes from that byte to the end
    // of its line.
    EXPECT_EQ(xmltree_document_parse(d, text.data(), static_cast<long>(text.size()), nullptr), -1);
    auto rows = console.texts();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "xmltree_document: error reading buffer at byte offset 15 / mismatched tag");
    EXPECT_EQ(rows[1], "line (3): b>rest of line");
    // What was built before the error stays.
    EXPECT_EQ(d->d_node.firstchild->nodename, s("a"));
    console.clear();
    // The last argument changes just the wording of the message: the text still comes from the
    // buffer, and no file of that name is needed. The fault is at offset 3, where the input ends
    // with x still open.
    EXPECT_EQ(xmltree_document_parse(d, "<x>", 3, "named.xml"), -1);
    rows = console.texts();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "xmltree_document: error reading file named.xml at byte offset 3 / no element found");
}

// Parsing adds to the tree, so a and b stand side by side at the top. Reading from a buffer
// empties the tree first, so c is alone.
TEST_F(XmlTreeTest, parse_appends_and_buffer_reads_replace)
{
    t_xmltree_document *d = parsed("<a/>");
    ASSERT_EQ(xmltree_document_parse(d, "<b/>", 4, nullptr), 0);
    EXPECT_EQ(d->d_node.firstchild->nodename, s("a"));
    EXPECT_EQ(d->d_node.lastchild->nodename, s("b"));
    ASSERT_EQ(xmltree_document_read_frombuffer(d, "<c/>", 4), 0);
    EXPECT_EQ(d->d_node.firstchild, d->d_node.lastchild);
    EXPECT_EQ(d->d_node.firstchild->nodename, s("c"));
}

TEST_F(XmlTreeTest, files_are_read_by_name_and_replace_the_tree)
{
    zov_test::temp_folder dir;
    {
        // Each stream is a temporary that closes at the end of its statement, so the bytes are on
        // disk before the reads below.
        std::ofstream(dir / "one.xml") << "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<one>caf\xe9</one>";
        std::ofstream(dir / "two.xml") << "<two/>";
    }
    short path = zov_test::folder_id(dir.path());
    // A null pointer lets the first read make the document, and the second read reuses it. The
    // fixture does not know this one, so the test frees it.
    t_xmltree_document *d = nullptr;
    ASSERT_EQ(xmltree_document_readfile("one.xml", path, &d), 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->filename, s("one.xml"));
    EXPECT_EQ(d->path, path);
    EXPECT_EQ(data(d->d_node.firstchild->firstchild), "caf\xc3\xa9");
    ASSERT_EQ(xmltree_document_readfile("two.xml", path, &d), 0);
    EXPECT_EQ(d->d_node.firstchild, d->d_node.lastchild);
    EXPECT_EQ(d->d_node.firstchild->nodename, s("two"));
    EXPECT_EQ(xmltree_document_readfile("missing.xml", path, &d), -1);
    object_free(d);

    zov_test::console_capture console;
    t_atom name;
    atom_setsym(&name, s("no_such_file_anywhere.xml"));
    // A file that is not found gives -1 without a row in the console.
    EXPECT_EQ(xmltree_document_read(doc(), nullptr, 1, &name), -1);
    EXPECT_TRUE(console.texts().empty());
}

// The threads share the input text, which they just read, the symbol table behind gensym, and the
// counter. Failures are counted rather than asserted in place: 4 threads with 20 rounds must give
// 80.
TEST_F(XmlTreeTest, documents_parse_on_several_threads_at_once)
{
    // The crawl parses reference pages on its own threads: nodes are made by
    // class name and values read with the tokenizer there too.
    std::string text = "<page>";
    for (int i = 0; i < 200; ++i)
        text += "<m name=\"m" + std::to_string(i) + "\" v=\"1 2.5 w\">text " + std::to_string(i) + "</m>";
    text += "</page>";
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                t_xmltree_document *d = xmltree_document_new();
                if (xmltree_document_parse(d, text.data(), static_cast<long>(text.size()), nullptr) == 0) {
                    t_linklist *ms = xmltree_document_getelementsbytagname(d, gensym("m"));
                    float f[3];
                    // Entry 7 stands for the 200 found elements. Its "1 2.5 w" counts as three
                    // values though the last is a word, and the middle one must be 2.5.
                    if (ms && linklist_getsize(ms) == 200 &&
                        xmltree_element_getattribute_float_array(static_cast<t_xmltree_node *>(linklist_getindex(ms, 7)),
                                                                 gensym("v"), 3, f) == 3 &&
                        f[1] == 2.5f)
                        ++good;
                    // The list goes before the document: it only points to nodes, which the
                    // document frees.
                    if (ms)
                        linklist_chuck(ms);
                }
                object_free(d);
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(good.load(), 80);
}

}
