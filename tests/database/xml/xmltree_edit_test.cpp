/*
 * Edits the node tree and the character data of an XML document and checks the links, owners and
 * lengths that result. Elements are made through a document but stay loose until they are appended
 * or inserted, and a loose one that never enters a tree is freed by its test. The child list and
 * the first, last and sibling fields are separate records of the same children, so several tests
 * compare them.
 */
#include "tests/database/xml/xmltree_fixture.h"

#include "core/object/messages/dispatch.h"
#include "zov/sysmem.h"

#include <string>

namespace {

using zov_test::XmlTreeTest;

class XmlTreeEditTest : public XmlTreeTest {
protected:
    // The new element belongs to no child list yet; that is what allows it to be appended or
    // inserted.
    t_xmltree_node *element(t_xmltree_document *d, const char *name)
    {
        return xmltree_document_createelement(d, s(name));
    }
    t_xmltree_charnode *text(const char *data)
    {
        return xmltree_document_createtextnode(doc(), data);
    }
    // Walks the children forwards and again backwards, putting each name in front on the way back,
    // so the two strings match just when both link directions agree. Names of one letter make the
    // order readable, as in "abc".
    static std::string names(t_xmltree_node *parent)
    {
        std::string out;
        for (t_xmltree_node *c = parent->firstchild; c; c = c->nextsibling)
            out += c->nodename->s_name;
        std::string back;
        for (t_xmltree_node *c = parent->lastchild; c; c = c->previoussibling)
            back.insert(0, c->nodename->s_name);
        EXPECT_EQ(out, back) << "sibling links disagree";
        return out;
    }
};

TEST_F(XmlTreeEditTest, append_links_both_ways_and_removal_joins_the_neighbours)
{
    t_xmltree_document *d = doc();
    t_xmltree_node *a = element(d, "a"), *b = element(d, "b"), *c = element(d, "c");
    for (t_xmltree_node *n : {a, b, c})
        EXPECT_EQ(xmltree_node_appendchild(&d->d_node, n), 0);
    EXPECT_EQ(d->d_node.firstchild, a);
    EXPECT_EQ(d->d_node.lastchild, c);
    EXPECT_EQ(names(&d->d_node), "abc");
    EXPECT_EQ(b->parentnode, &d->d_node);
    // Taking out the middle child has to repair both neighbours: a must point forward to c and c
    // back to a.
    EXPECT_EQ(xmltree_node_removechild(&d->d_node, b), 0);
    EXPECT_EQ(names(&d->d_node), "ac");
    EXPECT_EQ(a->nextsibling, c);
    EXPECT_EQ(c->previoussibling, a);
    // The last child goes first and the sole remaining one after it, which covers the end of the
    // list and the step to an empty one, where both end pointers must be null.
    EXPECT_EQ(xmltree_node_removechild(&d->d_node, c), 0);
    EXPECT_EQ(xmltree_node_removechild(&d->d_node, a), 0);
    EXPECT_EQ(d->d_node.firstchild, nullptr);
    EXPECT_EQ(d->d_node.lastchild, nullptr);
}

TEST_F(XmlTreeEditTest, insert_without_or_with_a_foreign_reference_goes_first)
{
    t_xmltree_document *d = doc();
    t_xmltree_node *p = element(d, "p"), *other = element(d, "o");
    xmltree_node_appendchild(&d->d_node, p);
    xmltree_node_appendchild(&d->d_node, other);
    // A real node with a parent, but under other and not under p, so it cannot mark a position
    // among p's children.
    t_xmltree_node *foreign = element(d, "f");
    xmltree_node_appendchild(other, foreign);
    xmltree_node_appendchild(p, element(d, "x"));
    // Starting from x, y without a reference gives "yx", and z with the foreign one gives "zyx".
    // With the last child x as a true reference, w lands just before it: "zywx".
    EXPECT_EQ(xmltree_node_insertbefore(p, element(d, "y"), nullptr), 0);
    EXPECT_EQ(xmltree_node_insertbefore(p, element(d, "z"), foreign), 0);
    EXPECT_EQ(names(p), "zyx");
    EXPECT_EQ(xmltree_node_insertbefore(p, element(d, "w"), p->lastchild), 0);
    EXPECT_EQ(names(p), "zywx");
    EXPECT_EQ(xmltree_node_insertbefore(p, nullptr, nullptr), -1);
}

TEST_F(XmlTreeEditTest, owner_documents_follow_append_and_insert)
{
    t_xmltree_document *d = doc();
    t_xmltree_node *e = element(d, "e");
    // Cleared by hand, so that the owner seen afterwards can come from the append alone.
    e->ownerdocument = nullptr;
    xmltree_node_appendchild(&d->d_node, e);
    EXPECT_EQ(e->ownerdocument, &d->d_node);
    t_xmltree_node *loose = element(d, "loose");
    loose->ownerdocument = nullptr;
    t_xmltree_node *inserted = element(d, "i");
    // Under a parent without an owner the two calls differ: an inserted child is left with none,
    // while an appended one takes the parent itself as its owner.
    xmltree_node_insertbefore(loose, inserted, nullptr);
    EXPECT_EQ(inserted->ownerdocument, nullptr);
    t_xmltree_node *appended = element(d, "a");
    xmltree_node_appendchild(loose, appended);
    EXPECT_EQ(appended->ownerdocument, loose);
    object_free(loose);
}

TEST_F(XmlTreeEditTest, a_node_in_a_list_is_refused_anywhere)
{
    t_xmltree_document *d = doc();
    t_xmltree_node *a = element(d, "a"), *b = element(d, "b");
    xmltree_node_appendchild(&d->d_node, a);
    xmltree_node_appendchild(&d->d_node, b);
    // A child must be removed from its list before it can go elsewhere. Appending, inserting and
    // replacing refuse it alike, and the order "ab" at the end shows that the refusals changed
    // nothing.
    EXPECT_EQ(xmltree_node_appendchild(b, a), -1);
    EXPECT_EQ(xmltree_node_insertbefore(b, a, nullptr), -1);
    EXPECT_EQ(xmltree_node_replacechild(&d->d_node, a, b), -1);
    // A node cannot own itself or its ancestors.
    t_xmltree_node *loose = element(d, "l");
    EXPECT_EQ(xmltree_node_appendchild(loose, loose), -1);
    EXPECT_EQ(names(&d->d_node), "ab");
    object_free(loose);
}

TEST_F(XmlTreeEditTest, replace_puts_the_new_child_in_place_and_frees_the_old)
{
    t_xmltree_document *d = doc();
    t_xmltree_node *a = element(d, "a"), *b = element(d, "b"), *c = element(d, "c");
    for (t_xmltree_node *n : {a, b, c})
        xmltree_node_appendchild(&d->d_node, n);
    t_xmltree_node *n = element(d, "n");
    EXPECT_EQ(xmltree_node_replacechild(&d->d_node, n, b), 0);
    EXPECT_EQ(names(&d->d_node), "anc");
    EXPECT_EQ(n->parentnode, &d->d_node);
    t_xmltree_node *stranger = element(d, "s"), *q = element(d, "q");
    // The old child is not under this parent, and the call still answers 0 without changing the
    // list. A 0 is thus no proof that q was taken in; it stays loose, and the test frees it.
    EXPECT_EQ(xmltree_node_replacechild(&d->d_node, q, stranger), 0);
    EXPECT_EQ(names(&d->d_node), "anc");
    EXPECT_EQ(xmltree_node_replacechild(&d->d_node, nullptr, a), -1);
    // Here the parent has no children at all, which is an error, unlike an old child that is
    // merely not found.
    EXPECT_EQ(xmltree_node_replacechild(stranger, q, a), -1);
    object_free(stranger);
    object_free(q);
}

// A nonzero answer means that a goes before b, so a larger name comes first and the order is
// descending.
long by_name_descending(void *a, void *b)
{
    return std::string(static_cast<t_xmltree_node *>(a)->nodename->s_name) >
           std::string(static_cast<t_xmltree_node *>(b)->nodename->s_name);
}

TEST_F(XmlTreeEditTest, sort_reorders_the_list_and_leaves_sibling_fields)
{
    t_xmltree_document *d = doc();
    t_xmltree_node *a = element(d, "a"), *b = element(d, "b");
    xmltree_node_appendchild(&d->d_node, a);
    xmltree_node_appendchild(&d->d_node, b);
    EXPECT_EQ(xmltree_node_sortchildlist(&d->d_node, fn_cast<method>(by_name_descending)), 0);
    // Sorting moves the entries of childnodes and nothing else: index 0 is now b, while firstchild
    // is still a and a still points to b. Code that needs the sorted order has to read the list
    // and not the sibling fields.
    EXPECT_EQ(linklist_getindex(d->d_node.childnodes, 0), b);
    EXPECT_EQ(d->d_node.firstchild, a);
    EXPECT_EQ(a->nextsibling, b);
    // a has no children, so there is no list to sort and the call answers -1.
    EXPECT_EQ(xmltree_node_sortchildlist(a, fn_cast<method>(by_name_descending)), -1);
    // The list itself goes along with the children: childnodes becomes null and not an empty list.
    xmltree_node_removeallchildren(&d->d_node);
    EXPECT_EQ(d->d_node.childnodes, nullptr);
    EXPECT_EQ(d->d_node.firstchild, nullptr);
    EXPECT_FALSE(xmltree_node_haschildnodes(&d->d_node));
}

TEST_F(XmlTreeEditTest, data_edits_count_bytes)
{
    // The op letter picks the call: d deletes, i inserts, r replaces and a appends. A count past
    // the end stops there, so deleting 100 from offset 4 leaves "hell". Replacing 3 at offset 1
    // takes out "ell" and puts in "EY", giving "hEYo". The accented letter in the last row is two
    // bytes long and needs a count of 2.
    struct {
        const char *data;
        char op;
        long offset, count;
        const char *text;
        const char *expected;
    } const cases[] = {
        {"hello world", 'd', 5, 6, nullptr, "hello"},
        {"hello world", 'd', 2, 3, nullptr, "he world"},
        {"hello world", 'd', 4, 100, nullptr, "hell"},
        {"hello world", 'd', 3, 0, nullptr, "hello world"},
        {"hello", 'i', 0, 0, "> ", "> hello"},
        {"hello", 'i', 5, 0, "!", "hello!"},
        {"hello", 'r', 1, 3, "EY", "hEYo"},
        {"hello", 'a', 0, 0, " there", "hello there"},
        // Offsets outside the data are clamped to it.
        {"hello", 'i', 99, 0, "!", "hello!"},
        {"hello", 'i', -3, 0, "<", "<hello"},
        {"hello", 'd', 9, 2, nullptr, "hello"},
        {"h\xc3\xa9llo", 'd', 1, 2, nullptr, "hllo"},
    };
    for (const auto &c : cases) {
        t_xmltree_charnode *t = text(c.data);
        switch (c.op) {
        case 'd': xmltree_charnode_deletedata(t, c.offset, c.count); break;
        case 'i': xmltree_charnode_insertdata(t, c.offset, c.text); break;
        case 'r': xmltree_charnode_replacedata(t, c.offset, c.count, c.text); break;
        default: xmltree_charnode_appenddata(t, c.text); break;
        }
        EXPECT_EQ(data(&t->c_node), c.expected) << c.data << " " << c.op << c.offset;
        // The stored length has to follow the edit, counted in bytes like the offsets.
        EXPECT_EQ(t->length, static_cast<t_atom_long>(std::string(c.expected).size()));
        object_free(t);
    }
}

TEST_F(XmlTreeEditTest, substring_clamps_and_answers_none_without_data)
{
    t_xmltree_charnode *t = text("hello world");
    struct {
        long offset, count;
        const char *expected;
    } const cases[] = {{6, 5, "world"}, {6, 50, "world"}, {0, 0, ""}, {-2, 2, "he"}, {20, 3, ""}};
    // A negative offset moves to 0 without shortening the count, so -2 with 2 still gives "he". An
    // offset past the end gives an empty string and not null.
    for (const auto &c : cases) {
        char *sub = xmltree_charnode_substringdata(t, c.offset, c.count);
        ASSERT_NE(sub, nullptr);
        EXPECT_STREQ(sub, c.expected);
        // The substring is a separate allocation that the caller must release.
        sysmem_freeptr(sub);
    }
    object_free(t);
    // A node made without data answers null, so callers have to tell that apart from an empty
    // substring.
    t_xmltree_charnode *empty = text(nullptr);
    EXPECT_EQ(xmltree_charnode_substringdata(empty, 0, 1), nullptr);
    object_free(empty);
}

TEST_F(XmlTreeEditTest, cdata_emptied_keeps_a_terminator)
{
    t_xmltree_charnode *c = xmltree_document_createcdatasection(doc(), "abc");
    xmltree_charnode_deletedata(c, 0, 3);
    // Deleting all three bytes leaves an allocated buffer holding just the terminator, so the data
    // can still be read as a string.
    ASSERT_NE(c->data, nullptr);
    EXPECT_EQ(c->data[0], 0);
    EXPECT_EQ(c->length, 0);
    object_free(c);
}

}
