#include "platform/bundle/plist.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string doc(const std::string &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/"
           "PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

TEST(plist, reads_an_information_dictionary)
{
    const std::string text = doc(R"(<dict>
	<!-- the executable -->
	<key>CFBundleExecutable</key>
	<string>thing.so</string>
	<key>Count</key><integer> 42 </integer>
	<key>Ratio</key><real>0.5</real>
	<key>On</key><true/>
	<key>Off</key><false></false>
	<key>Empty</key><string/>
	<key>Escaped</key><string>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos; &#65;&#x42;&#x20AC; <![CDATA[<raw> & ]]>end</string>
	<key>List</key><array><string>one</string><dict/><array/></array>
	<key>ORVObjectProperties</key>
	<dict>
		<key>orvfactoryexternal</key>
		<string>yes</string>
	</dict>
	<key>Count</key><integer>7</integer>
</dict>)");
    plist_value v;
    std::string error;
    ASSERT_TRUE(plist_parse_xml(text, &v, &error)) << error;
    ASSERT_EQ(v.kind, plist_value::dict);
    ASSERT_NE(v.find_string("CFBundleExecutable"), nullptr);
    EXPECT_EQ(*v.find_string("CFBundleExecutable"), "thing.so");
    EXPECT_EQ(v.find("Count")->kind, plist_value::integer);
    EXPECT_EQ(v.find("Count")->text, "7") << "a key written twice answers its last value";
    EXPECT_EQ(v.find("Ratio")->text, "0.5");
    EXPECT_TRUE(v.find("On")->flag);
    EXPECT_EQ(v.find("Off")->kind, plist_value::boolean);
    EXPECT_FALSE(v.find("Off")->flag);
    EXPECT_EQ(*v.find_string("Empty"), "");
    EXPECT_EQ(*v.find_string("Escaped"), "a & b <c> \"d\" 'e' AB\xe2\x82\xac <raw> & end");
    const plist_value *list = v.find("List");
    ASSERT_EQ(list->items.size(), 3u);
    EXPECT_EQ(list->items[0].text, "one");
    EXPECT_EQ(list->items[1].kind, plist_value::dict);
    EXPECT_EQ(list->items[2].kind, plist_value::array);
    const plist_value *props = v.find("ORVObjectProperties");
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(*props->find_string("orvfactoryexternal"), "yes");
    EXPECT_EQ(v.find("Missing"), nullptr);
    EXPECT_EQ(v.find_string("Count"), nullptr) << "not a string";
    EXPECT_EQ(list->find("one"), nullptr) << "not a dictionary";
}

TEST(plist, refuses_malformed_text)
{
    std::string deep;
    for (int i = 0; i < 70; ++i)
        deep += "<array>";
    for (int i = 0; i < 70; ++i)
        deep += "</array>";
    struct row {
        const char *what;
        std::string text;
    };
    const row rows[] = {
        {"no property list", "<dict></dict>"},
        {"empty text", ""},
        {"unclosed element", doc("<dict><key>a</key><string>b</dict>")},
        {"closed by another", doc("<dict><key>a</key><string>b</integer></dict>")},
        {"key without value", doc("<dict><key>a</key></dict>")},
        {"entry without key", doc("<dict><string>b</string></dict>")},
        {"unknown element", doc("<dict><key>a</key><blob>b</blob></dict>")},
        {"unknown entity", doc("<string>&nbsp;</string>")},
        {"character beyond Unicode", doc("<string>&#x110000;</string>")},
        {"surrogate character", doc("<string>&#xD800;</string>")},
        {"unclosed reference", doc("<string>&amp</string>")},
        {"two values", doc("<string>a</string><string>b</string>")},
        {"text after the list", doc("<string>a</string>") + "tail"},
        {"text between entries", doc("<dict>stray<key>a</key><string>b</string></dict>")},
        {"too deep", doc(deep)},
        {"unclosed comment", doc("<string>a<!-- b</string>")},
        {"unclosed tag", "<plist><dict"},
    };
    for (const row &r : rows) {
        plist_value v;
        v.kind = plist_value::string;
        std::string error;
        EXPECT_FALSE(plist_parse_xml(r.text, &v, &error)) << r.what;
        EXPECT_FALSE(error.empty()) << r.what;
        EXPECT_EQ(v.kind, plist_value::none) << r.what;
    }
    EXPECT_FALSE(plist_parse_xml("<plist/>", nullptr, nullptr));
}

TEST(plist, an_empty_list_holds_no_value)
{
    plist_value v;
    ASSERT_TRUE(plist_parse_xml("<plist version=\"1.0\"/>", &v, nullptr));
    EXPECT_EQ(v.kind, plist_value::none);
}

}
