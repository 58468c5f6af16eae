// HTTP requests described by a dictionary. An asynchronous request runs on
// a worker thread and its answer crosses to the main thread as a posted
// message; the receiver, the header table and the object system are touched
// only there.
#include "ui/net/jurl.h"

#include "zov/atom.h"
#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <dlfcn.h>
#include <cstring>
#include <mutex>

namespace {

// Runs one HTTP request at a time for each request object. The dictionary method builds the
// request; with a receiver it starts a worker thread, otherwise it blocks and returns the body as
// text. The worker fills a message and posts it, and the main thread then calls the receiver's
// method with text, headers and status. The request object owns its worker until it is freed; if
// the thread does not end in time, ownership passes to the worker itself. The receiver may be
// freed first, which the request learns through a notification.
struct ConnectionWorker;

struct t_jurl {
    t_object ob;
    ConnectionWorker *worker;
};

struct jurl_receiver {
    t_jurl *request;
    t_object *target;
};

t_class *s_jurl_class = nullptr;

struct HTTPResponseMessage : juce::Message {
    juce::MemoryBlock body;
    // The true makes lookups by header name ignore case.
    juce::StringPairArray headers{true};
    int status = 0;
};

struct http_request {
    juce::URL url;
    bool usePost = false;
    juce::String contentType;
    int timeout = 0;
};

// The toolkit opens curl with its first request and closes it at exit,
// which would unmap what curl and its TLS library keep for the process.
// Opened here first, never to be unloaded, the toolkit's open is the same
// library.
void keep_curl_loaded()
{
    // A local static is initialised once even when several workers get here together. A failure is
    // not retried, and the request goes ahead regardless.
    static const bool kept = [] {
        for (const char *name : {"libcurl.so", "libcurl.so.4", "libcurl.so.3"})
            if (dlopen(name, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE))
                return true;
        return false;
    }();
    (void)kept;
}

std::unique_ptr<juce::WebInputStream> open_request(const http_request &r)
{
    keep_curl_loaded();
    // The stream is only prepared here; the caller connects it, after any redirect limit, header
    // or timeout is set.
    auto stream = std::make_unique<juce::WebInputStream>(r.url, r.usePost);
    if (r.contentType.isNotEmpty())
        stream->withExtraHeaders("Content-Type: " + r.contentType + "\r\n");
    stream->withNumRedirectsToFollow(5);
    // A timeout of 0 keeps the toolkit's own default.
    if (r.timeout != 0)
        stream->withConnectionTimeout(r.timeout);
    return stream;
}

// The whole answer, read in large pieces: the toolkit's stream copies what
// it holds on every read, so small reads cost most of the time.
void read_all(juce::WebInputStream &stream, juce::MemoryBlock &body)
{
    constexpr size_t piece = 1 << 20;
    size_t used = 0;
    for (;;) {
        // Keeps a full piece free beyond the bytes used, so the read cannot run past the block:
        // with 1,500,000 bytes read, it grows to at least 2,548,576.
        body.ensureSize(used + piece);
        const int n = stream.read(static_cast<char *>(body.getData()) + used, static_cast<int>(piece));
        // Zero is the end and a negative count an error; either way the bytes read so far are
        // kept.
        if (n <= 0)
            break;
        used += static_cast<size_t>(n);
    }
    body.setSize(used);
}

// Header names and values as symbols; the table never frees them.
hashtab *hashtab_fromstringpair(const juce::StringPairArray &pairs)
{
    hashtab *table = hashtab_new(0);
    for (int i = 0; i < pairs.size(); ++i)
        hashtab_storeflags(table, gensym(pairs.getAllKeys()[i].toRawUTF8()),
                           gensym(pairs.getAllValues()[i].toRawUTF8()), CONTAINER_FLAG_REF);
    return table;
}

// One request on its own thread. The thread works on the request and the stream; the receiver and
// the owner are used on the main thread.
struct ConnectionWorker : juce::Thread, juce::MessageListener {
    http_request req;
    t_jurl *owner;
    jurl_receiver receiver;
    juce::String receiverMethod;
    // Set on the main thread when the owner went while this still ran: the
    // worker then deletes itself and its answer reaches nobody.
    std::atomic<bool> abandoned{false};
    // Set once the answer was handed over: the thread is then only ending.
    bool answered = false;
    std::mutex streamLock;
    juce::WebInputStream *stream = nullptr;

    ConnectionWorker(http_request r, jurl_receiver rec, const char *method)
        : juce::Thread("url"), req(std::move(r)), owner(rec.request), receiver(rec),
          receiverMethod(juce::CharPointer_UTF8(method ? method : ""))
    {
        // Attaching makes the receiver's "free" notification reach jurl_notify, which clears the
        // target before it dangles.
        object_attach_byptr(owner, receiver.target);
    }

    ~ConnectionWorker() override
    {
        // Waits without limit, because run still uses the members until it returns.
        stopThread(-1);
        if (receiver.target && !abandoned)
            object_detach_byptr(owner, receiver.target);
    }

    void cancel()
    {
        // The exit flag is raised before the lock is taken. Run checks the flag under the same
        // lock when it publishes the stream, so either this call finds the stream or run sees the
        // flag and never connects.
        signalThreadShouldExit();
        std::lock_guard<std::mutex> hold(streamLock);
        if (stream)
            stream->cancel();
    }

    void run() override
    {
        auto message = std::make_unique<HTTPResponseMessage>();
        auto opened = open_request(req);
        {
            std::lock_guard<std::mutex> hold(streamLock);
            stream = threadShouldExit() ? nullptr : opened.get();
        }
        // Read without the lock, as this thread is the only one that writes the pointer.
        if (stream) {
            // A failed connection leaves headers and body empty, but the answer is still posted,
            // so the receiver hears of failures too.
            if (stream->connect(nullptr)) {
                message->headers = stream->getResponseHeaders();
                read_all(*stream, message->body);
            }
            message->status = stream->getStatusCode();
        }
        {
            // The pointer is withdrawn under the lock before the stream is destroyed at the end of
            // run, so cancel cannot reach a dead stream.
            std::lock_guard<std::mutex> hold(streamLock);
            stream = nullptr;
        }
        // If the owner gives up just after this check, the posted message finds the flag in
        // handleMessage and the worker is deleted there instead.
        if (abandoned) {
            juce::MessageManager::callAsync([this] { delete this; });
            return;
        }
        postMessage(message.release());
    }

    void handleMessage(const juce::Message &m) override
    {
        if (abandoned) {
            delete this;
            return;
        }
        const auto &answer = static_cast<const HTTPResponseMessage &>(m);
        // Set before the receiver is called, so that its method can start the next request on the
        // same object without being told it is busy.
        answered = true;
        if (!receiver.target) {
            object_free(owner); // deletes this worker
            return;
        }
        hashtab *headers = hashtab_fromstringpair(answer.headers);
        const juce::String text = answer.body.getSize()
                                      ? juce::String::fromUTF8(static_cast<const char *>(answer.body.getData()),
                                                               static_cast<int>(answer.body.getSize()))
                                      : juce::String();
        const juce::String name = receiverMethod.isEmpty() ? juce::String("response") : receiverMethod;
        // Text and headers last only for this call; the receiver must copy what it wants to keep.
        object_method(receiver.target, gensym(name.toRawUTF8()), owner, const_cast<char *>(text.toRawUTF8()),
                      headers, reinterpret_cast<void *>(static_cast<t_atom_long>(answer.status)));
        // The receiver may have deleted this worker by starting a new request or freeing the
        // owner, so only locals may be used from here on.
        object_free(headers);
    }
};

// Accepts a string or a symbol. An empty string counts as found, and the output is left alone when
// neither is there.
bool text_entry(t_dictionary *d, t_symbol *key, juce::String &out)
{
    const char *s = nullptr;
    t_symbol *sym = nullptr;
    if (dictionary_getstring(d, key, &s) == 0 && s) {
        out = juce::String::fromUTF8(s);
        return true;
    }
    if (dictionary_getsym(d, key, &sym) == 0 && sym) {
        out = juce::String::fromUTF8(sym->s_name);
        return true;
    }
    return false;
}

juce::URL with_parameters(juce::URL url, t_dictionary *params)
{
    long count = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(params, &count, &keys) != 0)
        return url;
    for (long i = 0; i < count; ++i) {
        t_atom a;
        // An entry that cannot be read as a single atom is left out; the others are still added.
        if (dictionary_getatom(params, keys[i], &a) != 0)
            continue;
        long size = 0;
        char *text = nullptr;
        atom_gettext(1, &a, &size, &text, TEXTFLAG_SYMBOL_PLAIN);
        url = url.withParameter(juce::String::fromUTF8(keys[i]->s_name), juce::String::fromUTF8(text ? text : ""));
        sysmem_freeptr(text);
    }
    sysmem_freeptr(keys);
    return url;
}

void jurl_dictionary(t_jurl *x, t_dictionary *d, char **result)
{
    if (result)
        *result = nullptr;
    // A worker whose answer is already being handled does not count as busy, even if its thread
    // has yet to end.
    if (x->worker && x->worker->isThreadRunning() && !x->worker->answered) {
        error("url is busy");
        return;
    }
    t_symbol *address = nullptr;
    if (!d || dictionary_getsym(d, gensym("url"), &address) != 0 || !address) {
        object_error(reinterpret_cast<t_object *>(x), "dictionary: no url");
        return;
    }
    http_request req;
    req.url = juce::URL(juce::String::fromUTF8(address->s_name));
    t_object *params = nullptr;
    if (dictionary_getdictionary(d, gensym("params"), &params) == 0 && params)
        req.url = with_parameters(req.url, reinterpret_cast<t_dictionary *>(params));
    juce::String postdata;
    // The presence of the entry selects POST, so empty post data is still posted.
    if (text_entry(d, gensym("postdata"), postdata)) {
        req.url = req.url.withPOSTData(postdata);
        req.usePost = true;
        if (!text_entry(d, gensym("postdatamimetype"), req.contentType) || req.contentType.isEmpty())
            req.contentType = "application/json";
    }
    t_atom_long timeout = 0;
    dictionary_getlong(d, gensym("timeout"), &timeout);
    req.timeout = static_cast<int>(timeout);

    t_object *target = nullptr;
    if (dictionary_getobject(d, gensym("receiver"), &target) == 0 && target) {
        juce::String method;
        text_entry(d, gensym("receiver_method"), method);
        // Deleted before the new worker is made: its destructor detaches from the old receiver,
        // which may be the same object the new one attaches to.
        delete x->worker;
        x->worker = new ConnectionWorker(std::move(req), {x, target}, method.toRawUTF8());
        x->worker->startThread();
        return;
    }
    // With neither a receiver nor a place for the result, no request is sent.
    if (!result)
        return;
    auto stream = open_request(req);
    if (!stream->connect(nullptr))
        return;
    juce::MemoryBlock body;
    read_all(*stream, body);
    // The text is the answer's bytes up to a first zero, as UTF-8.
    const char *bytes = static_cast<const char *>(body.getData());
    // The body has no terminator of its own, so its size bounds the search. The bytes "ab", zero,
    // "cd" give "ab"; an empty text leaves the result null.
    const size_t length = bytes ? strnlen(bytes, body.getSize()) : 0;
    if (length == 0)
        return;
    // The copy passes to the caller, who frees it as sysmem memory.
    char *copy = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(length + 1)));
    std::memcpy(copy, bytes, length);
    copy[length] = '\0';
    *result = copy;
}

void jurl_notify(t_jurl *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    // With the target cleared, the worker's destructor skips the detach, and handleMessage frees
    // the request when the answer arrives.
    if (msg == gensym("free") && x->worker && sender == x->worker->receiver.target)
        x->worker->receiver.target = nullptr;
}

void *jurl_new()
{
    auto *x = static_cast<t_jurl *>(object_alloc(s_jurl_class));
    if (!x)
        return nullptr;
    x->worker = nullptr;
    object_register(gensym("nobox"), symbol_unique(), x);
    return x;
}

// A worker that does not end within 5 s is left to delete itself.
void jurl_free(t_jurl *x)
{
    ConnectionWorker *w = x->worker;
    // Cleared first, so a notification from here on finds no worker.
    x->worker = nullptr;
    if (!w)
        return;
    w->cancel();
    if (!w->waitForThreadToExit(5000)) {
        // Detached here because the owner is about to go; the destructor skips this step for an
        // abandoned worker.
        if (w->receiver.target)
            object_detach_byptr(x, w->receiver.target);
        // The worker must not be touched after this; it is deleted later on the main thread, by
        // run's callback or by handleMessage.
        w->abandoned = true;
        return;
    }
    delete w;
}

} // namespace

extern "C" {

void jipcwrapper_initclass(void)
{
    if (s_jurl_class)
        return;
    t_class *c = class_new("jurl", fn_cast<method>(jurl_new), fn_cast<method>(jurl_free), sizeof(t_jurl), nullptr, 0);
    class_addmethod(c, fn_cast<method>(jurl_dictionary), "dictionary", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jurl_notify), "notify", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    s_jurl_class = c;
    // Registers the socket wrapper class as well, so one call sets up both.
    ipcwrapper_initclass();
}

}
