// The wrapper record, shared by the files of the plug-in wrapper only.
#pragma once

#include "zov/hashtab.h"
#include "zov/object.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <vector>

struct t_presetformatinfo;
class WrapperInterface;
class PluginWindow;

// The instance and the performing flag are the hand-shake with the audio
// thread: perform raises the flag before it reads the instance, freeing
// takes the instance out before it waits for the flag (both sequentially
// consistent), so a perform that saw the instance always finishes first.
// The C++ members are constructed after object_alloc and destroyed by the
// class's free.
struct t_jpluginwrapper {
    t_object ob;
    t_symbol *formatname;
    t_object *owner;
    juce::AudioPluginFormat *format;                // the shared manager's; not owned
    std::atomic<juce::AudioPluginInstance *> plugin; // owned
    WrapperInterface *listener;                      // owned
    t_symbol *title;
    juce::File *pluginfile; // owned; null unless the file was found on disk
    PluginWindow *window;
    juce::AudioProcessorEditor *editor; // owned by the window
    char dirty;
    char acceptsmidi;
    char producesmidi;
    char listwindow;
    char haseditor;
    char issynth;
    int32_t parametercount;
    int32_t programcount;
    t_atom_long uniqueid;
    int32_t initialdelay;
    hashtab *idtab; // owned
    char idtabasked;
    t_presetformatinfo *presetformat; // not owned
    std::atomic<char> performing;
    char savesuserpresets;
    std::atomic<char> prepared;
    // Silent channels past the engine's, so that the plug-in never indexes
    // beyond the channels it is given; made by "prepare".
    std::vector<float> sparefloat;
    std::vector<double> sparedouble;
    std::vector<float *> floatchannels;
    std::vector<double *> doublechannels;
    int sparechannels; // the instance's larger channel total at preparation
    int spareframes;   // frames each spare channel holds
};

// Gives the instance, or null; main-thread calls only.
inline juce::AudioPluginInstance *jpluginwrapper_instance(const t_jpluginwrapper *x)
{
    return x->plugin.load();
}

// Format names compare ignoring case.
inline bool jpluginwrapper_isformat(const t_jpluginwrapper *x, const char *name)
{
    return x->format && x->format->getName().equalsIgnoreCase(name);
}
