// The one plug-in format manager of the process and the queries the wrapper
// asks of a format beside the toolkit's own: the first plug-in of a file,
// the inner plug-in of a shell file with a given id, and the names and ids
// of every plug-in in a file.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// The shared manager, made with the default formats on first use (only
// VST3 is built here). Main thread.
juce::AudioPluginFormatManager &plugin_formats_manager();

// The manager's first format whose name equals the text ignoring case, or
// null.
juce::AudioPluginFormat *plugin_formats_find(const char *name);

// Adds at most one description: the file's first plug-in.
void findFirstTypeForFile(juce::AudioPluginFormat &format, juce::OwnedArray<juce::PluginDescription> &results,
                          const juce::String &fileOrIdentifier);

// Adds at most one description: the plug-in of the file whose id ("uid")
// is the given one.
void findFirstTypeForFileAndId(juce::AudioPluginFormat &format,
                               juce::OwnedArray<juce::PluginDescription> &results,
                               const juce::String &fileOrIdentifier, int id);

// One plug-in inside a file.
struct MinimalPluginInfo {
    juce::String name;
    int id = 0;
};

// Name and id of every plug-in in the file.
void findAllNamesForFile(juce::AudioPluginFormat &format, std::vector<MinimalPluginInfo> &results,
                         const juce::String &fileOrIdentifier);
