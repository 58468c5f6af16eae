// Message buffers: what the buffer, its text form, its evaluator and the
// atom buffers of box text share.
#pragma once

#include "zov/atombuf.h"
#include "zov/binbuf.h"
#include "zov/post.h"

#include <cstddef>

// Room for the text of one token or one symbol while it is read or written,
// kept per thread and made on first use: a fresh block of this size per box
// text would be a large allocation each time. A caller uses it only until it
// returns and calls nothing that could reach another user on its thread.
constexpr size_t kScratchTextSize = 32768;
char *binbuf_scratch_text();

// A live buffer whose fields agree with its storage.
bool binbuf_usable(const t_binbuf *x);

// Symbol conversion of atoms entering a buffer: "$N" and "$N..." become
// placeholders, "," and ";" separators, and backslash escapes are removed.
void binbuf_convert_atom(t_atom *a);

// Whether a stored type byte has an 8-byte value in the value area.
inline bool binbuf_type_has_value(unsigned char type)
{
    return type == ATOM_LONG || type == ATOM_FLOAT || type == ATOM_SYMBOL || type == ATOM_OBJECT ||
           type == ATOM_DOLLAR || type == ATOM_DOLLAR_SYMBOL;
}

// Message text written into a handle, atom by atom. The handle grows as the
// text needs and is left at exactly the text's length by finish().
class message_text_writer {
public:
    // escape_flags: 1 leaves commas unescaped, 2 semicolons.
    message_text_writer(t_handle h, long escape_flags, t_ptr_size initial);
    message_text_writer(const message_text_writer &) = delete;
    message_text_writer &operator=(const message_text_writer &) = delete;
    ~message_text_writer();

    // False once the handle could not grow.
    bool add(const t_atom &a);
    // 0 with the length in *size, or 1 after a growth failure (the handle is
    // then cut to 1 byte and *size is 0).
    short finish(long *size);

private:
    bool put(const char *text, size_t len);

    t_handle m_handle;
    long m_flags;
    t_ptr_size m_len = 0;
    bool m_first = true;
    bool m_after_semicolon = false;
    bool m_failed = false;
};

// Whether message_text_writer would write exactly TEXT (LEN bytes) for these
// atoms: answered for words joined by single spaces, each a symbol of
// ordinary characters or an integer written as "%lld" writes it; anything
// else (floats, separators, escapes, quotes) answers false, and the caller
// writes the text instead. Text read into atoms usually reads back as it
// was: this spares writing it again only to get the same bytes.
bool message_text_matches(long argc, const t_atom *argv, const char *text, size_t len);

// Sends one assembled message by its first atom ("int", "float", "list" or
// the symbol); false when the first atom cannot lead a message (posted).
// *result receives the method's result.
bool binbuf_send_message(void *receiver, long n, t_atom *stack, void **result);

// The walk shared by the evaluators of message buffers and atom buffers.
// Source::next(atom&) yields the atoms in order (false at the end); Rules
// resolves a receiver from an atom (null after posting why not) and turns an
// atom into a message atom (false after posting: the message is dropped).
// Commas start a new message to the same receiver, semicolons clear it.
template <typename Source, typename Rules>
void *binbuf_evaluate(Source &src, Rules &rules, void *receiver, t_atom *stack, long capacity)
{
    auto is_separator = [](const t_atom &a) { return a.a_type == ATOM_SEMICOLON || a.a_type == ATOM_COMMA; };
    void *result = nullptr;
    [[maybe_unused]] bool resolved = false; // the receiver was just found for this message
    t_atom a;
    while (src.next(a)) {
        if (a.a_type == ATOM_COMMA)
            continue;
        if (a.a_type == ATOM_SEMICOLON) {
            receiver = nullptr;
            continue;
        }
        if (!receiver) {
            receiver = rules.receiver(a);
            resolved = true;
            if (!receiver)
                while (src.next(a) && !is_separator(a)) {
                }
            continue;
        }
        // A message after a comma goes to the same receiver: rules that
        // follow the messages are told of it too.
        if constexpr (requires { rules.message_follows(receiver); }) {
            if (!resolved)
                rules.message_follows(receiver);
        }
        resolved = false;
        long n = 0;
        bool dropped = false;
        bool ends_receiver = false;
        for (;;) {
            if (!dropped) {
                if (n == capacity) {
                    object_error(nullptr, "Message stack overflow");
                    dropped = true;
                } else if (rules.message_atom(a, stack[n])) {
                    ++n;
                } else {
                    dropped = true;
                }
            }
            if (!src.next(a))
                break;
            if (is_separator(a)) {
                ends_receiver = a.a_type == ATOM_SEMICOLON;
                break;
            }
        }
        void *r;
        if (!dropped && binbuf_send_message(receiver, n, stack, &r))
            result = r;
        if (ends_receiver)
            receiver = nullptr;
    }
    return result;
}

// binbuf_loadeval (without a receiver given) calling each(arg, receiver)
// before every message: as its receiver is found in the buffer (null when
// none is), and for a message after a comma with the same receiver. The
// old-format loader follows a file's records by it.
using binbuf_receiver_watch = void (*)(void *arg, void *receiver);
void *binbuf_loadeval_watched(t_binbuf *x, long argc, t_atom *argv, binbuf_receiver_watch each, void *arg);

// The name a dollar-symbol makes with argument `arg`: its text (as
// atom_string writes it) followed by the symbol's text after the digit.
t_symbol *binbuf_compose_dollar_symbol(const t_atom &arg, const t_symbol *s);
