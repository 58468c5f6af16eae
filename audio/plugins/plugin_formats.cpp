// The format manager holder and the per-file queries over the toolkit's
// findAllTypesForFile.
#include "audio/plugins/plugin_formats.h"

namespace {

// The toolkit deletes the holder at shut-down, after the last instance.
class ORVAudioPluginFormatManager : public juce::DeletedAtShutdown {
public:
    // The formats are added here, so a manager reached through the holder is ready to search.
    ORVAudioPluginFormatManager() { manager.addDefaultFormats(); }
    juce::AudioPluginFormatManager manager;
};

// Set by the first plugin_formats_manager call. The toolkit owns the object, so nothing here may
// delete it.
ORVAudioPluginFormatManager *s_holder = nullptr;

} // namespace

juce::AudioPluginFormatManager &plugin_formats_manager()
{
    // No lock guards this test, so the main-thread rule is what keeps two callers from each making
    // a holder.
    if (!s_holder)
        s_holder = new ORVAudioPluginFormatManager();
    return s_holder->manager;
}

// The result still belongs to the manager, so callers must not delete it. The first call may also
// create the manager.
juce::AudioPluginFormat *plugin_formats_find(const char *name)
{
    juce::AudioPluginFormatManager &manager = plugin_formats_manager();
    for (int i = 0; i < manager.getNumFormats(); ++i)
        if (auto *format = manager.getFormat(i); format->getName().equalsIgnoreCase(name))
            return format;
    return nullptr;
}

void findFirstTypeForFile(juce::AudioPluginFormat &format, juce::OwnedArray<juce::PluginDescription> &results,
                          const juce::String &fileOrIdentifier)
{
    // Owns every description found; those not moved out are deleted on return.
    juce::OwnedArray<juce::PluginDescription> all;
    format.findAllTypesForFile(all, fileOrIdentifier);
    // removeAndReturn gives up ownership, so the description passes to results without a copy. An
    // empty scan leaves results as it was.
    if (!all.isEmpty())
        results.add(all.removeAndReturn(0));
}

void findFirstTypeForFileAndId(juce::AudioPluginFormat &format,
                               juce::OwnedArray<juce::PluginDescription> &results,
                               const juce::String &fileOrIdentifier, int id)
{
    juce::OwnedArray<juce::PluginDescription> all;
    format.findAllTypesForFile(all, fileOrIdentifier);
    for (int i = 0; i < all.size(); ++i)
        if (all[i]->deprecatedUid == id) {
            // Removing shifts the later elements, so the search ends here. With duplicate ids the
            // first one wins.
            results.add(all.removeAndReturn(i));
            return;
        }
}

void findAllNamesForFile(juce::AudioPluginFormat &format, std::vector<MinimalPluginInfo> &results,
                         const juce::String &fileOrIdentifier)
{
    juce::OwnedArray<juce::PluginDescription> all;
    format.findAllTypesForFile(all, fileOrIdentifier);
    // Name and id are copied because the descriptions die with this array.
    for (const auto *d : all)
        results.push_back({d->name, d->deprecatedUid});
}
