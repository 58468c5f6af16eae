// The common services of the MIDI boxes: how their box arguments name a
// port, the port chosen at creation, "port", "name", "matchport", "enable"
// and re-attaching by letter when the manager announces a port change.
#include "audio/midi/midicommon.h"

#include "core/object/messages/dispatch.h"
#include "objects/control/routing/through.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cctype>
#include <cstring>

namespace {

// Gives a MIDI box its port and keeps that choice up to date. getmidiargs reads the box arguments,
// parks three values in the s_thing of private symbols and calls the constructor; midicommon_setup
// picks those values up while that call runs and settles the port, channel and mode. Attributes
// are applied after that, so an "@name" can replace the port chosen at setup. Later the "port"
// message, the "name" attribute and the port announcements change the same fields, which must stay
// in step: m_port, m_chosenport, m_abbrev and m_mode.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// True for a symbol such as "#1", an argument not yet filled in. Only the first two characters are
// tested.
bool is_placeholder(const t_atom *a)
{
    if (atom_gettype(a) != ATOM_SYMBOL)
        return false;
    const char *s = atom_getsym(a)->s_name;
    return s[0] == '#' && std::isdigit(static_cast<unsigned char>(s[1]));
}

bool is_none(t_symbol *s)
{
    return s == S("none") || s == S("None");
}

bool is_all(t_symbol *s)
{
    return s == S("all") || s == S("All");
}

// The three values handed from the argument reader to the setup.
t_symbol *matchport_sym()
{
    return S("##sysmidi_matchport##");
}

t_symbol *savedname_sym()
{
    return S("##sysmidi_savedportname##");
}

t_symbol *savedabbrev_sym()
{
    return S("##sysmidi_savedportabbrev##");
}

// The value of "@name VALUE" among the attribute arguments, or null.
const t_atom *attribute_value(long argc, t_atom *argv, const char *name)
{
    // Starts at the first attribute argument and stops one short of the end, so a name with no
    // value after it gives null. The first match wins.
    for (long i = attr_args_offset(argc, argv); i + 1 < argc; ++i)
        if (atom_gettype(argv + i) == ATOM_SYMBOL && atom_getsym(argv + i)->s_name[0] == '@' &&
            !std::strcmp(atom_getsym(argv + i)->s_name + 1, name))
            return argv + i + 1;
    return nullptr;
}

// The host's interface, found by way of the patcher the box is being made in. Null without a
// patcher, without a host, or when the host's "plugcontext" is 2; the box then uses the system's
// ports.
t_object *plug_interface(t_midicommon *x)
{
    t_object *patcher = through_patcher_of_new(&x->m_ob);
    t_object *host = nullptr;
    if (!patcher || object_obex_lookup(patcher, S("##pluginterface##"), &host) != ERR_NONE || !host)
        return nullptr;
    return object_attr_getlong(host, S("plugcontext")) != 2 ? host : nullptr;
}

void take_port(t_midicommon *x, t_midiportinfo *p)
{
    x->m_port = p;
    // Stored one up so that 0 can mean no choice: a port with id 0 gives 1.
    x->m_chosenport = p ? p->id + 1 : 0;
    x->m_abbrev = p ? p->abbrev : 0;
}

// "none"/"all" as the "port" message and the "name" attribute take them.
void special_name(t_midicommon *x, t_symbol *name)
{
    take_port(x, nullptr);
    // A raw box has no "all" here and gets mode 0 for either word.
    x->m_mode = is_all(name) && !x->m_raw ? 1 : 0;
}

t_zov_err name_get(t_midicommon *x, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (!ac || !av || atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_BAD_POINTER;
    // A port's own name comes first. Without one, mode 0 and raw boxes read "none"; modes 1 and -1
    // both read "all".
    t_symbol *name = x->m_port ? x->m_port->name : (x->m_raw || x->m_mode == 0 ? S("none") : S("all"));
    atom_setsym(*av, name);
    return ERR_NONE;
}

t_zov_err name_set(t_midicommon *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL)
        return ERR_NONE;
    t_symbol *name = atom_getsym(av);
    if (is_none(name) || is_all(name)) {
        special_name(x, name);
        return ERR_NONE;
    }
    // An unknown name keeps the present port and still returns no error.
    if (t_midiportinfo *p = sysmidi_nametoport_flags(name, x->m_input, 1))
        take_port(x, p);
    return ERR_NONE;
}

void nothing(t_midicommon *) {}

long no_items(t_midicommon *)
{
    return 0;
}

}

extern "C" {

// Reads an optional port, then up to two numbers, from the arguments ahead of the attributes. For
// "b 60 2" the port is "b", the numbers are 60 and 2, and count is 2. Returns null without a
// callback, on a bad argument or when the constructor fails.
void *getmidiargs(midicommon_newproc fn, long input, t_symbol *classname, long argc, t_atom *argv)
{
    if (!fn)
        return nullptr;
    const long leading = argv ? attr_args_offset(argc, argv) : 0;
    t_atom_long portid = 0, numbers[2] = {0, 0};
    long abbrev = 0, found = 0, savedabbrev = 0, count = 0;
    t_symbol *portname = nullptr;
    long first = 0;
    if (leading > 0 && atom_gettype(argv) == ATOM_SYMBOL && !is_placeholder(argv)) {
        portname = atom_getsym(argv);
        portid = sysmidi_parseport(portname, input, &abbrev, &found);
        const char *text = portname->s_name;
        // A single lowercase letter is kept as its place in the alphabet, "c" as 99 - 96 = 3, even
        // if no such port is present, so that midicommon_portchanged can attach the box later.
        if (text[0] >= 'a' && text[0] <= 'z' && !text[1])
            savedabbrev = text[0] - 96;
        // A leading placeholder stands for the port only when at least two more arguments follow:
        // "#1 #2 #3" is a port and two numbers, "#1 #2" just two numbers.
        first = 1;
    } else if (leading > 2 && is_placeholder(argv)) {
        portid = 1;
        first = 1;
    }
    // Counts everything after the port, even arguments beyond the two that are read.
    count = leading - first;
    for (long i = 0; i < 2 && first + i < leading; ++i) {
        const t_atom *a = argv + first + i;
        if (atom_gettype(a) == ATOM_LONG)
            numbers[i] = atom_getlong(a);
        else if (is_placeholder(a))
            numbers[i] = 1;
        else {
            object_error(nullptr, "%s: bad argument", classname ? classname->s_name : "");
            return nullptr;
        }
    }
    long matchport = 0;
    if (const t_atom *m = attribute_value(argc, argv, "matchport"))
        matchport = atom_getlong(m) != 0;
    const t_atom *named = attribute_value(argc, argv, "name");
    const bool by_attribute = named && atom_gettype(named) == ATOM_SYMBOL && *atom_getsym(named)->s_name;
    // The looser lookup by name is a last resort: it is skipped when "@name" will set the port
    // anyway, when only an exact match is wanted, or for a single letter.
    if (!by_attribute && portname && !matchport && !found && !savedabbrev)
        if (t_midiportinfo *p = sysmidi_nametoport_flags(portname, input, 1)) {
            portid = p->id;
            found = 1;
        }
    // The callback's signature has no place for these three, so they travel as plain integers or a
    // symbol pointer in s_thing. They are cleared right after the call, or the next box set up
    // would inherit them.
    matchport_sym()->s_thing = reinterpret_cast<t_object *>(matchport);
    savedname_sym()->s_thing = reinterpret_cast<t_object *>(portname);
    savedabbrev_sym()->s_thing = reinterpret_cast<t_object *>(savedabbrev);
    void *x = fn(portid, numbers[0], numbers[1], count, abbrev, found);
    matchport_sym()->s_thing = nullptr;
    savedname_sym()->s_thing = nullptr;
    savedabbrev_sym()->s_thing = nullptr;
    if (x && argv)
        attr_args_process(x, argc, argv);
    return x;
}

// Must run inside the constructor called by getmidiargs, while the three parked values are still
// set. It reads the object's class and patcher, so the object header has to be valid by then.
void midicommon_setup(t_midicommon *x, t_atom_long portid, long channel, long abbrev, long found, long input)
{
    if (!x)
        return;
    auto *saved = reinterpret_cast<t_symbol *>(savedname_sym()->s_thing);
    const bool special = saved && (is_none(saved) || is_all(saved));
    x->m_pluginterface = nullptr;
    x->m_port = nullptr;
    x->m_input = input ? 1 : 0;
    x->m_matchport = matchport_sym()->s_thing ? 1 : 0;
    x->m_savedabbrev = static_cast<int16_t>(reinterpret_cast<intptr_t>(savedabbrev_sym()->s_thing));
    x->m_chosenport = 0;
    if (t_object *host = plug_interface(x)) {
        x->m_pluginterface = host;
        object_method(host, S(input ? "announcemidiin" : "announcemidiout"), x);
    }
    sysmidi_openports(x->m_pluginterface);
    t_symbol *cls = object_classname(x);
    x->m_raw = (cls == S("midiin") || cls == S("midiout")) ? 1 : 0;
    // Raw and exact-match boxes start with nothing when they have no port, the others with the
    // choice by channel. A saved "none" or "all" then overrides this.
    x->m_mode = (x->m_raw || x->m_matchport) ? 0 : -1;
    if (special)
        x->m_mode = is_all(saved) ? 1 : 0;
    if (x->m_pluginterface) {
        midicommon_getport(x);
    } else {
        t_midiportinfo *p = portid ? sysmidi_idtoport(portid, input) : sysmidi_offsettoport(0, input);
        // Without the found flag the port looked up above is ignored, and the fallback at the end
        // decides.
        if (p && found) {
            x->m_port = p;
            x->m_chosenport = p->id + 1;
            long highest = input ? sysmidi_inchans() : sysmidi_outchans();
            // Moves the channel into the port's own range: channel 3 on a port at offset 16
            // becomes 2 + 16 + 1 = 19. A channel outside 1 to highest becomes 0, any channel.
            channel = (channel >= 1 && channel <= highest) ? ((channel - 1) % 16) + p->offset + 1 : 0;
        }
    }
    x->m_channel = static_cast<int16_t>(channel);
    x->m_abbrev = static_cast<int16_t>(abbrev);
    x->m_enabled = 1;
    // Only a box with no port, no host, no saved "none" or "all" and no exact matching falls back.
    // Outputs and "midiin" look up a port by offset; other inputs listen to all.
    if (!x->m_port && !x->m_pluginterface && !special && !x->m_matchport) {
        if (!input || cls == S("midiin"))
            x->m_port = sysmidi_offsettoport(16 * static_cast<long>(channel > 0 ? channel : 0), input);
        else
            x->m_mode = 1;
    }
}

void midicommon_port(t_midicommon *x, t_symbol *name)
{
    // Under a host the port is the host's to give, so the message does nothing.
    if (!x || !name || x->m_pluginterface)
        return;
    long abbrev = 0, found = 0;
    t_atom_long id = sysmidi_parseport(name, x->m_input, &abbrev, &found);
    if (found) {
        x->m_port = sysmidi_idtoport(id, x->m_input);
        x->m_chosenport = x->m_port ? x->m_port->id + 1 : 0;
        x->m_abbrev = static_cast<int16_t>(abbrev);
        // If this port is lost later, mode 0 leaves the box with nothing, not with all devices.
        x->m_mode = 0;
    } else if (is_none(name) || is_all(name)) {
        special_name(x, name);
    }
}

// The message's selector is itself the port name, so a bare "b" acts like "port b". Further
// arguments are ignored.
void midicommon_anything(t_midicommon *x, t_symbol *s, long, t_atom *)
{
    midicommon_port(x, s);
}

// Hears both updates and deletions. News of the box's own port always leads to a new lookup; news
// of another port counts only if its letter is the one the box wants.
void midicommon_portchanged(t_midicommon *x, t_midiportinfo *port)
{
    if (!x || !port)
        return;
    long letter = x->m_abbrev;
    if (port != x->m_port) {
        if (letter == 0) {
            // A port chosen without a letter isn't given up for another one. A box with no choice
            // falls back on the letter it was created with.
            if (x->m_chosenport)
                return;
            letter = x->m_savedabbrev;
        }
        if (letter == 0 || port->abbrev != letter)
            return;
    }
    x->m_port = nullptr;
    // With m_port cleared, the next midicommon_getport asks the host again.
    if (x->m_pluginterface)
        return;
    letter = x->m_abbrev ? x->m_abbrev : x->m_savedabbrev;
    // A removed record is already off its list when this is heard.
    if (t_midiportinfo *p = sysmidi_abbrevtoport(letter, x->m_input)) {
        x->m_port = p;
        x->m_abbrev = static_cast<int16_t>(letter);
    } else {
        // No port has the letter now, so the first in the list serves. The letter is kept, and the
        // box returns to its port when that is announced again.
        x->m_port = sysmidi_indextoport(0, x->m_input);
    }
}

// Asks the host once and keeps the answer: with a port already set it returns at once, and a null
// answer is asked for again on the next call.
void midicommon_getport(t_midicommon *x)
{
    if (!x || !x->m_pluginterface || x->m_port)
        return;
    if (!x->m_input)
        x->m_port = static_cast<t_midiportinfo *>(object_method(x->m_pluginterface, S("midioutport"), x));
    else if (object_attr_getlong(x->m_pluginterface, S("plugcontext")) != 2)
        x->m_port = static_cast<t_midiportinfo *>(object_method(x->m_pluginterface, S("midiinport"), x));
}

void midicommon_enable(t_midicommon *x, long on)
{
    // Reduced to 0 or 1, since a long such as 256 would turn into 0 in the char field.
    if (x)
        x->m_enabled = on ? 1 : 0;
}

void midicommon_addnameattr(t_class *c)
{
    class_addattr(c, attribute_new("name", _sym_symbol, 0, fn_cast<method>(name_get), fn_cast<method>(name_set)));
    class_attr_addattr_parse(c, S("name"), "style", _sym_symbol, 0, "text_onesymbol");
    class_attr_addattr_parse(c, S("name"), "label", _sym_symbol, 0, "\"Port Name\"");
    class_attr_addattr_parse(c, S("name"), "basic", _sym_long, 0, "1");
    class_attr_addattr_parse(c, S("name"), "category", _sym_symbol, 0, "Behavior");
}

void midicommon_addmatchportattr(t_class *c)
{
    // Written straight to the field with no setter, so a later change doesn't redo the choice of
    // port or mode made in midicommon_setup.
    class_addattr(c, attr_offset_new("matchport", _sym_char, 0, nullptr, nullptr, offsetof(t_midicommon, m_matchport)));
    class_attr_addattr_parse(c, S("matchport"), "style", _sym_symbol, 0, "onoff");
    class_attr_addattr_parse(c, S("matchport"), "label", _sym_symbol, 0, "\"Enable MIDI for exact port match only\"");
    class_attr_addattr_parse(c, S("matchport"), "default", _sym_long, 0, "0");
    class_attr_addattr_parse(c, S("matchport"), "category", _sym_symbol, 0, "Behavior");
}

// offset must be that of a char field in the class's own struct, as the value is stored there
// directly.
void midicommon_addzerobasedattr(t_class *c, long offset)
{
    class_addattr(c, attr_offset_new("zerobased", _sym_char, 0, nullptr, nullptr, offset));
    class_attr_addattr_parse(c, S("zerobased"), "style", _sym_symbol, 0, "onoff");
    class_attr_addattr_parse(c, S("zerobased"), "label", _sym_symbol, 0, "Zero-Based");
    class_attr_addattr_parse(c, S("zerobased"), "default", _sym_long, 0, "0");
}

void midicommon_addmethods(t_class *c, long input)
{
    class_addmethod(c, fn_cast<method>(midicommon_port), "port", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(midicommon_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(midicommon_enable), "enable", ATOM_LONG, 0);
    // One handler serves both announcements, because it looks the port up afresh either way. The
    // names differ by direction, so a box hears only its own side.
    class_addmethod(c, fn_cast<method>(midicommon_portchanged), input ? "inportupdate" : "outportupdate",
                    ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(midicommon_portchanged), input ? "inportdeleted" : "outportdeleted",
                    ATOM_PRIVATE, 0);
    // The editor replaces these with the port menu.
    class_addmethod(c, fn_cast<method>(nothing), "dblclick", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(no_items), "objectspecific_enumerate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(no_items), "objectspecific_itemchosen", ATOM_PRIVATE, 0);
    midicommon_addnameattr(c);
    midicommon_addmatchportattr(c);
}

}
