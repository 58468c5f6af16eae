// Per-format scan lists: "<format>_Scanned_64.xml" in the preferences
// folder, the toolkit's known-plug-in list of every description the wrapper
// had to read from a plug-in file; and the id tables of shell files.
#pragma once

#include "audio/plugins/jpluginwrapper_record.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Locates the format's scan-list file into file and, when it exists, fills
// the list from it. False (list and file untouched) when the preferences
// folder has no path.
bool jpluginwrapper_knownplugins_forformat(juce::AudioPluginFormat &format, juce::KnownPluginList &list,
                                           juce::File &file);

// Adds the description to the format's scan list and writes it back.
void jpluginwrapper_adddescriptiontoxmlfile(juce::AudioPluginFormat &format,
                                            const juce::PluginDescription &description);

// "-<hash of the path, hex>-<unique id, hex>": the end of the toolkit's
// identifier string of a description.
juce::String jpluginwrapper_createidentifierstring(juce::AudioPluginFormat *format,
                                                   const juce::String &fileOrIdentifier, int uniqueid);

// The description the scan list holds for the path, name and unique id, or
// null.
std::unique_ptr<juce::PluginDescription> jpluginwrapper_getdescriptionfromxmlfile(
    juce::AudioPluginFormat &format, const juce::String &fileOrIdentifier, const juce::String &name,
    int uniqueid);

// The id table of a shell file at creation, from the candidates of
// creation, the chosen description and whether it came from the scan list.
void jpluginwrapper_makeidtab(t_jpluginwrapper *x, const juce::OwnedArray<juce::PluginDescription> &candidates,
                              const juce::PluginDescription &chosen, bool fromscanlist,
                              const juce::String &fileOrIdentifier);

extern "C" {
// "getidtab": the id table (asking the format once when there is none), or
// null, also stored in the out argument.
hashtab *jpluginwrapper_getidtab(t_jpluginwrapper *x, hashtab **out);
}
