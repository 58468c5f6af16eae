// The code colouring's tokenisers against the toolkit's C++ one on the same
// text: a megabyte of JavaScript (at most 1.3 times, and 1.5 times with a
// thousand registered function names) and a megabyte of JSON (1.3 times).
//
// For callgrind (each run tokenises the whole text N times):
//   tokeniser_bench --plain js|jsnames|cppjs|json|cppjson N
#include "ui/text/syntax_tokenisers.h"

#include "zov/jed.h"
#include "zov/kernel.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string repeat_to_megabyte(const std::string &sample)
{
    std::string out;
    while (out.size() < (1u << 20))
        out += sample;
    return out;
}

const juce::String &js_text()
{
    static const juce::String text = juce::String::fromUTF8(repeat_to_megabyte(
        "// a counter\nvar count = 0x1F;\nfunction bang() {\n    count += 1.5e2;\n"
        "    outlet(0, \"count\", count / 2);\n    if (count >= 100 && !done) { post('big'); }\n}\n"
        "/* block */ name7 (anything); messnamed(\"x\", [1, 2, 3]);\n").c_str());
    return text;
}

const juce::String &json_text()
{
    static const juce::String text = juce::String::fromUTF8(repeat_to_megabyte(
        "{ \"patcher\" : { \"rect\" : [ 10.0, 20.5, -300, 400 ], \"name\" : \"main\",\n"
        "  \"boxes\" : [ { \"id\" : \"obj-1\", \"flag\" : true, \"n\" : null } ] } },\n").c_str());
    return text;
}

void register_names()
{
    static bool done = [] {
        zov_core_init(0x06);
        for (int i = 0; i < 1000; ++i)
            syntax_addtoken(gensym(".js"), ("name" + std::to_string(i)).c_str(), i % 2);
        return true;
    }();
    (void)done;
}

long tokenise(juce::CodeTokeniser &tokeniser, const juce::String &text)
{
    juce::CodeDocument doc;
    doc.replaceAllContent(text);
    juce::CodeDocument::Iterator it(doc);
    long sum = 0;
    while (!it.isEOF()) {
        int at = it.getPosition();
        sum += tokeniser.readNextToken(it);
        // The toolkit's tokeniser can stop short of the end (the editor
        // tokenises by lines); step over what it leaves.
        if (it.getPosition() == at)
            it.skip();
    }
    return sum;
}

long run(const char *what)
{
    if (!std::strcmp(what, "js")) {
        JSCodeTokeniser t;
        return tokenise(t, js_text());
    }
    if (!std::strcmp(what, "jsnames")) {
        register_names();
        JSCodeTokeniser t;
        return tokenise(t, js_text());
    }
    if (!std::strcmp(what, "json")) {
        JSONCodeTokeniser t;
        return tokenise(t, json_text());
    }
    juce::CPlusPlusCodeTokeniser t;
    if (!std::strcmp(what, "cppjs"))
        return tokenise(t, js_text());
    if (!std::strcmp(what, "cppjson"))
        return tokenise(t, json_text());
    return -1;
}

void BM_tokenise(benchmark::State &state, const char *what)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(run(what));
}
BENCHMARK_CAPTURE(BM_tokenise, cpp_on_js, "cppjs");
BENCHMARK_CAPTURE(BM_tokenise, js, "js");
BENCHMARK_CAPTURE(BM_tokenise, js_with_names, "jsnames");
BENCHMARK_CAPTURE(BM_tokenise, cpp_on_json, "cppjson");
BENCHMARK_CAPTURE(BM_tokenise, json, "json");

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && !std::strcmp(argv[1], "--plain")) {
        for (long i = 0, n = std::atol(argv[3]); i < n; ++i)
            if (run(argv[2]) < 0)
                return 2;
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
