// Preset files of each format's own kinds, state as base-64 text, and the
// user presets some instances keep themselves.
#pragma once

#include "audio/plugins/jpluginwrapper_record.h"

#include "zov/hashtab.h"
#include "zov/symbol.h"

#include <cstdint>

// One record per format name, kept for the life of the process.
struct t_presetformatinfo {
    char hasbanks;
    t_symbol *bankextensions[2];
    t_symbol *presetextensions[2];
    uint32_t banktypes[2];
    uint32_t presettypes[2];
    int64_t bankcount;
    int64_t presetcount;
};

extern hashtab *s_jpluginwrapper_presetformats;

// Builds the table of the three formats "VST", "AudioUnit" and "VST3" once.
void jpluginwrapper_initpresetformatinfo(void);
// The record kept under the symbol itself (case counts), or null.
t_presetformatinfo *jpluginwrapper_presetformat(t_symbol *formatname);

// The user presets of an instance. Only Audio Unit instances keep them,
// which this platform cannot host: none here.
int getNumUserPresets(const juce::AudioPluginInstance &instance);
juce::String getUserPresetName(const juce::AudioPluginInstance &instance, int index);
void loadUserPreset(juce::AudioPluginInstance &instance, const juce::String &name);
void saveUserPreset(juce::AudioPluginInstance &instance, const juce::String &name, bool flag);
bool savesUserPresets(const juce::AudioPluginInstance &instance);

extern "C" {
void jpluginwrapper_presetfiletypes(t_jpluginwrapper *x, uint32_t *types, t_symbol **extensions, short *count,
                                    long which);
void jpluginwrapper_savepresetfile(t_jpluginwrapper *x, const char *name, short path, long bank);
void jpluginwrapper_loadpresetfile(t_jpluginwrapper *x, const char *name, short path, long bank);
void jpluginwrapper_getpresetblob_base64(t_jpluginwrapper *x, long bank, unsigned long *length, char **text);
void jpluginwrapper_setpresetblob_base64(t_jpluginwrapper *x, long bank, const char *text);
void jpluginwrapper_getpresetname(t_jpluginwrapper *x, long index, const char **name);
}
