/*
 * Checks both directions of the text frame that carries remote messages: the bytes
 * zovremote_sendmessage writes, and the parts zovremote_readmessage finds in given bytes. SetUp
 * joins two connection objects through a local socket, so what goes in at writer_ comes out at
 * reader_. Writing tests hang up and compare raw bytes, reading tests send raw bytes and compare
 * the parsed parts, and the last test does a full round trip. Tables call SetUp again for each
 * row, because a row ends with its writer disconnected.
 */
#include "objects/network/remote_frame.h"

#include "objects/network/connection_classes.h"
#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "support/net_helpers.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Every byte of a literal, zero bytes included.
template <size_t N>
std::string bytes(const char (&text)[N])
{
    // N counts the literal's closing zero, which is not part of the text: "ab\0d" has N equal to 5
    // and gives 4 bytes.
    return std::string(text, N - 1);
}

// Two ends of one local-socket connection: what one writes the other reads.
class RemoteFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        connection_classes_init();
    }

    // A new pair each time; earlier ones stay until the test ends.
    void SetUp() override
    {
        // The counter makes each pair's name new, as earlier listeners still hold theirs, and the
        // process id keeps test processes running side by side apart.
        static int serial = 0;
        const std::string name = "remoteframe_" + std::to_string(getpid()) + "_" + std::to_string(++serial);
        listener_ = objects_.make("tcpconnection");
        writer_ = objects_.make("tcpconnection");
        // Set before listening starts, so that it already applies to the first connection.
        object_attr_setlong(listener_, gensym("handleimmediate"), 1);
        ASSERT_EQ(start_listening(listener_, S(name.c_str()), handler_), 0);
        // Counted before connecting: the listener may hand the connection
        // over before connect returns.
        const size_t n = handler_.count() + 1;
        ASSERT_EQ(call_long(writer_, "connect", gensym(name.c_str())), 0);
        ASSERT_TRUE(wait_until([&] { return handler_.count() == n; }));
        // The newest connection has index n - 1, as n is the count that includes it.
        reader_ = handler_.connection(n - 1);
    }

    // Everything the writer sent, once it has hung up.
    std::string received()
    {
        // Hanging up is what ends the loop below: once the sent bytes are used up, a read no
        // longer answers 1. The writer cannot send again until SetUp makes a new pair.
        call_long(writer_, "disconnect");
        std::string bytes;
        char c;
        while (call_long(reader_, "read", &c, reinterpret_cast<void *>(1)) == 1)
            bytes += c;
        return bytes;
    }

    void send_raw(const std::string &bytes)
    {
        // The size goes along explicitly, so zero bytes inside the frame are sent too. It is cast
        // to a pointer because that is how the method call carries its arguments.
        ASSERT_EQ(call_long(writer_, "write", bytes.data(), reinterpret_cast<void *>(bytes.size())),
                  static_cast<long>(bytes.size()));
    }

    connection_handler handler_;
    connection_objects objects_;
    // These three only point at objects that objects_ made or handler_ was given. A further SetUp
    // overwrites the pointers, not the objects.
    void *listener_ = nullptr;
    void *writer_ = nullptr;
    void *reader_ = nullptr;
};

TEST_F(RemoteFrameTest, messages_are_framed_byte_for_byte)
{
    struct row {
        const char *name;
        long flags;
        std::vector<t_atom> args;
        std::string content;
        std::string expected;
    };
    // The flags and content-length words appear only when they are not zero. Arguments are
    // followed by a zero byte before the line end, which a message without arguments lacks. The
    // length counts the content alone: "abcde" is 5, without the line end sent after it.
    const std::vector<row> rows = {
        {"plain", 0, {}, "", "remote message object_get\r\n"},
        {"flags", 1, {}, "", "remote flags 1 message object_get\r\n"},
        {"negative flags", -3, {}, "", "remote flags -3 message object_get\r\n"},
        {"content", 0, {}, "abcde", "remote content-length 5 message object_get\r\nabcde\r\n"},
        {"arguments", 0, {L(7), S("a b")}, "", bytes("remote message object_get 7 \"a b\"\0\r\n")},
        {"everything", 2, {S("zov")}, "xy",
         bytes("remote flags 2 content-length 2 message object_get \"zov\"\0\r\nxy\r\n")},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        EXPECT_EQ(zovremote_sendmessage(writer_, gensym("object_get"), static_cast<long>(r.args.size()),
                                        r.args.data(), r.flags, static_cast<long>(r.content.size()),
                                        r.content.empty() ? nullptr : r.content.data()),
                  0);
        EXPECT_EQ(received(), r.expected);
    }
}

TEST_F(RemoteFrameTest, a_header_that_does_not_fit_is_not_sent)
{
    // The prefix has 15 characters, so the selector gets 2033 and the two together fill 2048, with
    // no room for a terminating zero. One character less makes 2047 plus the zero, which fits.
    const std::string selector(2048 - std::string("remote message ").size(), 's');
    t_atom arg = L(1);
    EXPECT_EQ(zovremote_sendmessage(writer_, gensym(selector.c_str()), 1, &arg, 0, 0, nullptr), -1);
    // Nothing may have gone out, not even a part of the header, which the other end would take for
    // the start of a frame.
    EXPECT_EQ(received(), "");
    // One character shorter fits with its terminating zero.
    SetUp();
    EXPECT_EQ(zovremote_sendmessage(writer_, gensym(selector.substr(1).c_str()), 0, nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(received(), "remote message " + selector.substr(1) + "\r\n");
}

struct read_result {
    long result = -1;
    std::string selector = "<none>";
    std::vector<std::string> args;
    long flags = 0;
    long contentlength = 0;
    std::string content;
};

// Copies the parts into plain values that can be compared after the buffers of the call have been
// freed.
read_result read_from(void *connection)
{
    read_result out;
    t_symbol *selector = nullptr;
    long argc = 0, flags = 0, contentlength = 0;
    t_atom *argv = nullptr;
    char *content = nullptr;
    out.result = zovremote_readmessage(connection, &selector, &argc, &argv, &flags, &contentlength, &content);
    if (selector)
        out.selector = selector->s_name;
    for (long i = 0; i < argc; ++i) {
        if (atom_gettype(argv + i) == ATOM_SYMBOL) {
            out.args.push_back(atom_getsym(argv + i)->s_name);
            continue;
        }
        // With a null pointer and size 0, atom_gettext allocates the text itself, so it is freed
        // in each round. Numbers become strings this way: 2.5 is compared as "2.5".
        char *text = nullptr;
        long size = 0;
        atom_gettext(1, argv + i, &size, &text, 0);
        out.args.push_back(text ? text : "");
        sysmem_freeptr(text);
    }
    out.flags = flags;
    out.contentlength = contentlength;
    // The length is used because content may hold zero bytes.
    if (content)
        out.content.assign(content, static_cast<size_t>(contentlength));
    sysmem_freeptr(argv);
    sysmem_freeptr(content);
    return out;
}

TEST_F(RemoteFrameTest, reading_takes_each_part_of_the_frame)
{
    struct row {
        const char *name;
        std::string bytes;
        read_result expected;
    };
    // A failed read still reports the parts it got: flags 1 arrives with result -1 when the
    // message is missing. Content cut short is dropped whole, so its length is 0 although two
    // bytes came.
    const std::vector<row> rows = {
        {"empty lines and leading text skipped", "\r\n\r\nnoise remote message object_free\r\n",
         {0, "object_free", {}, 0, 0, ""}},
        {"flags and arguments", bytes("remote flags 3 message m 1 \"a b\" 2.5\0\r\n"),
         {0, "m", {"1", "a b", "2.5"}, 3, 0, ""}},
        {"content", bytes("remote content-length 4 message c\r\nab\0d\r\n"), {0, "c", {}, 0, 4, bytes("ab\0d")}},
        {"no remote keyword", "message x\r\n", {-1, "<none>", {}, 0, 0, ""}},
        {"line ends after the flags", "remote flags 1\r\n", {-1, "<none>", {}, 1, 0, ""}},
        {"content still read without a message", "remote content-length 3 nothing\r\nxyz\r\n",
         {-1, "<none>", {}, 0, 3, "xyz"}},
        {"content cut short", "remote content-length 9 message c\r\nab", {-1, "c", {}, 0, 0, ""}},
        {"connection ends first", "", {-1, "<none>", {}, 0, 0, ""}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        if (!r.bytes.empty())
            send_raw(r.bytes);
        // Hanging up before reading keeps rows with too few bytes from waiting for more; bytes
        // already written can still be read.
        call_long(writer_, "disconnect");
        const read_result got = read_from(reader_);
        EXPECT_EQ(got.result, r.expected.result);
        EXPECT_EQ(got.selector, r.expected.selector);
        EXPECT_EQ(got.args, r.expected.args);
        EXPECT_EQ(got.flags, r.expected.flags);
        EXPECT_EQ(got.contentlength, r.expected.contentlength);
        EXPECT_EQ(got.content, r.expected.content);
    }
}

TEST_F(RemoteFrameTest, a_long_selector_arrives_cut_to_2047_characters)
{
    const std::string selector(3000, 'q');
    // Written raw because zovremote_sendmessage refuses a header this long. Reading cuts the
    // selector and still answers 0, so the cut is not reported.
    send_raw("remote message " + selector + " 1\r\n");
    const read_result got = read_from(reader_);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.selector, selector.substr(0, 2047));
}

TEST_F(RemoteFrameTest, a_sent_message_reads_back_whole)
{
    // Quotes inside a text and an empty text must both survive as single arguments. The content
    // ends in a line end of its own, so only the length can tell where it stops.
    t_atom args[] = {L(-4), S("quoted \"text\""), S("")};
    ASSERT_EQ(zovremote_sendmessage(writer_, gensym("object_method_typed"), 3, args, 1, 3, "a\r\n"), 0);
    // The writer is still connected, so the reader has to find the end from the frame itself.
    const read_result got = read_from(reader_);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.selector, "object_method_typed");
    EXPECT_EQ(got.args, (std::vector<std::string>{"-4", "quoted \"text\"", ""}));
    EXPECT_EQ(got.flags, 1);
    EXPECT_EQ(got.content, "a\r\n");
}

}
