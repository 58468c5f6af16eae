/*
 * Checks single XML nodes: typed and text values, attributes, search by tag name and the header
 * call. The tests take their documents from the fixture, which frees them after the test, while an
 * element that was created but not appended is freed by the test itself. Values go in through one
 * setter and are often read back through a getter of another type, so the conversion between text
 * and atoms is covered too. Texts and atom arrays that a getter allocated go back through
 * sysmem_freeptr, and lists from a search through linklist_chuck.
 */
#include "tests/database/xml/xmltree_fixture.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/sysmem.h"

#include <string>
#include <vector>

namespace {

using zov_test::XmlTreeTest;

// Reads a node's value as text and checks the reported size on the way. The size counts the
// terminator, so "a, b" must report 5. A text left null turns into "(null)", for which the check
// expects 7.
std::string value_text(t_xmltree_node *x)
{
    // Size 0 with a null pointer asks the getter to allocate the text, which is why it is freed
    // below.
    long size = 0;
    char *text = nullptr;
    xmltree_node_getnodevalasstring(x, &size, &text);
    std::string out = text ? text : "(null)";
    EXPECT_EQ(size, static_cast<long>(out.size() + 1));
    sysmem_freeptr(text);
    return out;
}

TEST_F(XmlTreeTest, classes_are_registered_in_nobox_and_made_by_name)
{
    for (const char *name : {"xmltree_document", "xmltree_element", "xmltree_attribute", "xmltree_text",
                             "xmltree_comment", "xmltree_cdata"})
        EXPECT_NE(class_findbyname(s("nobox"), s(name)), nullptr) << name;
    // No document owns a node made straight from its class, so it is freed here by hand.
    auto *x = node(object_new(s("nobox"), s("xmltree_text")));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->nodetype, s("text"));
    EXPECT_EQ(x->nodename, s("text"));
    object_free(x);
    t_xmltree_document *d = doc();
    // A document is its own owner: the pointer leads back to the node embedded in it.
    EXPECT_EQ(d->d_node.ownerdocument, &d->d_node);
    EXPECT_EQ(d->encoding, s("utf-8"));
    EXPECT_EQ(d->d_node.nodename, s(""));
}

// One string is split into a long, a float and a symbol. The text form must survive this
// unchanged, so reading atoms does not rewrite the value.
TEST_F(XmlTreeTest, text_value_reads_back_as_typed_atoms)
{
    t_xmltree_element *e = xmltree_document_createelement(doc(), s("e"));
    xmltree_node_setnodevalasstring(e, "1 2.5 foo");
    long ac = 0;
    t_atom *av = nullptr;
    xmltree_node_getnodevalue(e, nullptr, &ac, &av);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(atom_gettype(av), ATOM_LONG);
    EXPECT_EQ(atom_gettype(av + 1), ATOM_FLOAT);
    EXPECT_EQ(atom_gettype(av + 2), ATOM_SYMBOL);
    EXPECT_EQ(atom_getsym(av + 2), s("foo"));
    sysmem_freeptr(av);
    // A single-value getter answers with the first atom, here the 1 of "1 2.5 foo".
    EXPECT_EQ(xmltree_node_getnodevalue_long(e), 1);
    EXPECT_EQ(value_text(e), "1 2.5 foo");
    object_free(e);
}

// Each round overwrites the value in the same element, so a leftover of the round before would
// show in the text.
TEST_F(XmlTreeTest, atom_values_read_as_text)
{
    t_xmltree_element *e = xmltree_document_createelement(doc(), s("e"));
    t_atom av[4];
    atom_setlong(av, 3);
    atom_setfloat(av + 1, 2.0);
    atom_setsym(av + 2, s("abc"));
    xmltree_node_nodevalue(e, nullptr, 3, av);
    // A whole float keeps its point but drops the zeros, so 2.0 reads "2." and stays distinct from
    // the long 2.
    EXPECT_EQ(value_text(e), "3 2. abc");
    atom_setsym(av, s("a"));
    // Just the type changes here; the atom still holds the earlier float's bits. A comma joins the
    // word before it without a space.
    av[1].a_type = ATOM_COMMA;
    atom_setsym(av + 2, s("b"));
    xmltree_node_nodevalue(e, nullptr, 3, av);
    EXPECT_EQ(value_text(e), "a, b");
    atom_setfloat(av, 1.5);
    // The number of a dollar atom sits in w_long, so 2 gives "$2". The semicolon leaves no
    // character in the expected text, and an object reads as its class name, so four atoms give
    // three words.
    av[1].a_type = ATOM_DOLLAR;
    av[1].a_w.w_long = 2;
    av[2].a_type = ATOM_SEMICOLON;
    atom_setobj(av + 3, e);
    xmltree_node_nodevalue(e, nullptr, 4, av);
    EXPECT_EQ(value_text(e), "1.5 $2 xmltree_element");
    atom_setsym(av, s("a"));
    av[1].a_type = ATOM_SYMBOL;
    // A null symbol must add neither text nor a second space, so the result is "a b".
    av[1].a_w.w_sym = nullptr;
    atom_setsym(av + 2, s("b"));
    xmltree_node_nodevalue(e, nullptr, 3, av);
    EXPECT_EQ(value_text(e), "a b");
    object_free(e);
}

// With a buffer from the caller, the size going in is its capacity: 4 bytes hold "abc" and the
// terminator. Nothing is allocated, so nothing is freed.
TEST_F(XmlTreeTest, value_text_into_a_small_buffer_is_cut_and_sized)
{
    t_xmltree_element *e = xmltree_document_createelement(doc(), s("e"));
    xmltree_node_setnodevalasstring(e, "abcdef");
    char buf[4];
    char *p = buf;
    long size = 4;
    xmltree_node_getnodevalasstring(e, &size, &p);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(size, 4);
    object_free(e);
}

// 3,000 numbers and one word of 600 characters make 3,001 atoms. They are joined by single spaces,
// so writing the atoms back must give the very same text.
TEST_F(XmlTreeTest, long_values_are_not_cut)
{
    t_xmltree_element *e = xmltree_document_createelement(doc(), s("e"));
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += std::to_string(i) + " ";
    text += std::string(600, 'w');
    xmltree_node_setnodevalasstring(e, text.c_str());
    long ac = 0;
    t_atom *av = nullptr;
    xmltree_node_getnodevalue(e, nullptr, &ac, &av);
    EXPECT_EQ(ac, 3001);
    EXPECT_EQ(std::string(atom_getsym(av + 3000)->s_name), std::string(600, 'w'));
    xmltree_node_nodevalue(e, nullptr, ac, av);
    // The atoms are freed before the value is read again, so the node has to hold its own copy.
    sysmem_freeptr(av);
    EXPECT_EQ(value_text(e), text);
    object_free(e);
}

// The getter fills no more places than it is given but returns how many values there are: 2
// places, 5 values. A caller sees from a larger result that it got just a part.
TEST_F(XmlTreeTest, array_getters_answer_the_total_count)
{
    t_xmltree_element *e = xmltree_document_createelement(doc(), s("e"));
    t_atom_long in[5] = {1, 2, 3, 4, 5};
    xmltree_node_nodevalue_long_array(e, 5, in);
    t_atom_long out[2] = {0, 0};
    EXPECT_EQ(xmltree_node_getnodevalue_long_array(e, 2, out), 5);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    float f[1];
    EXPECT_EQ(xmltree_node_getnodevalue_float_array(e, 1, f), 5);
    EXPECT_EQ(f[0], 1.f);
    // A null node or array gives 0 from the getters and -1 from the setters.
    EXPECT_EQ(xmltree_node_getnodevalue_long_array(nullptr, 2, out), 0);
    EXPECT_EQ(xmltree_node_getnodevalue_long_array(e, 2, nullptr), 0);
    EXPECT_EQ(xmltree_node_nodevalue_long_array(nullptr, 1, in), -1);
    EXPECT_EQ(xmltree_node_nodevalue_long_array(e, 1, nullptr), -1);
    // The setters keep at most 2,048 values.
    std::vector<t_atom_long> many(3000, 7);
    xmltree_node_nodevalue_long_array(e, 3000, many.data());
    EXPECT_EQ(xmltree_node_getnodevalue_long_array(e, 1, out), 2048);
    object_free(e);
}

// Setting zero symbols clears the earlier "x" instead of keeping it. Since the getter then touches
// neither output, a caller must give both a start value before the call.
TEST_F(XmlTreeTest, empty_array_leaves_no_value_and_the_getter_leaves_the_outputs)
{
    t_xmltree_element *e = xmltree_document_createelement(doc(), s("e"));
    xmltree_node_nodevalue_sym(e, s("x"));
    t_symbol *none[1];
    xmltree_node_nodevalue_sym_array(e, 0, none);
    EXPECT_EQ(e->valuekind, XMLTREE_VALUE_NONE);
    long ac = 99;
    // The address of a local atom marks the pointer, so any write to it by the getter would show.
    t_atom sentinel;
    t_atom *av = &sentinel;
    xmltree_node_getnodevalue(e, nullptr, &ac, &av);
    EXPECT_EQ(ac, 99);
    EXPECT_EQ(av, &sentinel);
    // No value and no node both read as the empty symbol, not as null.
    EXPECT_EQ(xmltree_node_getnodevalue_sym(e), s(""));
    EXPECT_EQ(xmltree_node_getnodevalue_sym(nullptr), s(""));
    EXPECT_EQ(xmltree_node_nodevalue_sym(nullptr, s("x")), -1);
    object_free(e);
}

// The second set has another type but the same name, so it must change the attribute in place and
// leave the list at one entry.
TEST_F(XmlTreeTest, set_attribute_adds_once_then_changes)
{
    t_xmltree_document *d = doc();
    t_xmltree_element *e = xmltree_document_createelement(d, s("e"));
    EXPECT_EQ(xmltree_element_setattribute_long(e, s("n"), 4), 0);
    ASSERT_NE(e->attributes, nullptr);
    EXPECT_EQ(linklist_getsize(e->attributes), 1);
    EXPECT_EQ(xmltree_element_setattribute_sym(e, s("n"), s("five")), 0);
    EXPECT_EQ(linklist_getsize(e->attributes), 1);
    EXPECT_EQ(xmltree_element_getattribute_sym(e, s("n")), s("five"));
    t_xmltree_attribute *a = xmltree_element_getattributenode(e, s("n"));
    ASSERT_NE(a, nullptr);
    // An attribute set by a call has specified at 0; one read from a text has 1.
    EXPECT_EQ(a->specified, 0);
    EXPECT_EQ(a->a_node.ownerdocument, &d->d_node);
    EXPECT_EQ(xmltree_element_getattribute_long(e, s("missing")), 0);
    EXPECT_EQ(xmltree_element_getattribute_sym(e, s("missing")), s(""));
    long ac = 0;
    t_atom *av = nullptr;
    // The typed getters answer 0 or the empty symbol for a missing name, which could also be
    // stored values. The -1 here tells the two apart.
    EXPECT_EQ(xmltree_element_getattribute(e, s("missing"), &ac, &av), -1);
    EXPECT_EQ(xmltree_element_setattribute_long(e, nullptr, 1), -1);
    EXPECT_EQ(xmltree_element_setattribute_long(nullptr, s("n"), 1), -1);
    EXPECT_EQ(xmltree_element_removeattribute(e, s("n")), 0);
    EXPECT_EQ(xmltree_element_removeattribute(e, s("n")), -1);
    object_free(e);
}

// The new node carries the name of an attribute that is already there, so it takes its place and
// the value goes from 1 to 2.
TEST_F(XmlTreeTest, set_attribute_node_replaces_the_namesake)
{
    t_xmltree_document *d = doc();
    t_xmltree_element *e = xmltree_document_createelement(d, s("e"));
    xmltree_element_setattribute_long(e, s("n"), 1);
    t_xmltree_attribute *a = xmltree_document_createattribute(d, s("n"));
    xmltree_node_nodevalue_long(&a->a_node, 2);
    xmltree_element_setattributenode(e, a);
    // Setting the node that is already in the list must neither add it twice nor free it, since a
    // is still used below.
    xmltree_element_setattributenode(e, a);
    EXPECT_EQ(linklist_getsize(e->attributes), 1);
    EXPECT_EQ(xmltree_element_getattributenode(e, s("n")), a);
    EXPECT_EQ(xmltree_element_getattribute_long(e, s("n")), 2);
    EXPECT_EQ(xmltree_element_removeattributenode(e, a), 0);
    EXPECT_EQ(linklist_getsize(e->attributes), 0);
    object_free(e);
}

// The search compares node names, so "text" and "comment" find nodes of those kinds as well. The
// start node counts too: the outer and the inner a make 2, with the outer one first.
TEST_F(XmlTreeTest, tag_name_search_starts_with_the_node_and_matches_any_kind)
{
    t_xmltree_document *d = parsed("<a><a>one</a><b>two<!--c--></b></a>");
    t_linklist *as = xmltree_document_getelementsbytagname(d, s("a"));
    ASSERT_NE(as, nullptr);
    EXPECT_EQ(linklist_getsize(as), 2);
    t_xmltree_node *root = d->d_node.firstchild;
    EXPECT_EQ(linklist_getindex(as, 0), root);
    linklist_chuck(as);
    t_linklist *from_root = xmltree_element_getelementsbytagname(root, s("a"));
    EXPECT_EQ(linklist_getsize(from_root), 2);
    linklist_chuck(from_root);
    t_linklist *texts = xmltree_document_getelementsbytagname(d, s("text"));
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(linklist_getsize(texts), 2);
    linklist_chuck(texts);
    t_linklist *comments = xmltree_document_getelementsbytagname(d, s("comment"));
    EXPECT_EQ(linklist_getsize(comments), 1);
    linklist_chuck(comments);
    // No match gives null, not an empty list, so callers must test the pointer before asking for
    // the size.
    EXPECT_EQ(xmltree_document_getelementsbytagname(d, s("nowhere")), nullptr);
    // The tree is intact: the found lists did not own their nodes.
    EXPECT_EQ(root->firstchild->nodename, s("a"));
}

TEST_F(XmlTreeTest, attributes_of_a_node_read_its_fields)
{
    t_xmltree_document *d = parsed("<a><b/><c/></a>");
    t_xmltree_node *b = d->d_node.firstchild->firstchild;
    EXPECT_EQ(object_attr_getobj(b, s("nextsibling")), static_cast<void *>(b->nextsibling));
    EXPECT_EQ(object_attr_getobj(b, s("previoussibling")), nullptr);
    EXPECT_EQ(object_attr_getobj(b->nextsibling, s("previoussibling")), static_cast<void *>(b));
    EXPECT_EQ(object_attr_getsym(b, s("tagname")), s("b"));
    EXPECT_EQ(object_attr_getsym(b, s("nodetype")), s("element"));
    // The owner is the address of the document's embedded node. It equals the document's own
    // address because that node stands at its start.
    EXPECT_EQ(object_attr_getobj(b, s("ownerdocument")), static_cast<void *>(d));
    object_attr_setsym(d, s("filename"), s("f.xml"));
    EXPECT_EQ(d->filename, s("f.xml"));
}

// Neither call does any work, so a caller has to be ready for a null clone and a 0 from the split.
TEST_F(XmlTreeTest, unsupported_requests_answer_zero)
{
    t_xmltree_document *d = parsed("<a>t</a>");
    EXPECT_EQ(xmltree_node_clonenode(d->d_node.firstchild, 1), nullptr);
    EXPECT_EQ(xmltree_text_splittext(reinterpret_cast<t_xmltree_text *>(d->d_node.firstchild->firstchild), 0), 0);
}

// Names are compared with their case: "UTF-8" is not "utf-8", so it leaves the flag at 0. The call
// answers with the encoding the document has afterwards, which for a refused name is still the
// default.
TEST_F(XmlTreeTest, header_takes_the_four_names_exactly)
{
    struct {
        const char *name;
        char header;
        const char *kept;
    } const cases[] = {
        {"us-ascii", 1, "us-ascii"}, {"iso-8859-1", 1, "iso-8859-1"}, {"utf-16", 1, "utf-16"},
        {"utf-8", 1, "utf-8"},       {"UTF-8", 0, "utf-8"},           {"latin1", 0, "utf-8"},
    };
    for (const auto &c : cases) {
        // A new document for each case keeps a header set by the case before from passing as this
        // one's.
        t_xmltree_document *d = doc();
        EXPECT_EQ(xmltree_document_createheader(d, s(c.name)), s(c.kept)) << c.name;
        EXPECT_EQ(d->header, c.header) << c.name;
    }
}

}
