/* The system MIDI manager: the one registry of MIDI drivers and ports, the
   input packet queue the drivers fill, and the lookups by which the MIDI
   objects, the setup window, the parameter mappings and the scheduler find
   ports and send bytes. Valid C and C++: driver bundles include it. */
#ifndef ZOV_AUDIO_MIDI_SYSMIDI_H
#define ZOV_AUDIO_MIDI_SYSMIDI_H

#include "zov/linklist.h"
#include "zov/types.h"

#include <stdint.h>

ZOV_EXTERN_C_BEGIN

struct _sysmididriver;

/* A port record, allocated with the memory functions. The scheduler's
   packet parser keeps its state in the five parse words. */
typedef struct _midiportinfo {
    t_symbol *name;
    struct _sysmididriver *driver;
    void *driverdata;
    t_atom_long id;   /* unique over both lists; 0 is no port */
    int16_t abbrev;   /* 0 none, 1 to 26 the letters "a" to "z" */
    int16_t offset;   /* channel offset */
    char enabled;
    char usercreated;
    char saved;
    char deleted;     /* marked ports are invisible to lookups */
    t_atom_long data1; /* the driver's key for the port */
    t_atom_long driverwords[2];
    long p_header[2]; /* message kind; channel from 0 plus the offset */
    long p_sysex;     /* inside system-exclusive data */
    long p_curlen;    /* the message being handed on */
    unsigned char *p_curmsg;
    char mapping;     /* inputs feed mappings; outputs get mapping feedback */
} t_midiportinfo;

/* The driver's send routine: count bytes of b1, b2, b3 (1 to 3). */
typedef void (*sysmidi_sendproc)(struct _sysmididriver *driver, t_midiportinfo *port, long count, long b1,
                                 long b2, long b3);

/* The fields the manager relies on after a driver's object header. */
typedef struct _sysmididriver {
    t_object d_ob;
    t_symbol *d_name;
    char d_usable;     /* set by "mididriverinfo" when the driver can run */
    sysmidi_sendproc d_send;
} t_sysmididriver;

/* A packet in the input queue: this header, then its bytes. */
enum { SYSMIDI_PACKET_STAMPNOW = 0x80 };
typedef struct _sysmidi_packetheader {
    t_midiportinfo *port;
    unsigned char flags;
    unsigned char unused[7];
    int64_t length;
    double time; /* scheduler milliseconds */
} t_sysmidi_packetheader;

/* What the taker gets: up to 16 bytes in place, more in a block of exactly
   their length that the taker frees with sysmem_freeptr. */
typedef struct _sysmidi_packetdata {
    unsigned char bytes[16];
    unsigned char *block;
} t_sysmidi_packetdata;

/* Creation flags of sysmidi_createport. */
enum {
    SYSMIDI_PORT_ENABLED = 1,
    SYSMIDI_PORT_USERCREATED = 2,
    SYSMIDI_PORT_SAVED = 4,
    SYSMIDI_PORT_UNLISTED = 8
};

/* Start-up and shut-down. */
ZOV_API void sysmidi_initclass(void);
ZOV_API void sysmidi_ui_initclass(void);
ZOV_API void sysmidi_createinstance(void);
ZOV_API void sysmidi_initdrivers(void);
ZOV_API void sysmidi_stop(void);
ZOV_API t_object *sysmidi_getinstance(void);

/* For drivers. */
ZOV_API t_atom_long sysmidi_uniqueid(void);
ZOV_API t_midiportinfo *sysmidi_createport(t_atom_long id, void *driverdata, t_symbol *name,
                                           t_sysmididriver *driver, long input, long flags);
ZOV_API void sysmidi_deletemarked(long input);
ZOV_API t_midiportinfo *sysmidi_nametoport(t_symbol *name, long input);
ZOV_API t_midiportinfo *sysmidi_idtoport(t_atom_long id, long input);
ZOV_API t_midiportinfo *sysmidi_data1toport(t_atom_long key, long input);
ZOV_API t_symbol *sysmidi_indextoname(long index, long input);
ZOV_API void sysmidi_iterate(void (*fn)(t_midiportinfo *port, void *arg), void *arg, long input);
ZOV_API long sysmidi_numinports(void);
ZOV_API long sysmidi_numoutports(void);
ZOV_API void sysmidi_enqbigpacket(t_midiportinfo *port, const unsigned char *bytes, long length, long stampnow,
                                  double time);

/* For the rest of the system. */
ZOV_API long sysmidi_hasdriver(void);
ZOV_API long sysmidi_usingdriver(void);
ZOV_API long sysmidi_isdrivervisible(t_object *driver);
ZOV_API linklist *sysmidi_getinports(t_object *manager);
ZOV_API linklist *sysmidi_getoutports(t_object *manager);
ZOV_API t_midiportinfo *sysmidi_indextoport(long index, long input);
ZOV_API long sysmidi_porttoindex(t_midiportinfo *port, long input);
ZOV_API t_midiportinfo *sysmidi_abbrevtoport(long abbrev, long input);
ZOV_API t_midiportinfo *sysmidi_nametoport_flags(t_symbol *name, long input, long substring);
ZOV_API t_atom_long sysmidi_parseport(t_symbol *name, long input, long *abbrev, long *found);
ZOV_API t_midiportinfo *sysmidi_offsettoport(long offset, long input);
ZOV_API long sysmidi_idtooffset(t_atom_long id, long input);
ZOV_API long sysmidi_inchans(void);
ZOV_API long sysmidi_outchans(void);
/* A new zero-terminated array of the visible ports (sysmem_freeptr). */
ZOV_API long sysmidi_getindexedports(long input, t_midiportinfo ***ports);
ZOV_API void sysmidi_openports(t_object *pluginterface);
ZOV_API void sysmidi_sendbytes(t_midiportinfo *port, long count, long b1, long b2, long b3);
ZOV_API void sysmidi_updateobjects(t_midiportinfo *port, long input);
ZOV_API void sysmidi_doportenable(t_midiportinfo *port, long on);
ZOV_API void sysmidi_domappingenable(t_midiportinfo *port, long on, long input);
ZOV_API long sysmidi_has_outgoing_mapping(void);
ZOV_API void sysmidi_listinfo(void);
ZOV_API long sysmidi_purge_missing(void);

/* The packet queue's taking side (the scheduler's poll and timer). */
ZOV_API long sysmidi_haspacket(void);
ZOV_API long sysmidi_rcvpacket(t_sysmidi_packetheader *header, t_sysmidi_packetdata *data);

ZOV_EXTERN_C_END

#endif
