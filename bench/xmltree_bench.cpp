// Parsing a generated 200 KB reference page into the document tree and
// writing it in the plain layout, each beside the same work on a plain
// std::string / std::vector tree built by its own expat pass: the tree's
// node objects should cost at most 4 times that pass to parse and 3 times
// its writer to write.
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/sysmem.h"
#include "zov/xmltree.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The static initialiser runs once per process, so either tree benchmark may come first, or run
// alone under a filter. Both call this ahead of their loops, which keeps the start-up out of the
// measured time.
void start()
{
    static bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        xmltree_init();
        return true;
    }();
    (void)started;
}

// A reference page of about 200 KB: methods with arguments, digests and
// descriptions mixing text and inline elements.
const std::string &page()
{
    // Built on the first call and then kept, so the tree and plain benchmarks work on the same
    // bytes and the returned reference stays valid.
    static const std::string text = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n"
                        "<refpage name=\"bench~\" module=\"msp\" category=\"Benchmarks\">\n"
                        "\t<digest>Measure the tree</digest>\n"
                        "\t<description>Use <m>bang</m> to output &amp; <o>metro</o> to drive.</description>\n"
                        "\t<methodlist>\n";
        // The size is tested before each method is added, so the text passes 200 * 1024 bytes by
        // less than one method plus the closing tags.
        for (int i = 0; s.size() < 200 * 1024; ++i) {
            const std::string n = std::to_string(i);
            s += "\t\t<method name=\"m" + n + "\">\n\t\t\t<arglist>\n";
            for (int a = 0; a < 3; ++a)
                s += "\t\t\t\t<arg name=\"arg" + std::to_string(a) + "\" type=\"float\" optional=\"" +
                     std::to_string(a & 1) + "\" />\n";
            s += "\t\t\t</arglist>\n\t\t\t<digest>Set value " + n + "</digest>\n"
                 "\t\t\t<description>The <at>value</at> " + n +
                 " is stored; a <m>bang</m> sends it (see <link name=\"x\">here</link>).</description>\n"
                 "\t\t</method>\n";
        }
        s += "\t</methodlist>\n</refpage>\n";
        return s;
    }();
    return text;
}

// Owns its children through unique_ptr, so a node's address holds while the vector around it
// grows; the parse stack relies on that.
struct plain_node {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text; // text nodes only
    bool is_text = false;
    std::vector<std::unique_ptr<plain_node>> children;
};

// The stack holds the open elements, outermost first, as borrowed pointers. It starts with the
// address of root, so moving a plain_parse would leave it pointing into the old object;
// parse_plain therefore keeps it on the heap and hands out the owner.
struct plain_parse {
    plain_node root;
    std::vector<plain_node *> stack{&root};
};

void XMLCALL plain_start(void *ud, const XML_Char *name, const XML_Char **atts)
{
    auto *p = static_cast<plain_parse *>(ud);
    auto n = std::make_unique<plain_node>();
    n->name = name;
    // Expat passes attributes as one array of alternating names and values, ended by a null name,
    // hence the step of two.
    for (const XML_Char **a = atts; a[0]; a += 2)
        n->attributes.emplace_back(a[0], a[1]);
    // The raw pointer is taken before the move, which empties n.
    plain_node *raw = n.get();
    p->stack.back()->children.push_back(std::move(n));
    p->stack.push_back(raw);
}

void XMLCALL plain_end(void *ud, const XML_Char *)
{
    static_cast<plain_parse *>(ud)->stack.pop_back();
}

// Expat may split one run of text over several calls, for instance around an entity such as &amp;.
// Each piece is appended to the parent's last child if that is a text node; an element in between
// starts a new one, so "a<m>b</m>c" gives text, element, text under the parent.
void XMLCALL plain_text(void *ud, const XML_Char *s, int len)
{
    plain_node *top = static_cast<plain_parse *>(ud)->stack.back();
    if (top->children.empty() || !top->children.back()->is_text) {
        auto n = std::make_unique<plain_node>();
        n->is_text = true;
        n->name = "text";
        top->children.push_back(std::move(n));
    }
    // The characters are not null-terminated, so the length has to be passed.
    top->children.back()->text.append(s, static_cast<size_t>(len));
}

std::unique_ptr<plain_parse> parse_plain(const std::string &text)
{
    auto p = std::make_unique<plain_parse>();
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, p.get());
    XML_SetElementHandler(parser, plain_start, plain_end);
    XML_SetCharacterDataHandler(parser, plain_text);
    // The final 1 marks this as the last piece: the whole page goes through in one call.
    XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1);
    XML_ParserFree(parser);
    return p;
}

// Works byte by byte and changes four ASCII characters only, so multi-byte UTF-8 sequences pass
// through as they are. Text and attribute values share it.
void encode(std::string &out, const std::string &s)
{
    for (char c : s) {
        switch (c) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
}

// The plain layout: tabs, one element or text line a line, blank lines dropped.
void write_plain(std::string &out, const plain_node &n, int depth)
{
    // Text is cut into lines and each is trimmed at both ends, with inner spaces kept. At depth 2,
    // "  a b \r\n\r\n c" is written as "a b" and "c", each on its own line after two tabs, and a
    // run of white space alone writes nothing.
    if (n.is_text) {
        size_t p = 0;
        while (p < n.text.size()) {
            // The cast matters: std::isspace is undefined for negative values, which bytes of 0x80
            // and up become where char is signed.
            while (p < n.text.size() && std::isspace(static_cast<unsigned char>(n.text[p])))
                ++p;
            if (p >= n.text.size())
                break;
            size_t q = n.text.find_first_of("\r\n", p);
            if (q == std::string::npos)
                q = n.text.size();
            size_t e = q;
            while (e > p && std::isspace(static_cast<unsigned char>(n.text[e - 1])))
                --e;
            out.append(static_cast<size_t>(depth), '\t');
            encode(out, n.text.substr(p, e - p));
            out += '\n';
            // p is left on the line break; the skip at the top of the loop consumes it along with
            // blank lines and indentation.
            p = q;
        }
        return;
    }
    out.append(static_cast<size_t>(depth), '\t');
    out += '<';
    out += n.name;
    for (const auto &[k, v] : n.attributes) {
        out += ' ';
        out += k;
        out += "=\"";
        encode(out, v);
        out += '"';
    }
    if (n.children.empty()) {
        out += " />\n";
        return;
    }
    out += ">\n";
    for (const auto &c : n.children)
        write_plain(out, *c, depth + 1);
    out.append(static_cast<size_t>(depth), '\t');
    out += "</" + n.name + ">\n";
}

// Creating and freeing the document are inside the loop. The plain side pays for the same steps,
// since its tree is built and destroyed within each pass too.
void BM_parse_tree(benchmark::State &state)
{
    start();
    const std::string &text = page();
    for (auto _ : state) {
        t_xmltree_document *d = xmltree_document_new();
        xmltree_document_parse(d, text.data(), static_cast<long>(text.size()), nullptr);
        benchmark::DoNotOptimize(d->d_node.firstchild);
        object_free(d);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_parse_tree)->Unit(benchmark::kMillisecond);

void BM_parse_plain(benchmark::State &state)
{
    const std::string &text = page();
    for (auto _ : state) {
        auto p = parse_plain(text);
        benchmark::DoNotOptimize(p->root.children.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_parse_plain)->Unit(benchmark::kMillisecond);

// The document is parsed once, ahead of the loop, so only the writing and the release of the
// buffer it returns are measured.
void BM_write_tree(benchmark::State &state)
{
    start();
    const std::string &text = page();
    t_xmltree_document *d = xmltree_document_new();
    xmltree_document_parse(d, text.data(), static_cast<long>(text.size()), nullptr);
    for (auto _ : state) {
        char *buf = nullptr;
        long len = 0;
        xmltree_document_write_tobuffer(d, &buf, &len, 0);
        benchmark::DoNotOptimize(buf);
        sysmem_freeptr(buf);
    }
    object_free(d);
}
BENCHMARK(BM_write_tree)->Unit(benchmark::kMillisecond);

void BM_write_plain(benchmark::State &state)
{
    auto p = parse_plain(page());
    for (auto _ : state) {
        // A new string for each pass, so the plain writer also pays for growing its buffer.
        std::string out;
        // root is only a holder for the top-level nodes and has no name, so its children are
        // written at depth 0 in its place.
        for (const auto &c : p->root.children)
            write_plain(out, *c, 0);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_write_plain)->Unit(benchmark::kMillisecond);

}
