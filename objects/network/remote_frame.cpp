/*
 * Sends and reads single messages on a connection as one line of text, "remote [flags n]
 * [content-length n] message selector [atoms]", followed by raw bytes when content is attached.
 * Sending builds the header and writes the pieces in order, stopping at the first short write.
 * Reading clears the caller's places, fetches a non-empty line, parses its fields and then takes
 * exactly the announced bytes. On the main thread the blocking read moves to a helper thread, so
 * that incoming requests are still served. One atomic flag turns the trace on for all threads.
 */
#include "objects/network/remote_frame.h"

#include "objects/network/zovserver.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/time.h>
#include <thread>

namespace {

constexpr size_t k_header_size = 2048;
constexpr size_t k_selector_max = k_header_size - 1;

// Atomic because reader threads trace while another thread may switch it.
std::atomic<long> s_debugipc{0};

void free_text(char *text)
{
    if (text)
        sysmem_freeptr(text);
}

// Where the parts of a message go. selector must be set; the others may be null when the caller
// has no use for them.
struct read_places {
    t_symbol **selector;
    long *argc;
    t_atom **argv;
    long *flags;
    long *contentlength;
    char **content;
};

// Reads the next line of at least one byte into text; empty lines skipped.
long next_line(void *connection, char **text, long *length)
{
    // Ends with a line that the caller must free, or with an error. Attached content is sent with
    // a line end of its own that parse_line does not read; skipping empty lines lets a further
    // read on the connection get past it.
    for (;;) {
        *text = nullptr;
        *length = 0;
        long r = zovremote_call(connection, "readline", text, length);
        if (r != 0) {
            free_text(*text);
            *text = nullptr;
            return r ? r : -1;
        }
        if (*length > 0)
            return 0;
        free_text(*text);
    }
}

// Returns 0 when a message field was found and any announced content arrived in full. For "remote
// flags 3 content-length 5 message foo 1 2" it stores 3, 5, foo and the atoms 1 and 2.
long parse_line(void *connection, const char *line, const read_places &p)
{
    const char *at = std::strstr(line, "remote ");
    if (!at)
        return -1;
    at += 7;
    if (std::strncmp(at, "flags ", 6) == 0) {
        long flags = std::strtol(at + 6, nullptr, 10);
        if (p.flags)
            *p.flags = flags;
        // Steps over the number to the next field. If nothing follows, at ends up on the closing
        // zero and no message is found.
        const char *rest = at + 6;
        while (*rest == ' ')
            ++rest;
        const char *blank = std::strchr(rest, ' ');
        at = blank ? blank + 1 : rest + std::strlen(rest);
    }
    long contentlength = 0;
    if (std::strncmp(at, "content-length ", 15) == 0)
        contentlength = std::strtol(at + 15, nullptr, 10);
    long result = -1;
    if (const char *msg = std::strstr(at, "message ")) {
        const char *sel = msg + 8;
        size_t n = std::strcspn(sel, " ");
        // Null when the selector ends the line, so that a message without arguments leaves argc
        // and argv cleared.
        const char *after = sel[n] == ' ' ? sel + n + 1 : nullptr;
        *p.selector = gensym(std::string(sel, n < k_selector_max ? n : k_selector_max).c_str());
        if (after && p.argc && p.argv)
            atom_setparse(p.argc, p.argv, after);
        result = 0;
    }
    // Runs even if no message field was found, which still takes the announced bytes off the
    // connection.
    if (contentlength > 0) {
        auto *bytes = static_cast<char *>(sysmem_newptr(contentlength));
        if (!bytes || zovremote_call(connection, "read", bytes, reinterpret_cast<void *>(contentlength)) !=
                          contentlength) {
            // A short read fails the whole message, though selector and atoms may already be
            // stored; the caller still has to free the atoms.
            free_text(bytes);
            return -1;
        }
        if (p.contentlength)
            *p.contentlength = contentlength;
        // From here the caller owns the bytes.
        if (p.content)
            *p.content = bytes;
        else
            sysmem_freeptr(bytes);
    }
    return result;
}

// Clears every given place first, so that after a failure the caller can free or test them without
// knowing how far the read got.
long read_blocking(void *connection, const read_places &p)
{
    *p.selector = nullptr;
    if (p.argc)
        *p.argc = 0;
    if (p.argv)
        *p.argv = nullptr;
    if (p.flags)
        *p.flags = 0;
    if (p.contentlength)
        *p.contentlength = 0;
    if (p.content)
        *p.content = nullptr;
    char *line = nullptr;
    long length = 0;
    long r = next_line(connection, &line, &length);
    if (r != 0)
        return r;
    r = parse_line(connection, line, p);
    free_text(line);
    // Only a result of 0 guarantees that the selector was set, hence the test before its name is
    // used.
    zovremote_trace("read %s on %s thread: %s", r == 0 ? (*p.selector)->s_name : "(failed)",
                    zovremote_threadkind(), r == 0 ? "ok" : "error");
    return r;
}

// On the main thread: the read runs on a thread of its own while the main
// thread serves the requests that arrive meanwhile.
long read_serving(void *connection, const read_places &p)
{
    // The thread uses these locals and p by reference, so the function must not return before the
    // join.
    std::atomic<bool> done{false};
    long result = 0;
    std::thread reader;
    try {
        reader = std::thread([&] {
            long r = read_blocking(connection, p);
            result = r;
            // result has to be stored before done is signalled; the join below then makes it
            // visible to this thread.
            zovserver_reader_done(done);
        });
    } catch (...) {
        return -1;
    }
    // The peer may need this process's main thread before it can reply; waiting without serving
    // would leave both sides stuck.
    while (!done.load()) {
        zovserver_serviceconnections(true);
        zovserver_wait_for_work(done);
    }
    reader.join();
    return result;
}

} // namespace

// Lengths travel as pointer-sized arguments, which is why callers cast them to void *.
long zovremote_call(void *connection, const char *selector, const void *a, const void *b)
{
    return reinterpret_cast<long>(
        object_method(connection, gensym(selector), const_cast<void *>(a), const_cast<void *>(b)));
}

void zovremote_setdebugipc(long on)
{
    s_debugipc.store(on != 0);
}

long zovremote_getdebugipc()
{
    return s_debugipc.load();
}

const char *zovremote_threadkind()
{
    return systhread_ismainthread() ? "main" : "secondary";
}

void zovremote_trace(const char *fmt, ...)
{
    // Tested first, so a disabled trace costs no formatting; a longer text is cut to 1,023
    // characters.
    if (!s_debugipc.load())
        return;
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    timeval now{};
    gettimeofday(&now, nullptr);
    cpost("%s (%d.%6d): %s", zovremote_getmode() == 1 ? "DLL" : "ZOV", static_cast<int>(now.tv_sec),
          static_cast<int>(now.tv_usec), text);
}

long zovremote_sendmessage(void *connection, t_symbol *selector, long argc, const t_atom *argv, long flags,
                           long contentlength, const char *content)
{
    if (!connection || !selector)
        return -1;
    // Content counts only with both a length and a pointer; otherwise neither the field nor the
    // bytes are sent.
    const bool attached = contentlength != 0 && content;
    std::string header = "remote ";
    if (flags != 0)
        header += "flags " + std::to_string(flags) + " ";
    if (attached)
        header += "content-length " + std::to_string(contentlength) + " ";
    header += "message ";
    header += selector->s_name;
    // Limits the fields and the selector; the argument text is written separately and does not
    // count.
    if (header.size() + 1 > k_header_size)
        return -1;
    char *args = nullptr;
    long argsize = 0;
    // Quoting keeps a symbol with blanks one atom when the reader parses the line.
    if (argc != 0 && argv)
        atom_gettext(argc, argv, &argsize, &args, TEXTFLAG_SYMBOL_QUOTE);
    if (args && argsize > 0)
        header += ' ';
    auto write = [&](const char *bytes, long n) {
        return zovremote_call(connection, "write", bytes, reinterpret_cast<void *>(n)) == n;
    };
    // The order is the frame itself, and && stops at the first short write. The connection then
    // holds half a message and should not be used for another.
    bool ok = write(header.data(), static_cast<long>(header.size())) &&
              (!args || argsize <= 0 || write(args, argsize)) && write("\r\n", 2) &&
              (!attached || (write(content, contentlength) && write("\r\n", 2)));
    free_text(args);
    zovremote_trace("sent %s on %s thread: %s", selector->s_name, zovremote_threadkind(),
                    ok ? "ok" : "error");
    return ok ? 0 : -1;
}

long zovremote_readmessage_blocking(void *connection, t_symbol **selector, long *argc, t_atom **argv, long *flags,
                                    long *contentlength, char **content)
{
    if (!connection || !selector)
        return -1;
    return read_blocking(connection, {selector, argc, argv, flags, contentlength, content});
}

// Picks the reading thread: off the main thread it simply blocks, on it the read goes through
// read_serving.
long zovremote_readmessage(void *connection, t_symbol **selector, long *argc, t_atom **argv, long *flags,
                           long *contentlength, char **content)
{
    if (!systhread_ismainthread())
        return zovremote_readmessage_blocking(connection, selector, argc, argv, flags, contentlength, content);
    if (!connection || !selector)
        return -1;
    return read_serving(connection, {selector, argc, argv, flags, contentlength, content});
}
