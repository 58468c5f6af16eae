// A message connection to a TCP port on the loopback interface. The
// toolkit frames each message with an 8-byte header (magic number, byte
// count) and calls back on the message thread.
#include "ui/net/jurl.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <juce_events/juce_events.h>

#include <cstring>
#include <memory>

namespace {

// Wraps a socket connection in an object that other objects can create and message by name.
// Creating the object connects at once; text sent through it goes out as one message, and each
// message that arrives is handed to the owner's "handlemessage" method. The owner is kept as a
// plain pointer, so it must outlive the wrapper.
struct WrapperInterprocessConnection;

struct t_ipcwrapper {
    t_object ob;
    WrapperInterprocessConnection *connection;
};

t_class *s_ipcwrapper_class = nullptr;

// Limits how long creating the object, or sending while unconnected, can hold up the caller.
constexpr int connect_timeout_ms = 2000;

struct WrapperInterprocessConnection : juce::InterprocessConnection {
    t_ipcwrapper *wrapper;
    t_object *owner;
    int port;
    bool connected = false;

    WrapperInterprocessConnection(t_ipcwrapper *w, t_object *o, int p)
        : juce::InterprocessConnection(true, 0xf2b49e2c), wrapper(w), owner(o), port(p)
    {
        // Runs after the initialiser list, since connecting needs the port. A failure is kept in
        // the flag and the object is still created.
        connected = connect();
    }

    // Disconnects here, while the overrides below still exist for the toolkit's callbacks; in the
    // base destructor they would already be gone.
    ~WrapperInterprocessConnection() override { disconnect(); }

    bool connect() { return connectToSocket("127.0.0.1", port, connect_timeout_ms); }

    // Sent with its terminating zero; dropped when no connection can be made.
    void send(const char *text)
    {
        // A lost connection is retried at the next send, so each message may wait up to 2 s when
        // nobody listens.
        if (!connected)
            connected = connect();
        if (!connected)
            return;
        // The extra byte is the terminating zero: "ok" travels as 3 bytes.
        sendMessage(juce::MemoryBlock(text, std::strlen(text) + 1));
    }

    void connectionMade() override
    {
        cpost("WrapperInterprocessConnection(%p): ZOV SIDE connection made %d\n", static_cast<void *>(this), port);
    }

    void connectionLost() override
    {
        cpost("WrapperInterprocessConnection(%p): ZOV SIDE connection lost %d\n", static_cast<void *>(this), port);
        connected = false;
    }

    void messageReceived(const juce::MemoryBlock &message) override
    {
        // The bytes belong to the toolkit's block and last only for this call, so the owner must
        // copy what it keeps and go by the size passed.
        object_method(owner, gensym("handlemessage"), wrapper, const_cast<void *>(message.getData()),
                      reinterpret_cast<void *>(static_cast<t_atom_long>(message.getSize())));
    }
};

void ipcwrapper_connect(t_ipcwrapper *x)
{
    x->connection->connect();
}

void ipcwrapper_sendmessage(t_ipcwrapper *x, const char *text)
{
    if (text)
        x->connection->send(text);
}

void ipcwrapper_disconnect(t_ipcwrapper *x)
{
    x->connection->disconnect();
}

void *ipcwrapper_new(t_object *owner, t_atom_long port)
{
    auto *x = static_cast<t_ipcwrapper *>(object_alloc(s_ipcwrapper_class));
    if (!x)
        return nullptr;
    // The other methods use the connection without a check, so it has to be set before the object
    // is handed out.
    x->connection = new WrapperInterprocessConnection(x, owner, static_cast<int>(port));
    return x;
}

void ipcwrapper_free(t_ipcwrapper *x)
{
    // Deleting the connection also disconnects it, so no later message is delivered with a pointer
    // to the freed wrapper.
    delete x->connection;
}

} // namespace

void ipcwrapper_initclass(void)
{
    if (s_ipcwrapper_class)
        return;
    t_class *c = class_new("ipcwrapper", fn_cast<method>(ipcwrapper_new), fn_cast<method>(ipcwrapper_free),
                           sizeof(t_ipcwrapper), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(ipcwrapper_connect), "connect", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(ipcwrapper_sendmessage), "sendmessage", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(ipcwrapper_disconnect), "disconnect", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    s_ipcwrapper_class = c;
}
