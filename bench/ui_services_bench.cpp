// The UI services against what they stand on: a bar menu of 300 items
// (50 commands with shortcuts) through jm_jucemenu and built directly; 20,000
// translation pairs read by the quoted-pair reader and split by hand into
// the same symbols; a 4 MB HTTP body through a synchronous jurl request
// and through libcurl. Run with "plain CASE N" for callgrind.
#include "ui/menu/zov_menu_model.h"
#include "ui/net/jurl.h"

#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/translation_file.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs six cases in three pairs, one of each going through a UI service and the other through the
// calls beneath it. The table k_cases feeds both ways of running: a plain loop over one case, or
// registration with the benchmark library. The menu and the translation text are built on first
// use and then kept, so the first call of those cases also pays for that. The two HTTP cases need
// the server that main starts before any case and stops at the end.
constexpr int k_items = 300;
constexpr int k_shortcuts = 50;
constexpr int k_pairs = 20000;

std::string item_text(int i)
{
    return "Menu item number " + std::to_string(i);
}

// A bar menu of 300 items, 50 of them commands with a key press, made once:
// the conversion is measured, through jm_jucemenu and built directly.
struct bar_menu {
    t_jm *menu;
    ZovMenuModel *model;
};

const bar_menu &the_bar_menu()
{
    // Made once because it changes shared state: every further run would insert another menu into
    // the bar.
    static const bar_menu made = [] {
        t_jm *m = jm_new(0, "Bench");
        // Counts from 1, as i is also the position jm_setcmdid is given. The command ids run from
        // 0x6001 to 0x612C.
        for (int i = 1; i <= k_items; ++i) {
            jm_appenditem(m, item_text(i).c_str());
            jm_setcmdid(m, i, 0x6000 + i);
            // Only items 26 apart share a letter, and their last value then differs by 2: item 1
            // gets 'b' with 1, item 27 gets 'b' with 3. So no two of the 50 shortcuts are the
            // same.
            if (i <= k_shortcuts)
                jm_setshortcut(m, 0x6000 + i, 1, 'a' + i % 26, i % 4, 0);
        }
        jm_insertmenu(m, 0);
        ZovMenuModel *zm = ZovMenuModel::of(jm_getbar());
        // Comes after the items are in place. menu_direct depends on it too, since JUCE's
        // addCommandItem adds nothing for an id its command manager does not know.
        zm->registerCommands();
        return bar_menu{m, zm};
    }();
    return made;
}

void menu_jucemenu()
{
    const bar_menu &b = the_bar_menu();
    juce::PopupMenu m = jm_jucemenu(b.menu, b.model, false);
    benchmark::DoNotOptimize(m);
}

void menu_direct()
{
    const bar_menu &b = the_bar_menu();
    // The texts are prepared once, so that joining strings is not counted against the direct
    // build. The conversion to juce::String stays inside the loop.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t;
        for (int i = 1; i <= k_items; ++i)
            t.push_back(item_text(i));
        return t;
    }();
    juce::PopupMenu m;
    for (int i = 1; i <= k_items; ++i) {
        const juce::String text = juce::String::fromUTF8(texts[size_t(i - 1)].c_str());
        if (i <= k_shortcuts)
            m.addCommandItem(&b.model->getCommandManager(), 0x6000 + i, text);
        else
            m.addItem(0x6000 + i, text, true, false);
    }
    benchmark::DoNotOptimize(m);
}

const std::string &translation_text()
{
    static const std::string text = [] {
        std::string t;
        // Each line has the form "source text 0" = "texte traduit 0"; with its own number, so no
        // key occurs twice.
        for (int i = 0; i < k_pairs; ++i)
            t += "\"source text " + std::to_string(i) + "\" = \"texte traduit " + std::to_string(i) + "\";\n";
        return t;
    }();
    return text;
}

void translation_reader()
{
    // A new table for each pass, so that none finds the entries of the one before.
    hashtab *table = hashtab_new(0);
    translation_processfile(translation_text().c_str(), table);
    object_free(table);
}

// The same pairs split at their quotes and stored the same way.
void translation_split()
{
    hashtab *table = hashtab_new(0);
    const std::string &t = translation_text();
    size_t at = 0;
    std::string parts[2];
    while (true) {
        bool done = false;
        // Takes the source first, then the translation. In the first line the quotes at 0 and 14
        // enclose 13 characters, and the search goes on at 15 to find the next pair at 18 and 34.
        // Escaped quotes are not handled; the generated text has none.
        for (auto &part : parts) {
            const size_t open = t.find('"', at);
            // A missing opening quote is passed on as a missing closing one, so the single test
            // below covers both.
            const size_t close = open == std::string::npos ? open : t.find('"', open + 1);
            if (close == std::string::npos) {
                done = true;
                break;
            }
            part.assign(t, open + 1, close - open - 1);
            at = close + 1;
        }
        // The break above leaves only the inner loop. Checking here ends the outer one before a
        // half-read pair could be stored.
        if (done)
            break;
        hashtab_storeflags(table, gensym(parts[0].c_str()), gensym(parts[1].c_str()), CONTAINER_FLAG_REF);
    }
    object_free(table);
}

// Filled in by start_server from the port the server prints, and read by both HTTP cases.
std::string s_big_url;

void body_through_jurl()
{
    void *request = object_new(gensym("nobox"), gensym("jurl"));
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("url"), gensym(s_big_url.c_str()));
    char *text = nullptr;
    object_method(request, gensym("dictionary"), d, &text);
    // Stops the program rather than let a failed or short transfer pass for a fast one. strlen
    // ends at the first zero byte, so the body must not contain any.
    if (!text || std::strlen(text) != 4u * 1024 * 1024)
        std::abort();
    sysmem_freeptr(text);
    object_free(d);
    object_free(request);
}

size_t keep(char *data, size_t size, size_t n, void *out)
{
    static_cast<std::string *>(out)->append(data, size * n);
    // libcurl takes any count other than the one it passed as an error and ends the transfer.
    return size * n;
}

void body_through_curl()
{
    std::string body;
    // A new handle for each pass means a new connection too, as libcurl keeps open connections
    // with the handle.
    CURL *c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, s_big_url.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    // The result is not looked at here, since a failed transfer shows up in the size check below.
    curl_easy_perform(c);
    curl_easy_cleanup(c);
    if (body.size() != 4u * 1024 * 1024)
        std::abort();
}

struct bench_case {
    const char *name;
    void (*run)();
};

const bench_case k_cases[] = {
    {"menu_jucemenu", menu_jucemenu},            {"menu_direct", menu_direct},
    {"translation_reader", translation_reader},   {"translation_split", translation_split},
    {"body_jurl", body_through_jurl},             {"body_curl", body_through_curl},
};

// The peer script serving the 4 MB body, started once and stopped by its pid.
pid_t s_server = -1;

void start_server()
{
    const char *src = std::getenv("ZOV_TEST_SOURCE_DIR");
    const std::string script = std::string(src ? src : ".") + "/tests/ui/net/http_server.py";
    int out[2];
    if (pipe(out) != 0)
        return;
    // If this fails, s_server stays at -1 and main has nothing to stop.
    s_server = fork();
    if (s_server == 0) {
        dup2(out[1], 1);
        close(out[0]);
        execlp("python3", "python3", script.c_str(), static_cast<char *>(nullptr));
        // Reached only when python3 could not be started. _exit skips the exit handlers and
        // buffered output the child inherited from the parent.
        _exit(127);
    }
    // With the parent's writing end closed, fgets sees the end of the pipe if the child dies
    // without printing, instead of waiting forever.
    close(out[1]);
    FILE *lines = fdopen(out[0], "r");
    char line[64] = "";
    // Waits for the server's first line, skips its first five characters and takes the rest up to
    // the newline as the port. The size asked for, 4194304, is the 4 * 1024 * 1024 both HTTP cases
    // check.
    if (lines && std::fgets(line, sizeof line, lines))
        s_big_url = "http://127.0.0.1:" + std::string(line + 5, std::strcspn(line + 5, "\n")) + "/big?size=4194304";
}

} // namespace

int main(int argc, char **argv)
{
    setenv("DISPLAY", "no-display", 1);
    zov_core_init(0x06);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        jipcwrapper_initclass();
        start_server();
        // For example "plain menu_direct 100" runs that case 100 times. A name that is not in the
        // table runs nothing.
        if (argc == 4 && std::strcmp(argv[1], "plain") == 0) {
            for (const auto &c : k_cases)
                if (std::strcmp(c.name, argv[2]) == 0)
                    for (int i = std::atoi(argv[3]); i > 0; --i)
                        c.run();
        } else {
            // The lambda keeps a reference to an element of k_cases, which outlives this loop, so
            // it is still valid when the benchmarks run later.
            for (const auto &c : k_cases)
                benchmark::RegisterBenchmark(c.name, [&c](benchmark::State &state) {
                    for (auto _ : state)
                        c.run();
                });
            benchmark::Initialize(&argc, argv);
            if (benchmark::ReportUnrecognizedArguments(argc, argv))
                status = 1;
            else
                benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
    }
    // The test matters because kill with a pid of -1 would signal every process the user may
    // signal.
    if (s_server > 0) {
        kill(s_server, SIGTERM);
        // Collects the ended child, so that it does not remain as a zombie.
        waitpid(s_server, nullptr, 0);
    }
    return status;
}
