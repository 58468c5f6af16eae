// The sound file object's record, shared by the files of its messages.
#pragma once

#include "audio/soundfiles/jsoundfile.h"
#include "audio/soundfiles/sound_chunks.h"

#include "zov/asyncfile.h"
#include "zov/object.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>

// The toolkit's side of one object, made with it.
struct jsoundfile_parts {
    std::unique_ptr<juce::File> file;
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    std::unique_ptr<juce::AudioTransportSource> transport;
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    std::unique_ptr<juce::AudioBuffer<float>> playBuffer;
    std::unique_ptr<juce::AudioSourceChannelInfo> channelInfo;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    sound_chunks chunks;
};

struct t_jsoundfile {
    t_object ob;
    t_object *user;                  // argument of the end-of-play callback
    void (*callback)(t_object *);    // end of play
    jsoundfile_parts *parts;
    char *copy;                      // the whole file, when read through the file interface
    t_ptr_uint copysize;
    int32_t samplerate;
    uint32_t blocksize;
    uint32_t format;
    int32_t instrument[13];
    char started;
    const unsigned char *markers;    // into the chunks, AIFF only
    char forcefloat;
    char open;
    t_asyncfile *async;
    char writecanloop;
    t_atom_long dither;
    t_atom_long quantization;
};

// The format code of the created object and of a reader without one.
extern const uint32_t jsoundfile_code_flac, jsoundfile_code_unknown;

long jsoundfile_open(t_jsoundfile *x, short path, const char *name, long channels, long buffersize);
long jsoundfile_close(t_jsoundfile *x);
// Chooses the file (closing first); -1 when it cannot be read into memory.
long jsoundfile_openfile(t_jsoundfile *x, short path, const char *name);
long jsoundfile_preparetowrite_impl(t_jsoundfile *x, double rate, long channels, long bits, char floatdata,
                                    char raw);
long jsoundfile_writemorefloats(t_jsoundfile *x, const float *values, t_ptr_uint count, long channels);

// Playback chain (built by "open" with a buffer size).
void jsoundfile_buildchain(t_jsoundfile *x, long channels, long buffersize);
void jsoundfile_start(t_jsoundfile *x);
void jsoundfile_stop(t_jsoundfile *x);
void jsoundfile_pause(t_jsoundfile *x);
void jsoundfile_resume(t_jsoundfile *x);
void jsoundfile_loop(t_jsoundfile *x, long flag);
void jsoundfile_speed(t_jsoundfile *x, const double *ratio);
void jsoundfile_getposition(t_jsoundfile *x, double *position);
void jsoundfile_preparetoplay(t_jsoundfile *x, uint32_t blocksize, const double *rate);
void jsoundfile_playsamples(t_jsoundfile *x, uint32_t channels, uint32_t frames, double **outputs);
void jsoundfile_setcallback(t_jsoundfile *x, t_object *user, void (*callback)(t_object *));

// Writing.
long jsoundfile_preparetowrite(t_jsoundfile *x, long channels, long bits, char floatdata);
long jsoundfile_finishwriting(t_jsoundfile *x);
long jsoundfile_writeraw(t_jsoundfile *x, short path, const char *name, const t_jsoundfile_rwraw_data *data);
long jsoundfile_writefloats(t_jsoundfile *x, const float *values, uint64_t frames, long channels, long bits,
                            char floatdata);
void jsoundfile_resetwriteposition(t_jsoundfile *x);
long jsoundfile_writecallback(t_jsoundfile *x, t_asyncfile_params *request);
long jsoundfile_writestatus(t_jsoundfile *x);
long jsoundfile_writeformatcanloop(t_jsoundfile *x);
void jsoundfile_getwriteabletypes(t_jsoundfile *x, uint32_t **codes, t_symbol ***extensions, long *count,
                                  char *flag);

// Whole-file rewrites.
long jsoundfile_rewriteloop(t_jsoundfile *x, const char *name, short path, int64_t position);
long jsoundfile_applyramps(t_jsoundfile *x, const char *name, short path, double fadein, double fadeout);
// The reader of the named file, opened without a playback chain; then the
// temporary file's writer for the object's format code. Null on failure.
juce::AudioFormatReader *jsoundfile_reopen(t_jsoundfile *x, const char *name, short path);
