// Reference documents as HTML through the XSLT processor: the stylesheet a
// document names, the four folder parameters, the documents and folders
// that give no HTML, and a stylesheet that may neither fetch from the
// network nor write files.
#include "database/docs/unibrowser_communicator.h"

#include "support/http_test_server.h"
#include "support/kernel_fixture.h"
#include "support/search_path.h"
#include "support/temp_home.h"
#include "tests/database/packages/package_files.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Sends small reference documents through the HTML conversion and looks for fragments in what
// comes back. This stylesheet echoes the four folder parameters into paragraphs with known ids,
// which is how a test reads the values the processor was given. The app folder tree and the search
// path are rebuilt before each test, so a test may delete folders or add documents without
// disturbing the next. Documents are found by file name alone through that search path, and
// results are flattened to plain strings for comparison.
const char *const k_stylesheet = R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html"/>
  <xsl:param name="thisdir"/>
  <xsl:param name="xsltdir"/>
  <xsl:param name="factorydir"/>
  <xsl:param name="fileurl"/>
  <xsl:template match="/">
    <html><body>
      <h1><xsl:value-of select="orvobject/@name"/></h1>
      <p id="thisdir"><xsl:value-of select="$thisdir"/></p>
      <p id="xsltdir"><xsl:value-of select="$xsltdir"/></p>
      <p id="factorydir"><xsl:value-of select="$factorydir"/></p>
      <p id="fileurl"><xsl:value-of select="$fileurl"/></p>
    </body></html>
  </xsl:template>
</xsl:stylesheet>
)";

// The href is relative to the document's own folder: from docs/refpages/obj,
// ../../../interfaces/xslt/ref.xsl climbs three levels to app and goes down to the stylesheet.
std::string document(const std::string &stylesheet_href, const std::string &name = "thing")
{
    return "<?xml version=\"1.0\"?>\n<?xml-stylesheet href=\"" + stylesheet_href +
           "\" type=\"text/xsl\"?>\n<orvobject name=\"" + name + "\"/>\n";
}

std::string html_of(const char *name)
{
    t_dictionary *d = unibrowser_communicator_dohtmlforxmldoc(name);
    if (!d)
        return "<none>";
    const char *text = nullptr;
    std::string out = dictionary_getstring(d, gensym("html"), &text) == ERR_NONE && text ? text : "<no html>";
    // The text has been copied into out by now; the pointer got from the dictionary is not used
    // after this.
    object_free(d);
    return out;
}

class xmldoc_html : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = new zov_test::temp_home;
        zov_test::kernel_init_editor();
    }
    static void TearDownTestSuite()
    {
        // The searched folders lie inside the temporary home, so the search path is emptied before
        // the home is deleted.
        zov_test::search_path_set({});
        delete home;
    }
    void SetUp() override
    {
        // One test removes the xslt folder and others add pages, so each starts from an empty
        // tree.
        fs::remove_all(root());
        zov_test::write_package_file(root() / "interfaces/xslt/ref.xsl", k_stylesheet);
        fs::create_directories(root() / "docs/refpages");
        zov_test::write_package_file(root() / "docs/refpages/obj/thing.zovref.xml",
                                     document("../../../interfaces/xslt/ref.xsl"));
        zov_test::search_path_set({root() / "interfaces", root() / "docs", root() / "docs/refpages/obj"});
    }
    static fs::path root() { return fs::path(home->path()) / "app"; }
    static inline zov_test::temp_home *home = nullptr;
};

TEST_F(xmldoc_html, a_reference_page_becomes_html_with_its_folders_as_quoted_parameters)
{
    const std::string html = html_of("thing.zovref.xml");
    EXPECT_NE(html.find("<h1>thing</h1>"), std::string::npos) << html;
    // This path leads from the stylesheet's folder to the document's: up two levels from
    // interfaces/xslt to app, then down. The factorydir value starts from the same place, while
    // xsltdir goes the other way, from the document's folder to the stylesheet's.
    EXPECT_NE(html.find("<p id=\"thisdir\">../../docs/refpages/obj/</p>"), std::string::npos) << html;
    EXPECT_NE(html.find("<p id=\"xsltdir\">../../../interfaces/xslt/</p>"), std::string::npos) << html;
    EXPECT_NE(html.find("<p id=\"factorydir\">../../docs/refpages/</p>"), std::string::npos) << html;
    EXPECT_NE(html.find("<p id=\"fileurl\">file://" + (root() / "docs/refpages/obj").string() + "/</p>"),
              std::string::npos)
        << html;
}

TEST_F(xmldoc_html, other_names_missing_documents_and_a_missing_xslt_folder_give_none)
{
    // This file exists in a searched folder, so getting nothing for it rests on its name and not
    // on a failed lookup.
    zov_test::write_package_file(root() / "docs/refpages/obj/plain.txt", "text");
    zov_test::write_package_file(root() / "docs/refpages/obj/bare.zovref.xml", "<orvobject name=\"bare\"/>");
    EXPECT_EQ(html_of("plain.txt"), "<none>");
    EXPECT_EQ(html_of("nowhere.zovref.xml"), "<none>");
    EXPECT_EQ(html_of("bare.zovref.xml"), "<none>"); // names no stylesheet
    EXPECT_EQ(html_of(nullptr), "<none>");
    // The document is still there and still names its stylesheet; only the folder holding the
    // stylesheet is gone.
    fs::remove_all(root() / "interfaces/xslt");
    EXPECT_EQ(html_of("thing.zovref.xml"), "<none>");
}

TEST_F(xmldoc_html, a_stylesheet_reads_nothing_from_the_network_and_writes_no_file)
{
    zov_test::http_test_server server;
    ASSERT_TRUE(server.running());
    // The page is really on offer, so an empty request list below means that nobody asked for it,
    // not that asking failed.
    server.set("/remote.xml", {200, "<remote>fetched</remote>", {}});
    const fs::path written = root() / "written.html";
    // The stylesheet tries both ways out: document() with a network address, and xsl:document, the
    // XSLT 1.1 draft's element for writing a further output file.
    zov_test::write_package_file(root() / "interfaces/xslt/greedy.xsl", R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.1" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <html><body>
      <p><xsl:value-of select="document(')" + server.url("/remote.xml") +
                                                                             R"(')/remote"/></p>
      <xsl:document href=")" + written.string() + R"(" method="html"><p>out</p></xsl:document>
    </body></html>
  </xsl:template>
</xsl:stylesheet>
)");
    zov_test::write_package_file(root() / "docs/refpages/obj/greedy.zovref.xml",
                                 document("../../../interfaces/xslt/greedy.xsl", "greedy"));
    const std::string html = html_of("greedy.zovref.xml");
    // Only absences are checked, so it does not matter whether the processor gives up on the
    // stylesheet or carries on without the two steps.
    EXPECT_EQ(html.find("fetched"), std::string::npos) << html;
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(fs::exists(written));
}

// The default folder (the folder of a patcher being loaded) is no place of
// reference pages: a page found only there gives none.
TEST_F(xmldoc_html, a_page_only_in_the_default_folder_gives_none)
{
    zov_test::write_package_file(root() / "beside/aside.zovref.xml",
                                 document("../interfaces/xslt/ref.xsl", "aside"));
    short beside = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname((root() / "beside").c_str(), &beside, name), 0);
    const short before = path_getdefault();
    path_setdefault(beside, 0);
    const std::string html = html_of("aside.zovref.xml");
    // The default folder is shared by the whole process, so the earlier one is put back before the
    // result is checked.
    path_setdefault(before, 0);
    EXPECT_EQ(html, "<none>");
    // On the search path the same page is made.
    zov_test::search_path_set({root() / "interfaces", root() / "docs", root() / "beside"});
    EXPECT_NE(html_of("aside.zovref.xml").find("<h1>aside</h1>"), std::string::npos);
}

} // namespace
