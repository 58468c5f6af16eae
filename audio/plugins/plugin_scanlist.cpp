// Scan lists and shell id tables.
#include "audio/plugins/plugin_scanlist.h"
#include "audio/plugins/plugin_formats.h"

#include "zov/hashtab.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <utility>
#include <vector>

namespace {

const juce::String s_audiounit_prefix = "AudioUnit:";

// The preferences folder as a native path ending in "/", or empty.
juce::String preferences_folder()
{
    short path = 0;
    if (preferences_path("", 0, &path) != 0)
        return {};
    char name[MAX_PATH_CHARS];
    if (path_topathname(path, "", name) != 0)
        return {};
    juce::String text = juce::String::fromUTF8(name);
    // jpluginwrapper_knownplugins_forformat joins the file name straight on, so the separator has
    // to be added here.
    if (!text.endsWith("/"))
        text << "/";
    char native[MAX_PATH_CHARS];
    if (path_nameconform(text.toRawUTF8(), native, pathstyle_native, pathform_boot) != 0)
        return {};
    return juce::String::fromUTF8(native);
}

bool scanlist_read(juce::AudioPluginFormat &format, juce::KnownPluginList &list)
{
    // The path is dropped. True means only that the folder was found: a missing or unparsable file
    // also gives true and leaves the list as it was.
    juce::File file;
    return jpluginwrapper_knownplugins_forformat(format, list, file);
}

std::unique_ptr<juce::PluginDescription> copy_of(const juce::PluginDescription *d)
{
    return d ? std::make_unique<juce::PluginDescription>(*d) : nullptr;
}

using name_ids = std::vector<std::pair<juce::String, int>>;

// Later names replace earlier ones.
hashtab *idtab_from(const name_ids &pairs)
{
    hashtab *table = hashtab_new(0);
    if (!table)
        return nullptr;
    hashtab_flags(table, 2);
    for (const auto &[name, id] : pairs)
        hashtab_storelong(table, gensym(name.toRawUTF8()), id);
    return table;
}

} // namespace

bool jpluginwrapper_knownplugins_forformat(juce::AudioPluginFormat &format, juce::KnownPluginList &list,
                                           juce::File &file)
{
    const juce::String folder = preferences_folder();
    if (folder.isEmpty())
        return false;
    // A format named "VST3" gives "VST3_Scanned_64.xml". The path is set before the file is looked
    // for, so that the writer has a target even when no list exists yet.
    file = juce::File(folder + format.getName() + "_Scanned_64.xml");
    if (file.existsAsFile())
        if (auto xml = juce::XmlDocument(file).getDocumentElement())
            list.recreateFromXml(*xml);
    return true;
}

void jpluginwrapper_adddescriptiontoxmlfile(juce::AudioPluginFormat &format,
                                            const juce::PluginDescription &description)
{
    juce::KnownPluginList list;
    juce::File file;
    if (!jpluginwrapper_knownplugins_forformat(format, list, file))
        return;
    // The stored list was read first and is written back whole, so earlier entries survive.
    // addType overwrites an entry for the same plug-in instead of adding a second.
    list.addType(description);
    if (auto xml = list.createXml()) {
        juce::XmlElement::TextFormat text; // no document type
        text.customEncoding = "UTF-8";
        text.lineWrapLength = 60;
        xml->writeTo(file, text);
    }
}

juce::String jpluginwrapper_createidentifierstring(juce::AudioPluginFormat *, const juce::String &fileOrIdentifier,
                                                   int uniqueid)
{
    // Id 255 ends the string in "-ff". Without the format and plug-in name in front this is still
    // enough for getTypeForIdentifierString, which compares the end of the full identifier.
    return "-" + juce::String::toHexString(fileOrIdentifier.hashCode()) + "-" + juce::String::toHexString(uniqueid);
}

std::unique_ptr<juce::PluginDescription> jpluginwrapper_getdescriptionfromxmlfile(
    juce::AudioPluginFormat &format, const juce::String &fileOrIdentifier, const juce::String &name,
    int uniqueid)
{
    juce::KnownPluginList list;
    if (!scanlist_read(format, list))
        return nullptr;
    // A file that is not listed, or whose entry the format wants rescanned, fails this test, so
    // its stored description is not used here.
    if (list.isListingUpToDate(fileOrIdentifier, format)) {
        // A nonzero id settles the search: when no entry matches, the answer is null and the name
        // is not tried. Id 0 takes the first entry for the file.
        if (uniqueid != 0)
            return copy_of(list.getTypeForIdentifierString(
                                   jpluginwrapper_createidentifierstring(&format, fileOrIdentifier, uniqueid))
                               .get());
        if (auto d = list.getTypeForFile(fileOrIdentifier))
            return d;
    }
    // Here name is compared with the entries' file identifiers, not with their plug-in names, and
    // uniqueid no longer counts.
    if (list.isListingUpToDate(name, format))
        if (auto d = list.getTypeForFile(name))
            return d;
    if (fileOrIdentifier.startsWith(s_audiounit_prefix) && fileOrIdentifier.containsChar('/')) {
        // The slash stays in the tail: "AudioUnit:Synths/aumu,x,y" gives "/aumu,x,y", which also
        // finds "AudioUnit:Effects/aumu,x,y" but not an entry whose last part merely ends in the
        // same letters.
        const juce::String tail = fileOrIdentifier.fromFirstOccurrenceOf("/", true, false);
        for (const auto &d : list.getTypes())
            if (d.fileOrIdentifier.startsWith(s_audiounit_prefix) && d.fileOrIdentifier.endsWith(tail)
                && list.isListingUpToDate(d.fileOrIdentifier, format))
                return std::make_unique<juce::PluginDescription>(d);
    }
    return nullptr;
}

void jpluginwrapper_makeidtab(t_jpluginwrapper *x, const juce::OwnedArray<juce::PluginDescription> &candidates,
                              const juce::PluginDescription &chosen, bool fromscanlist,
                              const juce::String &fileOrIdentifier)
{
    name_ids pairs;
    if (candidates.size() >= 2) {
        for (const auto *d : candidates)
            pairs.emplace_back(d->name, d->deprecatedUid);
    } else {
        // The instance may be null; a shared container reported by either description is enough to
        // go on.
        juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
        // "isShell" in the list is the shared-container flag.
        if (!chosen.hasSharedContainer && !(instance && instance->getPluginDescription().hasSharedContainer))
            return;
        if (fromscanlist) {
            juce::KnownPluginList list;
            scanlist_read(*x->format, list);
            for (const auto &d : list.getTypes())
                if (d.fileOrIdentifier == fileOrIdentifier)
                    pairs.emplace_back(d.name, d.deprecatedUid);
        } else if (!x->pluginfile) {
            // Each type found also goes into the scan list, so a later creation can take the names
            // from there. The list file is rewritten once per type.
            juce::OwnedArray<juce::PluginDescription> inner;
            x->format->findAllTypesForFile(inner, fileOrIdentifier);
            for (const auto *d : inner) {
                jpluginwrapper_adddescriptiontoxmlfile(*x->format, *d);
                pairs.emplace_back(d->name, d->deprecatedUid);
            }
        }
    }
    // A single name needs no table. x->idtab then stays as it is, and jpluginwrapper_getidtab may
    // still ask the format.
    if (pairs.size() > 1)
        x->idtab = idtab_from(pairs);
}

hashtab *jpluginwrapper_getidtab(t_jpluginwrapper *x, hashtab **out)
{
    if (!x->idtab && !x->idtabasked && x->format) {
        const juce::String file = x->pluginfile && x->pluginfile->exists()
            ? x->pluginfile->getFullPathName()
            : juce::String::fromUTF8(x->title ? x->title->s_name : "");
        std::vector<MinimalPluginInfo> names;
        findAllNamesForFile(*x->format, names, file);
        if (names.size() > 1) {
            name_ids pairs;
            for (const auto &n : names)
                pairs.emplace_back(n.name, n.id);
            x->idtab = idtab_from(pairs);
        }
    }
    // Set on every call, even when a table exists or x has no format, so at most the first call
    // asks the format.
    x->idtabasked = 1;
    if (out)
        *out = x->idtab;
    return x->idtab;
}
