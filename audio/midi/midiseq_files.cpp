// The files of "seq": standard MIDI files and the text format (one event a
// line: whole milliseconds, the bytes, a semicolon), read and written on
// the main thread, and the raw byte dump into a text editor window.
#include "audio/midi/midiseq_state.h"

#include "core/object/interfaces/dialog_interface.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/binbuf.h"
#include "zov/dispatch.h"
#include "zov/fileformat.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// Reads and writes sequences and shows a file's bytes as text. The read and write messages are
// queued, then do_read and do_write turn a given name or a dialog's answer into a name, a path and
// a format. Reading goes by file type: a MIDI file is loaded into a fresh sequence that is swapped
// in once it has loaded, while a text file refills the current sequence. Both readers then settle
// tempo, sequence tempo and tempo factor before calling midiseq_rescale, which depends on them.
// Writing picks its format from the name's suffix.
void midiseq_replace(t_midiseq *x, t_object *seq);

namespace {

constexpr size_t kNameSize = 2048;

uint32_t type_of(const char *code)
{
    // Starts at 0 so the result is defined even when the conversion stores nothing.
    uint32_t t = 0;
    fileformat_cstrtofiletype(code, &t);
    return t;
}

uint32_t midi_type()
{
    // A local static is set on the first call, so the conversion runs once and not while the
    // program is still loading.
    static const uint32_t t = type_of("Midi");
    return t;
}

uint32_t text_type()
{
    static const uint32_t t = type_of("TEXT");
    return t;
}

bool ends_with(const std::string &s, const char *suffix)
{
    const size_t n = std::strlen(suffix);
    // The length test must come first: s.size() - n is unsigned and would wrap for a string
    // shorter than the suffix.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

void read_midi(t_midiseq *x, const char *name, short path)
{
    // The file goes into a new sequence, so a failed read leaves the current one untouched. Either
    // failure can be cleaned up the same way, because midiseq_sequence_free accepts null.
    t_object *seq = midiseq_sequence_new(!x->nometa);
    if (!seq || midiseq_read(seq, name, path) != 0) {
        midiseq_sequence_free(seq);
        object_error(&x->ob, "%s: can't open", name);
        return;
    }
    midiseq_replace(x, seq);
    double t = 0;
    const double old = x->tempo;
    // No usable tempo in the file: the sequence is taken to run at 120 beats per minute.
    if (midiseq_firsttempo(x->seq, &t) != 0 || t == 0) {
        if (x->overridetempo) {
            x->seqtempo = 120;
            // The user's tempo stays and the factor makes up the difference: a tempo of 90 gives
            // 1024 x 90 / 120 = 768. The floor of 1 keeps the later division by the factor finite.
            x->tempofactor = std::max(1.0, 1024.0 * x->tempo / 120.0);
        } else {
            midiseq_tempo_reset(x);
            midiseq_tempo_touched(x, old);
        }
    } else {
        x->seqtempo = t;
        // A tempo below 1 is recorded as the sequence's own but not adopted as the playing tempo.
        if (!x->overridetempo && t >= 1) {
            x->tempo = t;
            x->tempofactor = 1024;
            midiseq_tempo_touched(x, old);
        }
    }
    // Must follow the branches above, since the time scale is derived from the tempo factor they
    // may change.
    midiseq_rescale(x);
}

void read_text(t_midiseq *x, const char *name, short path)
{
    t_binbuf *b = binbuf_new();
    if (!b || binbuf_read(b, name, path, 0) != 0) {
        if (b)
            object_free(b);
        object_error(&x->ob, "%s: read failed", name);
        return;
    }
    // Cleared only after the file has loaded, so a failed read keeps the old events.
    midiseq_clear(x->seq);
    object_post(&x->ob, "reading %s", name);
    long type = 0, stuff = 0;
    t_atom a;
    // A line: its time, its bytes, a semicolon.
    while (binbuf_getatom(b, &type, &stuff, &a) == 0 && a.a_type == ATOM_LONG) {
        // Keeps the low 32 bits as a signed number of milliseconds.
        const auto time = static_cast<double>(static_cast<int32_t>(a.a_w.w_long));
        // Bytes are added as they are met, all with the line's time. The line "500 144 60 100;"
        // adds three bytes at 500 ms.
        while (binbuf_getatom(b, &type, &stuff, &a) == 0 && a.a_type == ATOM_LONG)
            midiseq_addbyte(x->seq, time, static_cast<unsigned char>(a.a_w.w_long & 0xFF));
        // When the atoms run out in mid-line, a still holds the last number, so this test catches
        // it. What was added before the break stays in the sequence.
        if (a.a_type != ATOM_SEMICOLON) {
            object_error(&x->ob, "bad MIDI file (truncated)");
            break;
        }
    }
    object_free(b);
    const double old = x->tempo;
    midiseq_tempo_reset(x);
    midiseq_rescale(x);
    midiseq_tempo_touched(x, old);
}

void read_typed(t_midiseq *x, const char *name, short path, uint32_t type)
{
    if (type == text_type())
        read_text(x, name, path);
    else if (type == midi_type())
        read_midi(x, name, path);
    else
        object_error(&x->ob, "%s: can't open", name);
}

void write_text(t_midiseq *x, const char *name, short path)
{
    object_post(&x->ob, "writing: %s", name);
    t_binbuf *b = binbuf_new();
    if (!b)
        return;
    const long count = midiseq_numevents(x->seq);
    for (long i = 0; i < count; ++i) {
        t_jmidifile_event e;
        // Skips empty events and those starting with 0xFF, the meta events of a MIDI file. The
        // size is tested before the first byte is looked at.
        if (midiseq_event(x->seq, i, &e) != 0 || e.size <= 0 || e.bytes[0] == 0xFF)
            continue;
        t_atom av[1];
        // The fraction is dropped: 12.9 ms is written as 12.
        atom_setlong(av, static_cast<t_atom_long>(e.time_ms));
        binbuf_insq(b, 1, av, 0, 0);
        for (long k = 0; k < e.size; ++k) {
            atom_setlong(av, e.bytes[k]);
            binbuf_insq(b, 1, av, 0, 0);
        }
        av[0].a_type = ATOM_SEMICOLON;
        binbuf_insq(b, 1, av, 0, 0);
    }
    if (binbuf_write(b, name, path, 0) != 0)
        object_error(&x->ob, "%s: can't create", name);
    object_free(b);
}

void write_named(t_midiseq *x, const char *given, short path, long keeptracks)
{
    std::string name = given;
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    // A dot counts as a suffix only after the last slash. In "takes.v2/song" the dot belongs to
    // the folder, so the name becomes "takes.v2/song.mid"; "song.txt" goes out as text.
    const bool suffixed = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (suffixed && !ends_with(name, ".mid") && !ends_with(name, ".midi")) {
        write_text(x, name.c_str(), path);
        return;
    }
    if (!suffixed)
        name += ".mid";
    if (midiseq_write(x->seq, name.c_str(), path, keeptracks) != 0)
        object_error(&x->ob, "%s: can't create", name.c_str());
}

void do_read(t_midiseq *x, t_symbol *, long argc, t_atom *argv)
{
    const uint32_t types[2] = {midi_type(), text_type()};
    char name[kNameSize] = "";
    short path = 0;
    uint32_t type = 0;
    if (argc > 0 && atom_gettype(argv) == ATOM_SYMBOL) {
        strncpy_zero(name, atom_getsym(argv)->s_name, static_cast<long>(kNameSize));
        // The search may rewrite name in place, which is why the message below quotes the symbol
        // as given.
        if (locatefile_extended(name, &path, &type, types, 2) != 0) {
            object_error(&x->ob, "could not locate %s", atom_getsym(argv)->s_name);
            return;
        }
    } else if (interface_open_dialog(name, &path, &type, types, 2) != 0) {
        return;
    }
    read_typed(x, name, path, type);
}

void do_write(t_midiseq *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc > 0 && atom_gettype(argv) == ATOM_SYMBOL) {
        // An optional second argument, a whole number, is handed on as keeptracks; anything else
        // counts as 0.
        const long keep = argc > 1 && atom_gettype(argv + 1) == ATOM_LONG ? static_cast<long>(atom_getlong(argv + 1)) : 0;
        write_named(x, atom_getsym(argv)->s_name, 0, keep);
        return;
    }
    const uint32_t types[2] = {midi_type(), text_type()};
    char name[kNameSize] = "";
    strncpy_zero(name, x->filename ? x->filename->s_name : "Untitled.mid", static_cast<long>(kNameSize));
    short path = 0;
    uint32_t type = midi_type();
    interface_saveas_setselectedtype(midi_type());
    if (interface_saveasdialog_extended(name, &path, &type, types, 2) != 0)
        return;
    write_named(x, name, path, 0);
}

// The file's bytes, eight to a line.
std::string dump_text(const unsigned char *p, size_t n)
{
    std::string text;
    char num[8];
    for (size_t i = 0; i < n; ++i) {
        // The longest item, "255 ", takes five bytes with its terminator, so it fits in num.
        std::snprintf(num, sizeof num, "%d ", p[i]);
        text += num;
        if (i % 8 == 7)
            text += '\n';
    }
    return text;
}

}

void midiseq_read_named(t_midiseq *x, t_symbol *name)
{
    t_atom a;
    atom_setsym(&a, name);
    do_read(x, nullptr, 1, &a);
}

// Returns 0 once the file is located, even if reading it then fails; read_typed posts that error
// itself.
long midiseq_locate(t_midiseq *x, t_symbol *name)
{
    const uint32_t types[2] = {midi_type(), text_type()};
    char file[kNameSize] = "";
    short path = 0;
    uint32_t type = 0;
    strncpy_zero(file, name->s_name, static_cast<long>(kNameSize));
    if (locatefile_extended(file, &path, &type, types, 2) != 0)
        return 1;
    read_typed(x, file, path, type);
    return 0;
}

void midiseq_read_msg(t_midiseq *x, t_symbol *s, long argc, t_atom *argv)
{
    defer_low(x, fn_cast<method>(do_read), s, static_cast<short>(argc), argv);
}

void midiseq_write_msg(t_midiseq *x, t_symbol *s, long argc, t_atom *argv)
{
    defer_low(x, fn_cast<method>(do_write), s, static_cast<short>(argc), argv);
}

namespace {

void do_dump(t_midiseq *x, t_symbol *, long, t_atom *)
{
    const uint32_t types[1] = {midi_type()};
    char name[kNameSize] = "";
    if (x->filename)
        strncpy_zero(name, x->filename->s_name, static_cast<long>(kNameSize));
    short path = 0;
    uint32_t type = 0;
    if (interface_open_dialog(name, &path, &type, types, 1) != 0)
        return;
    t_filehandle f = nullptr;
    if (path_opensysfile(name, path, &f, 1) != 0 || !f) {
        object_error(&x->ob, "%s: can't open", name);
        return;
    }
    t_ptr_uint length = 0;
    char *bytes = nullptr;
    // An empty file is not an error: nothing is read, bytes stays null and the editor opens
    // without text.
    const bool read = sysfile_geteof(f, &length) == ERR_NONE && (length == 0 || sysfile_readtoptr(f, &bytes) == ERR_NONE);
    // Closed before the result is tested, so the failure path leaves no open handle.
    sysfile_close(f);
    if (!read) {
        object_error(&x->ob, "%s: can't open", name);
        return;
    }
    const size_t n = bytes ? static_cast<size_t>(length) : 0;
    const std::string text = dump_text(reinterpret_cast<const unsigned char *>(bytes), n);
    if (bytes)
        sysmem_freeptr(bytes);
    auto *editor = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jed"), nullptr));
    // The text is a local string, so the pointer passed here is good only until this function
    // returns.
    if (editor)
        object_method(editor, gensym("inserttext"), const_cast<char *>(text.c_str()), gensym("utf-8"));
}

}

// A dialog and a window: on the main thread.
void midiseq_dump_msg(t_midiseq *x)
{
    defer(x, fn_cast<method>(do_dump), nullptr, 0, nullptr);
}
