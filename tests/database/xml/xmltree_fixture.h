// A started kernel with the XML tree's classes, and documents freed at the
// end of each test.
#pragma once

#include "support/kernel_fixture.h"

#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/xmltree.h"

#include <gtest/gtest.h>

#include <string>

namespace zov_test {

class XmlTreeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        xmltree_init();
    }
    void TearDown() override
    {
        for (t_xmltree_document *d : docs_)
            object_free(d);
    }
    t_xmltree_document *doc()
    {
        docs_.push_back(xmltree_document_new());
        return docs_.back();
    }
    // A document parsed from the text, which must parse.
    t_xmltree_document *parsed(const std::string &text)
    {
        t_xmltree_document *d = doc();
        EXPECT_EQ(xmltree_document_parse(d, text.data(), static_cast<long>(text.size()), nullptr), 0) << text;
        return d;
    }
    static t_symbol *s(const char *name) { return gensym(name); }
    static t_xmltree_node *node(void *x) { return static_cast<t_xmltree_node *>(x); }
    static std::string data(t_xmltree_node *x)
    {
        auto *c = reinterpret_cast<t_xmltree_charnode *>(x);
        return c->data ? std::string(c->data, static_cast<size_t>(c->length)) : std::string("(none)");
    }

private:
    std::vector<t_xmltree_document *> docs_;
};

}
