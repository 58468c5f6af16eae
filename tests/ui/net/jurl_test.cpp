/*
 * Sends request dictionaries to a jurl object and checks what it reports, with a Python child
 * process as the web server. A receiver object created for each test turns its callbacks into
 * answer records, which the tests wait for by pumping. Requests without a receiver take another
 * path and hand their text back through an output pointer of the call. The server is shared by the
 * suite, while the receiver, the request and the list of answers are new for each test.
 */
#include "ui/net/jurl.h"
#include "ui/ui_services_fixture.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include "support/console_capture.h"
#include "support/net_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using zov_test::pump_for;
using zov_test::pump_until;

struct answer {
    std::string method;
    // Used only to compare identity with the fixture's request.
    void *request;
    std::string text;
    std::map<std::string, std::string> headers;
    long status;
};

struct t_receiver {
    t_object ob;
    std::vector<answer> *answers;
};

t_class *s_receiver_class = nullptr;

// Copies the text and headers into strings of its own, so an answer can be examined after the
// callback has returned. A null text is recorded as an empty one, and the tests cannot tell the
// two apart.
void record(t_receiver *x, const char *method, void *request, const char *text, hashtab *headers, long status)
{
    answer a{method, request, text ? text : "", {}, status};
    long count = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(headers, &count, &keys);
    for (long i = 0; i < count; ++i) {
        t_symbol *value = nullptr;
        hashtab_lookupsym(headers, keys[i], &value);
        a.headers[keys[i]->s_name] = value ? value->s_name : "";
    }
    // The key array was allocated for this call and is released here; the symbols it points to are
    // not.
    sysmem_freeptr(keys);
    x->answers->push_back(a);
}

void receiver_response(t_receiver *x, void *request, const char *text, hashtab *headers, long status)
{
    record(x, "response", request, text, headers, status);
}

// Has the same signature as receiver_response and differs only in the recorded name, which shows
// which method the request called.
void receiver_custom(t_receiver *x, void *request, const char *text, hashtab *headers, long status)
{
    record(x, "custom", request, text, headers, status);
}

void *receiver_new()
{
    return object_alloc(s_receiver_class);
}

class jurl : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        jipcwrapper_initclass();
        if (!s_receiver_class) {
            t_class *c = class_new("jurltestreceiver", fn_cast<method>(receiver_new), nullptr, sizeof(t_receiver),
                                   nullptr, 0);
            class_addmethod(c, fn_cast<method>(receiver_response), "response", ATOM_PRIVATE, 0);
            class_addmethod(c, fn_cast<method>(receiver_custom), "custom", ATOM_PRIVATE, 0);
            class_register(gensym("nobox"), c);
            s_receiver_class = c;
        }
        const std::string script = std::string(std::getenv("ZOV_TEST_SOURCE_DIR")) + "/tests/ui/net/http_server.py";
        server_ = new zov_test::child_process({"python3", script});
        // Only the first line is read, as these tests need no other port than the HTTP one.
        http_port_ = port_of(server_->read_line(20000));
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }

    // Skips the word before the first space, so "port 8123" gives 8123. No line at all gives 0,
    // which stops the test in SetUp.
    static int port_of(const std::optional<std::string> &line)
    {
        return line ? std::atoi(line->substr(line->find(' ') + 1).c_str()) : 0;
    }

    void SetUp() override
    {
        ASSERT_NE(http_port_, 0);
        receiver_ = static_cast<t_receiver *>(zov_test::nobox_new("jurltestreceiver"));
        receiver_->answers = &answers_;
        // The unique name keeps the receiver from colliding with other objects registered in
        // "nobox".
        object_register(gensym("nobox"), symbol_unique(), receiver_);
        request_ = zov_test::nobox_new("jurl");
        ASSERT_NE(request_, nullptr);
    }

    void TearDown() override
    {
        // Tests that free one of the two objects, or let it free itself, set its pointer to null
        // so that it is not freed again here. The request goes first, while its receiver still
        // exists.
        if (request_)
            object_free(request_);
        if (receiver_)
            object_free(receiver_);
    }

    std::string url(const std::string &path) const
    {
        return "http://127.0.0.1:" + std::to_string(http_port_) + path;
    }

    // A request dictionary; with the receiver unless told otherwise.
    t_dictionary *describe(const std::string &path, bool with_receiver = true)
    {
        t_dictionary *d = dictionary_new();
        dictionary_appendsym(d, gensym("url"), gensym(url(path).c_str()));
        // The receiver is added as a reference, so freeing the dictionary in send leaves it alive.
        if (with_receiver)
            dictionary_appendobject_flags(d, gensym("receiver"), &receiver_->ob, CONTAINER_FLAG_REF);
        return d;
    }

    // Takes over the dictionary and frees it after the call, so a description serves for one
    // request and must not be touched afterwards. The result pointer matters only for requests
    // without a receiver.
    void send(t_dictionary *d, char **result = nullptr)
    {
        object_method(request_, gensym("dictionary"), d, result);
        object_free(d);
    }

    // The n-th answer (the first by default).
    const answer &wait_answer(size_t n = 1)
    {
        // Waits until at least n answers are there and then returns the newest, which is the n-th
        // as long as no further one has come in. If none came, an empty answer is returned so that
        // the caller's checks fail instead of reading an empty vector. The reference points into
        // the vector and ends with the next clear or insertion.
        EXPECT_TRUE(pump_until([this, n] { return answers_.size() >= n; }));
        static answer none{};
        return answers_.empty() ? none : answers_.back();
    }

    inline static zov_test::child_process *server_ = nullptr;
    inline static int http_port_ = 0;
    t_receiver *receiver_ = nullptr;
    void *request_ = nullptr;
    std::vector<answer> answers_;
};

TEST_F(jurl, request_descriptions_become_requests)
{
    struct request_case {
        const char *name;
        std::function<void(t_dictionary *)> fill;
        std::vector<std::string> lines;
    };
    // No case names an HTTP method. It follows from the "postdata" key: with it the server must
    // see a POST, without it a GET, even if a mime type is given.
    const request_case cases[] = {
        {"plain get", [](t_dictionary *) {}, {"method=GET", "params=", "content-type=-", "body="}},
        {"params from atoms, symbols without quotes",
         [](t_dictionary *d) {
             t_dictionary *p = dictionary_new();
             // A number and a symbol with a space cover both ways of turning a value into text:
             // they must reach the server as a:1 and b:x y, without quotes.
             dictionary_appendlong(p, gensym("a"), 1);
             dictionary_appendsym(p, gensym("b"), gensym("x y"));
             dictionary_appenddictionary(d, gensym("params"), reinterpret_cast<t_object *>(p));
         },
         {"method=GET", "params=a:1;b:x y"}},
        {"post data, empty type is json",
         [](t_dictionary *d) {
             dictionary_appendstring(d, gensym("postdata"), "{\"k\":1}");
             dictionary_appendstring(d, gensym("postdatamimetype"), "");
         },
         {"method=POST", "content-type=application/json", "body={\"k\":1}"}},
        {"post data with its own type",
         [](t_dictionary *d) {
             dictionary_appendsym(d, gensym("postdata"), gensym("a=b"));
             dictionary_appendsym(d, gensym("postdatamimetype"), gensym("text/plain"));
         },
         {"method=POST", "content-type=text/plain", "body=a=b"}},
        {"a type without post data is a get without a type",
         [](t_dictionary *d) { dictionary_appendsym(d, gensym("postdatamimetype"), gensym("text/plain")); },
         {"method=GET", "content-type=-"}},
    };
    for (const auto &c : cases) {
        // Without this, the answer of the previous case would satisfy wait_answer at once.
        answers_.clear();
        t_dictionary *d = describe("/echo");
        c.fill(d);
        send(d);
        const answer &a = wait_answer();
        EXPECT_EQ(a.method, "response") << c.name;
        EXPECT_EQ(a.request, request_) << c.name;
        EXPECT_EQ(a.status, 200) << c.name;
        // The added newline makes the match reach the end of the line, so "params=" is found only
        // when nothing follows the equals sign.
        for (const auto &line : c.lines)
            EXPECT_NE(a.text.find(line + "\n"), std::string::npos) << c.name << ": " << line << " in\n" << a.text;
    }
}

TEST_F(jurl, answers_carry_status_headers_and_follow_redirects)
{
    send(describe("/echo?status=404&header=X-Zov:seen"));
    const answer &a = wait_answer();
    // An HTTP error status is still a normal answer, delivered with its own headers.
    EXPECT_EQ(a.status, 404);
    // The count is checked first because at() would throw on a missing header; this way the
    // comparison simply fails.
    EXPECT_EQ(a.headers.count("X-Zov") ? a.headers.at("X-Zov") : "", "seen");

    // The reference a is no longer valid after this line.
    answers_.clear();
    send(describe("/redirect?to=/landed"));
    const answer &b = wait_answer();
    EXPECT_EQ(b.status, 200);
    // The path is the one the server saw last, so the receiver gets the redirect's target and not
    // the redirect itself.
    EXPECT_NE(b.text.find("path=/landed\n"), std::string::npos) << b.text;
}

TEST_F(jurl, receiver_method_names_the_method_and_empty_means_response)
{
    const std::pair<const char *, const char *> cases[] = {{"custom", "custom"}, {"", "response"}};
    for (const auto &[given, called] : cases) {
        answers_.clear();
        t_dictionary *d = describe("/echo");
        dictionary_appendstring(d, gensym("receiver_method"), given);
        send(d);
        EXPECT_EQ(wait_answer().method, called) << given;
    }
}

TEST_F(jurl, an_unreachable_server_still_answers_the_receiver_with_nothing)
{
    // Built by hand because describe can only point to the running server.
    t_dictionary *d = dictionary_new();
    const std::string dead = "http://127.0.0.1:" + std::to_string(zov_test::free_tcp_port()) + "/";
    dictionary_appendsym(d, gensym("url"), gensym(dead.c_str()));
    dictionary_appendobject_flags(d, gensym("receiver"), &receiver_->ob, CONTAINER_FLAG_REF);
    send(d);
    const answer &a = wait_answer();
    EXPECT_EQ(a.text, "");
    EXPECT_TRUE(a.headers.empty());
}

TEST_F(jurl, a_second_request_waits_for_the_first_and_then_replaces_its_worker)
{
    send(describe("/echo?n=1"));
    wait_answer();
    send(describe("/echo?n=2"));
    // The first answer is still in the vector, so the wait has to ask for two.
    EXPECT_NE(wait_answer(2).text.find("params=n:2\n"), std::string::npos);
    EXPECT_EQ(answers_.size(), 2u);

    // The capture starts only now, so that the list below holds nothing but the message of the
    // refused request. "/slow" keeps the object occupied while "/echo" is sent, and the second
    // request is dropped, not queued.
    zov_test::console_capture console;
    send(describe("/slow"));
    send(describe("/echo"));
    EXPECT_EQ(console.texts(), std::vector<std::string>{"url is busy"});
    // Freeing the request cancels the running one; its answer goes nowhere.
    object_free(request_);
    request_ = nullptr;
    // Leaves time for a late answer from either request to show up; the count must stay at the two
    // from before.
    pump_for(200);
    EXPECT_EQ(answers_.size(), 2u);
}

TEST_F(jurl, a_receiver_freed_before_the_answer_is_not_called_and_the_request_frees_itself)
{
    send(describe("/echo"));
    // There is no pumping between the send and this line, so the answer cannot have been recorded
    // yet.
    object_free(receiver_);
    receiver_ = nullptr;
    t_symbol *ns = nullptr;
    t_symbol *name = nullptr;
    // The name is looked up while the request still exists. From then on the test asks for the
    // name only, as the pointer becomes invalid once the object frees itself.
    ASSERT_EQ(object_findregisteredbyptr(&ns, &name, request_), 0);
    EXPECT_TRUE(pump_until([&] { return object_findregistered(gensym("nobox"), name) == nullptr; }));
    // The object is already gone, so TearDown must not free it.
    request_ = nullptr;
    EXPECT_TRUE(answers_.empty());
}

TEST_F(jurl, without_a_receiver_the_answer_comes_back_at_once)
{
    char *text = reinterpret_cast<char *>(1);
    send(describe("/echo?x=1", false), &text);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(text).find("params=x:1\n"), std::string::npos);
    // The returned text belongs to the caller.
    sysmem_freeptr(text);

    const std::string dead = "http://127.0.0.1:" + std::to_string(zov_test::free_tcp_port()) + "/";
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("url"), gensym(dead.c_str()));
    send(d, &text);
    // The pointer still held the freed address of the first answer, so null proves that a failed
    // request writes its result too.
    EXPECT_EQ(text, nullptr);
}

TEST_F(jurl, a_description_without_url_is_an_error)
{
    zov_test::console_capture console;
    // A value that is neither null nor a usable address, so the null expected below can only come
    // from the call.
    char *text = reinterpret_cast<char *>(1);
    send(dictionary_new(), &text);
    EXPECT_EQ(text, nullptr);
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.rows()[0].text, "dictionary: no url");
    EXPECT_EQ(console.rows()[0].object, request_);
    EXPECT_TRUE(answers_.empty());
}

TEST_F(jurl, a_large_body_arrives_whole)
{
    // 4194304 is 4 * 1024 * 1024 bytes, or 4 MiB.
    send(describe("/big?size=4194304"));
    const answer &a = wait_answer();
    EXPECT_EQ(a.text.size(), 4194304u);
    // The size alone would miss damaged content; npos means that there is no character other than
    // x.
    EXPECT_EQ(a.text.find_first_not_of('x'), std::string::npos);
}

} // namespace
