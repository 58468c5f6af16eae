/* The fields and services every MIDI input and output box shares: the
   argument reader of their constructors, the port chosen at creation, the
   "port" message, the "name" and "matchport" attributes, "enable" and the
   following of port changes. Valid C and C++. */
#ifndef ZOV_AUDIO_MIDI_MIDICOMMON_H
#define ZOV_AUDIO_MIDI_MIDICOMMON_H

#include "audio/midi/sysmidi.h"
#include "zov/class.h"
#include "zov/types.h"

#include <stdint.h>

ZOV_EXTERN_C_BEGIN

/* Right after the object header of every MIDI box. */
typedef struct _midicommon {
    t_object m_ob;
    t_object *m_pluginterface; /* the host's interface in the plug-in build */
    t_midiportinfo *m_port;
    t_object *m_binding;       /* input boxes: the binding they hear through */
    t_atom_long m_input;
    t_atom_long m_chosenport;  /* id + 1 of a port chosen by name; 0 none */
    int16_t m_channel;         /* 0 any; else through the ports' offsets */
    int16_t m_abbrev;          /* letter of the chosen port */
    int16_t m_savedabbrev;     /* the one-letter box argument */
    char m_enabled;
    char m_matchport;
    char m_raw;                /* "midiin", "midiout" */
    signed char m_mode;        /* without a port: -1 by channel, 1 all, 0 nothing */
} t_midicommon;

/* The constructor's callback: port id, first and second number, number
   count, letter, found flag. */
typedef void *(*midicommon_newproc)(t_atom_long portid, t_atom_long n1, t_atom_long n2, long count, long abbrev,
                                    long found);

ZOV_API void *getmidiargs(midicommon_newproc fn, long input, t_symbol *classname, long argc, t_atom *argv);
ZOV_API void midicommon_setup(t_midicommon *x, t_atom_long portid, long channel, long abbrev, long found,
                              long input);
ZOV_API void midicommon_port(t_midicommon *x, t_symbol *name);
ZOV_API void midicommon_anything(t_midicommon *x, t_symbol *s, long argc, t_atom *argv);
ZOV_API void midicommon_portchanged(t_midicommon *x, t_midiportinfo *port);
ZOV_API void midicommon_getport(t_midicommon *x);
ZOV_API void midicommon_enable(t_midicommon *x, long on);
ZOV_API void midicommon_addnameattr(t_class *c);
ZOV_API void midicommon_addmatchportattr(t_class *c);
/* pgmin's and pgmout's "zerobased" (a char at that offset). */
ZOV_API void midicommon_addzerobasedattr(t_class *c, long offset);
/* The shared messages of a MIDI class: "port", "anything", "enable", the
   port announcements of its direction, the menu no-ops and both attributes. */
ZOV_API void midicommon_addmethods(t_class *c, long input);

ZOV_EXTERN_C_END

#endif
