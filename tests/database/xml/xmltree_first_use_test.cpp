// A process whose first node is made before the tree's classes were
// registered: the first document is made all the same.
#include "support/kernel_fixture.h"

#include "zov/object.h"
#include "zov/xmltree.h"

#include <gtest/gtest.h>

TEST(xmltree_first_use, first_document_is_made_without_an_explicit_init)
{
    zov_test::kernel_init();
    t_xmltree_document *d = xmltree_document_new();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(reinterpret_cast<t_xmltree_node *>(d)->nodetype->s_name, "document");
    t_xmltree_text *t = xmltree_document_createtextnode(d, "x");
    ASSERT_NE(t, nullptr);
    object_free(t);
    object_free(d);
}
