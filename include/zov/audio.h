/* The audio engine interface: audio classes and objects, the signal chain
   they join, and the engine's sample rate and vector sizes. The engine lives
   in the framework ZovAudioAPI, loaded at start-up; objects compiled against
   this header bind to it by name. Valid C and C++. */
#ifndef ZOV_AUDIO_H
#define ZOV_AUDIO_H

#include "zov/class.h"
#include "zov/jbox.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* An object's routine, called once per signal vector on the audio thread:
   the object, the chain, its input and output channels (vector-size arrays
   of doubles), the sample frames of the vector, the flags and user data
   given to dsp_add64. */
typedef void (*t_perfroutine64)(t_object *x, t_object *dsp64, double **ins, long numins, double **outs,
                                long numouts, long sampleframes, long flags, void *userparam);

/* An object's "dsp64" method: the chain, one connection count per inlet
   then per outlet, the sample rate, the vector size and the flags (0). */
typedef void (*t_dsp64method)(t_object *x, t_object *dsp64, short *count, double samplerate,
                              long maxvectorsize, long flags);

/* Bit 0 of z_misc: the record was made by the external-object framework. */
enum { Z_MISC_FRAMEWORK = 1 };

/* The header of an audio object: the object header, then what z_dsp_setup
   fills in. */
typedef struct _zaudio_object {
    t_object z_ob;
    long z_in;          /* the number of signal inlets */
    void **z_proxy;     /* the proxies of inlets 1 .. n-1 */
    short z_misc;
} t_zaudio_object;

/* The same fields after a box record, for user-interface audio objects. */
typedef struct _zaudio_box {
    t_jbox z_box;
    long z_in;
    void **z_proxy;
    short z_misc;
} t_zaudio_box;

/* Prepares an audio class once, before it is registered: its instances set
   up with z_dsp_setup receive "dsp64" when the chain is compiled. */
ZOV_API void class_dspinit(t_class *c);
ZOV_API void class_dspinitjbox(t_class *c);

/* Makes a new object an audio object with nsignals signal inlets (the
   object's own inlet and proxies 1 .. nsignals-1); numbers there still
   reach "int" and "float". */
ZOV_API void z_dsp_setup(t_zaudio_object *x, long nsignals);
ZOV_API void z_jbox_dsp_setup(t_zaudio_box *x, long nsignals);
/* Detaches the object from the engine before it is destroyed: once these
   return, its routine is never called again. */
ZOV_API void z_dsp_free(t_zaudio_object *x);
ZOV_API void z_jbox_dsp_free(t_zaudio_box *x);

/* Adds x's routine to the chain being compiled (inside "dsp64"). */
ZOV_API void dsp_add64(t_object *chain, t_object *x, t_perfroutine64 f, long flags, void *userparam);

/* The engine's sample rate, signal vector size and device block size. */
ZOV_API float sys_getsr(void);
ZOV_API int sys_getblksize(void);
ZOV_API long get_sys_ioblksize(void);

/* A device's plug-in interface, on the audio thread once per vector:
   its audio buffer, the scheduler time of the current vector in ms (left
   alone without one), the automation output of the audio thread, and
   count (1 to 32) records appended to that output. Each is a message to
   the interface object; null or 0 where it has none. */
struct _param_automation_event;
ZOV_API t_object *pluginterface_audiobuffer(t_object *pluginterface);
ZOV_API void audiobuffer_server_getschedtime(t_object *buffer, double *time);
ZOV_API t_object *pluginterface_automationoutput_audio(t_object *pluginterface);
ZOV_API long parambuffer_write(t_object *output, long flags, long count, struct _param_automation_event *records);

/* Starts the engine: its settings, its classes and the object bound to
   "dsp". Called once by the program, or by a test before any box. */
ZOV_API void z_sysinit(long flags);

ZOV_EXTERN_C_END

#endif
