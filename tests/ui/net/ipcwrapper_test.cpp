/*
 * Runs ipcwrapper objects against a Python child process that serves as the other end of their
 * connections. One process is started for the whole suite and prints its ports at startup, so the
 * suite setup has to read those lines before a test can connect. Each test gets its own owner
 * object, whose "handlemessage" method copies the incoming bytes into the fixture's vector. Tests
 * send text, then pump until the vector fills or a fixed time passes, and compare what arrived.
 */
#include "ui/net/jurl.h"
#include "ui/ui_services_fixture.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include "support/net_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using zov_test::pump_for;
using zov_test::pump_until;

struct t_owner {
    t_object ob;
    // A pointer, because the object's memory comes from object_alloc and a vector held by value
    // would never be constructed. It is not set by owner_new; SetUp has to fill it before a
    // message can arrive.
    std::vector<std::string> *messages;
    void *wrapper_seen;
};

t_class *s_owner_class = nullptr;

// The count decides the length of the stored string, so zero bytes inside or at the end of a
// message are kept and can be compared.
void owner_handlemessage(t_owner *x, void *wrapper, const char *bytes, long count)
{
    x->wrapper_seen = wrapper;
    x->messages->emplace_back(bytes, static_cast<size_t>(count));
}

void *owner_new()
{
    return object_alloc(s_owner_class);
}

class ipcwrapper : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        jipcwrapper_initclass();
        // The class pointer outlives the suite, so a repeated run in the same process does not
        // register the class twice.
        if (!s_owner_class) {
            t_class *c = class_new("ipctestowner", fn_cast<method>(owner_new), nullptr, sizeof(t_owner), nullptr, 0);
            class_addmethod(c, fn_cast<method>(owner_handlemessage), "handlemessage", ATOM_PRIVATE, 0);
            class_register(gensym("nobox"), c);
            s_owner_class = c;
        }
        // ZOV_TEST_SOURCE_DIR must be set, since a std::string cannot be built from the null that
        // getenv returns otherwise.
        const std::string script = std::string(std::getenv("ZOV_TEST_SOURCE_DIR")) + "/tests/ui/net/http_server.py";
        server_ = new zov_test::child_process({"python3", script});
        // The order matters: the first line carries the HTTP port, the second the raw one.
        http_port_ = port_of(server_->read_line(20000));
        raw_port_ = port_of(server_->read_line(20000));
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }

    // Reads the number after the first space, so "port 8123" gives 8123. Without a space, npos + 1
    // wraps to 0 and the whole line is parsed. A missing line gives 0, which SetUp rejects.
    static int port_of(const std::optional<std::string> &line)
    {
        return line ? std::atoi(line->substr(line->find(' ') + 1).c_str()) : 0;
    }

    void SetUp() override
    {
        ASSERT_NE(raw_port_, 0);
        owner_ = static_cast<t_owner *>(zov_test::nobox_new("ipctestowner"));
        owner_->messages = &messages_;
    }

    void TearDown() override
    {
        // The wrappers were created with the owner's pointer, so they go first and the owner last.
        for (void *w : wrappers_)
            object_free(w);
        object_free(owner_);
    }

    void *connect_to(int port)
    {
        // The port travels in a pointer argument and is widened to t_atom_long before the cast.
        void *w = zov_test::nobox_new("ipcwrapper", owner_, reinterpret_cast<void *>(static_cast<t_atom_long>(port)));
        wrappers_.push_back(w);
        return w;
    }

    // No length is passed along, so the text has to end with a zero.
    static void send(void *w, const char *text) { object_method(w, gensym("sendmessage"), const_cast<char *>(text)); }

    inline static zov_test::child_process *server_ = nullptr;
    inline static int http_port_ = 0;
    inline static int raw_port_ = 0;
    t_owner *owner_ = nullptr;
    std::vector<void *> wrappers_;
    std::vector<std::string> messages_;
};

TEST_F(ipcwrapper, a_text_goes_out_with_its_terminating_zero_and_answers_reach_the_owner)
{
    void *w = connect_to(raw_port_);
    send(w, "abc");
    ASSERT_TRUE(pump_until([this] { return !messages_.empty(); }));
    // The length 4 takes the literal's terminating zero into the string; a plain "abc" would have
    // three bytes and not match.
    EXPECT_EQ(messages_[0], std::string("abc", 4));
    EXPECT_EQ(owner_->wrapper_seen, w);
}

TEST_F(ipcwrapper, an_oversized_or_cut_message_ends_the_connection_and_delivers_nothing)
{
    for (const char *trigger : {"oversize", "cut"}) {
        messages_.clear();
        void *w = connect_to(raw_port_);
        send(w, trigger);
        // That nothing arrives cannot be waited for, so the test pumps for a fixed time in which a
        // wrong delivery would show.
        pump_for(700);
        EXPECT_TRUE(messages_.empty()) << trigger;
        // The lost connection is made again by the next send.
        send(w, "again");
        EXPECT_TRUE(pump_until([this] { return !messages_.empty(); })) << trigger;
        // The expectation above does not stop the test, so that the second trigger still runs;
        // back() on an empty vector must therefore be avoided.
        if (!messages_.empty()) {
            EXPECT_EQ(messages_.back(), std::string("again", 6)) << trigger;
        }
    }
}

TEST_F(ipcwrapper, a_send_without_a_listener_is_dropped_and_a_later_one_connects)
{
    const int port = zov_test::free_tcp_port();
    void *w = connect_to(port);
    send(w, "lost");
    pump_for(100);
    EXPECT_TRUE(messages_.empty());

    // This request has no receiver, so its answer comes back from the call itself. The server has
    // thus replied to the request for a listener on the port before "kept" is sent.
    void *web = zov_test::nobox_new("jurl");
    t_dictionary *d = dictionary_new();
    const std::string url = "http://127.0.0.1:" + std::to_string(http_port_) + "/listen?port=" + std::to_string(port);
    dictionary_appendsym(d, gensym("url"), gensym(url.c_str()));
    char *text = nullptr;
    object_method(web, gensym("dictionary"), d, &text);
    sysmem_freeptr(text);
    object_free(d);
    object_free(web);

    send(w, "kept");
    ASSERT_TRUE(pump_until([this] { return !messages_.empty(); }));
    // Comparing the whole vector also catches a "lost" that was queued and delivered late.
    EXPECT_EQ(messages_, std::vector<std::string>{std::string("kept", 5)});
}

TEST_F(ipcwrapper, disconnect_and_connect_again)
{
    void *w = connect_to(raw_port_);
    object_method(w, gensym("disconnect"));
    object_method(w, gensym("connect"));
    send(w, "x");
    ASSERT_TRUE(pump_until([this] { return !messages_.empty(); }));
    EXPECT_EQ(messages_[0], std::string("x", 2));
}

} // namespace
