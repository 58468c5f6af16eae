// The system MIDI manager: one instance that keeps the input and output
// port records of the drivers. No driver exists yet: ports and drivers come
// through the seam at the end, which hosts and tests use.
#pragma once

#include "zov/linklist.h"
#include "zov/types.h"

#include <cstdint>

extern "C" {

typedef struct _midiportinfo {
    t_symbol *name;
    t_object *driver;
    void *driverdata;
    t_atom_long id;   // unique over both directions; 0 is no port
    int16_t abbrev;   // 0 none, 1 to 26 the letters "a" to "z"
    int16_t offset;   // channel offset, a multiple of 16
    char enabled;
    char usercreated;
    char saved;
    char deleted;     // marked ports are invisible to lookups
    char flags;       // the driver's
    char mapping;     // inputs feed mappings; outputs get mapping feedback
} t_midiportinfo;

// Start-up step: registers the "nobox" class "sysmidi" once.
void sysmidi_initclass(void);
// Start-up steps: the interface classes of MIDI (the manager's class for
// now) and the drivers (none yet).
ZOV_API void sysmidi_ui_initclass(void);
ZOV_API void sysmidi_initdrivers(void);
// Makes the one manager (once) and binds it to "#SM".
ZOV_API void sysmidi_createinstance(void);
ZOV_API t_object *sysmidi_getinstance(void);

// The visible port of that direction with that abbreviation, or none.
ZOV_API t_midiportinfo *sysmidi_abbrevtoport(long abbrev, long input);
ZOV_API void sysmidi_doportenable(t_midiportinfo *port, long on);
ZOV_API void sysmidi_domappingenable(t_midiportinfo *port, long on, long input);
ZOV_API long sysmidi_isdrivervisible(t_object *driver);
// Sends the manager "updateobjects" (port, input).
ZOV_API void sysmidi_updateobjects(t_midiportinfo *port, long input);
// Output ports with the mapping switch on.
ZOV_API long sysmidi_mappingoutputcount(void);

// Until the MIDI hooks walk every box, boxes that take the port messages
// ("inportdeleted", "outportdeleted", "inportupdate", "outportupdate")
// list themselves here.
ZOV_API void sysmidi_addportbox(t_object *box);
ZOV_API void sysmidi_removeportbox(t_object *box);
// Sends every listed box the message with the port.
ZOV_API void sysmidi_tellportboxes(t_symbol *msg, t_midiportinfo *port);

// The seam: ports made and removed by hand, flags set, drivers changed.
ZOV_API t_midiportinfo *sysmidi_test_addport(t_symbol *name, long input, t_object *driver);
// Marks the port deleted, tells the boxes ("inportdeleted"/"outportdeleted")
// and frees it.
ZOV_API void sysmidi_test_removeport(t_midiportinfo *port);
ZOV_API void sysmidi_test_removeall(long input);
// The manager's attached objects hear "sysmidi_changed".
ZOV_API void sysmidi_test_driverschanged(void);
// Whether a driver's ports show (all do unless set here).
ZOV_API void sysmidi_test_setdrivervisible(t_object *driver, long visible);

}
