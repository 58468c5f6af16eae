// Preset-format table, preset files and base-64 state.
#include "audio/plugins/plugin_presets.h"

#include "zov/path.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <cstring>
#include <new>

// Null until jpluginwrapper_initpresetformatinfo has run; lookups before that find nothing.
hashtab *s_jpluginwrapper_presetformats = nullptr;

namespace {

// The first character lands in the highest byte: "AFxB" becomes 0x41467842. The array reference
// accepts only four-character literals, and the unsigned casts keep high characters from spreading
// sign bits.
constexpr uint32_t fourcc(const char (&code)[5]) noexcept
{
    return static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24
        | static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16
        | static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8
        | static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

// The table must exist already. Pass at most two presets, the size of the record's arrays. If
// memory runs out the format is simply not listed.
void add_format(const char *key, char hasbanks, const char *bankext, uint32_t banktype,
                std::initializer_list<std::pair<const char *, uint32_t>> presets)
{
    auto *info = static_cast<t_presetformatinfo *>(sysmem_newptr(sizeof(t_presetformatinfo)));
    if (!info)
        return;
    // Zeroes the counts, which the code below adds to, and leaves unused slots null.
    std::memset(info, 0, sizeof *info);
    info->hasbanks = hasbanks;
    if (bankext) {
        info->bankextensions[0] = gensym(bankext);
        info->banktypes[0] = banktype;
        info->bankcount = 1;
    }
    // Extension and type share one index, which readers of the record rely on.
    for (const auto &[extension, type] : presets) {
        info->presetextensions[info->presetcount] = gensym(extension);
        info->presettypes[info->presetcount] = type;
        ++info->presetcount;
    }
    // Flag 2: the table never frees the records.
    hashtab_storeflags(s_jpluginwrapper_presetformats, gensym(key), info, 2);
}

// The VST3 client's own preset data, taken or given.
struct Vst3PresetVisitor : juce::ExtensionsVisitor {
    // Set one of the two before passing the visitor to getExtensions. For an instance that is not
    // VST3 this callback is not made, and the taken block stays empty.
    juce::MemoryBlock *take = nullptr;
    const juce::MemoryBlock *give = nullptr;
    void visitVST3Client(const VST3Client &client) override
    {
        if (take)
            *take = client.getPreset();
        if (give)
            client.setPreset(*give);
    }
};

// Whole state for banks and for VST3, else the current program's.
bool whole_state(const t_jpluginwrapper *x, long bank)
{
    // Reading and restoring a blob both ask this, so the same bank value must be given each time
    // or the bytes go to the wrong kind of state.
    return bank != 0 || jpluginwrapper_isformat(x, "VST3");
}

void set_state(juce::AudioPluginInstance &instance, const juce::MemoryBlock &block, bool whole)
{
    if (whole)
        instance.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    else
        instance.setCurrentProgramStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

// The name with the extension, unless it ends with it already; dots at its
// end are dropped first.
juce::String final_name(const juce::String &name, const juce::String &extension)
{
    // The comparison heeds case. With ".fxp", "lead.fxp" stays, "lead.." becomes "lead.fxp" and
    // "lead.FXP" becomes "lead.FXP.fxp".
    if (name.endsWith(extension))
        return name;
    return name.trimCharactersAtEnd(".") + extension;
}

void write_file(const juce::String &name, short path, uint32_t type, const juce::MemoryBlock &state)
{
    // Tested before the file is created, so an instance that gives no state leaves no empty file
    // behind.
    if (state.isEmpty())
        return;
    t_filehandle f = nullptr;
    if (path_createsysfile(name.toRawUTF8(), path, type, &f) != 0 || !f)
        return;
    t_ptr_uint count = state.getSize();
    sysfile_write(f, &count, state.getData());
    sysfile_close(f);
}

} // namespace

void jpluginwrapper_initpresetformatinfo(void)
{
    // A table that could not be made stays null, so a later call tries again.
    if (s_jpluginwrapper_presetformats)
        return;
    s_jpluginwrapper_presetformats = hashtab_new(0);
    if (!s_jpluginwrapper_presetformats)
        return;
    add_format("VST", 1, "fxb", fourcc("AFxB"), {{"fxp", fourcc("AFxP")}});
    add_format("AudioUnit", 0, nullptr, 0, {{"aupreset", fourcc("AUps")}});
    // The order counts: saving takes the extension at index 1 for whole-state files.
    add_format("VST3", 0, nullptr, 0, {{"vstpreset", fourcc("V3p2")}, {"vst3preset", fourcc("V3ps")}});
}

// Null covers a missing table, a null name and an unknown format alike. The record belongs to the
// table, so callers must not free it.
t_presetformatinfo *jpluginwrapper_presetformat(t_symbol *formatname)
{
    void *info = nullptr;
    if (!s_jpluginwrapper_presetformats || !formatname
        || hashtab_lookup(s_jpluginwrapper_presetformats, formatname, &info) != 0)
        return nullptr;
    return static_cast<t_presetformatinfo *>(info);
}

// With zero here, jpluginwrapper_getpresetname finds every index out of range and answers null.
int getNumUserPresets(const juce::AudioPluginInstance &)
{
    return 0;
}

juce::String getUserPresetName(const juce::AudioPluginInstance &, int)
{
    return {};
}

void loadUserPreset(juce::AudioPluginInstance &, const juce::String &)
{
}

void saveUserPreset(juce::AudioPluginInstance &, const juce::String &, bool)
{
}

// This answer sends loading and saving down the file path for every instance.
bool savesUserPresets(const juce::AudioPluginInstance &)
{
    return false;
}

// which selects 0 for all kinds, 1 for banks and 2 for presets; other values give a count of 0.
// The caller's arrays need room for up to four entries, two of each kind.
void jpluginwrapper_presetfiletypes(t_jpluginwrapper *x, uint32_t *types, t_symbol **extensions, short *count,
                                    long which)
{
    if (!count)
        return;
    *count = 0;
    const t_presetformatinfo *info = x->presetformat;
    if (!info || !types || !extensions)
        return;
    int64_t n = 0;
    switch (which) {
    case 0: n = info->bankcount + info->presetcount; break;
    case 1: n = info->bankcount; break;
    case 2: n = info->presetcount; break;
    default: return;
    }
    if (n == 0)
        return;
    *count = static_cast<short>(n);
    // One index runs through both loops, so banks follow presets. For "VST" with which 0 the
    // result is fxp, then fxb, with a count of 2.
    long at = 0;
    if (which == 0 || which == 2)
        for (int64_t i = 0; i < info->presetcount; ++i, ++at) {
            types[at] = info->presettypes[i];
            extensions[at] = info->presetextensions[i];
        }
    // The count above adds banks without looking at hasbanks, so a record with banks must also
    // have that flag set, or the count would exceed the entries written.
    if ((which == 0 && info->hasbanks) || which == 1)
        for (int64_t i = 0; i < info->bankcount; ++i, ++at) {
            types[at] = info->banktypes[i];
            extensions[at] = info->bankextensions[i];
        }
}

// The format decides first, then the bank argument, which VST3 ignores. Each branch sets state,
// extension and type together, and one write at the end uses them.
void jpluginwrapper_savepresetfile(t_jpluginwrapper *x, const char *name, short path, long bank)
{
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    if (!name || !*name || !instance)
        return;
    const juce::String given = juce::String::fromUTF8(name);
    if (savesUserPresets(*instance)) {
        saveUserPreset(*instance, given, true);
        return;
    }
    const t_presetformatinfo *info = x->presetformat;
    if (!info)
        return;
    juce::MemoryBlock state;
    juce::String extension;
    uint32_t type = 0;
    if (jpluginwrapper_isformat(x, "VST3")) {
        type = info->presettypes[0];
        // The name chooses the content. "pad.vstpreset" gets the client's own preset data, while
        // "pad" gets the whole state and is saved as "pad.vst3preset".
        if (given.fromLastOccurrenceOf(".", true, false) == ".vstpreset") {
            Vst3PresetVisitor visitor;
            visitor.take = &state;
            instance->getExtensions(visitor);
            extension = ".vstpreset";
        } else {
            instance->getStateInformation(state);
            extension = juce::String(".") + info->presetextensions[1]->s_name;
        }
    } else if (bank != 0 && info->bankcount != 0) {
        instance->getStateInformation(state);
        type = info->banktypes[0];
        extension = juce::String(".") + info->bankextensions[0]->s_name;
    } else {
        // Also taken when a bank is asked of a format that has none, such as "AudioUnit".
        instance->getCurrentProgramStateInformation(state);
        type = info->presettypes[0];
        extension = juce::String(".") + info->presetextensions[0]->s_name;
    }
    write_file(final_name(given, extension), path, type, state);
}

void jpluginwrapper_loadpresetfile(t_jpluginwrapper *x, const char *name, short path, long bank)
{
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    if (!instance || !name)
        return;
    if (savesUserPresets(*instance)) {
        loadUserPreset(*instance, juce::String::fromUTF8(name));
        return;
    }
    t_filehandle f = nullptr;
    if (path_opensysfile(name, path, &f, 1) != 0 || !f)
        return;
    t_fileinfo info{};
    path_fileinfo(name, path, &info);
    // Stays zero if no size is reported; the read is then skipped and the block is empty.
    t_ptr_uint size = 0;
    sysfile_geteof(f, &size);
    juce::MemoryBlock block(size, true);
    t_ptr_uint count = size;
    if (size)
        sysfile_read(f, &count, block.getData());
    sysfile_close(f);
    // Trims the block to the count left by the read, so the zero filling past it is not handed to
    // the plug-in.
    block.setSize(count);
    if (jpluginwrapper_isformat(x, "VST3")) {
        // The type from the file information decides here, not the name as when saving. Client
        // preset data must go back through the client, since setStateInformation expects the form
        // that getStateInformation gave.
        if (info.type == fourcc("V3p2")) {
            Vst3PresetVisitor visitor;
            visitor.give = &block;
            instance->getExtensions(visitor);
        } else {
            set_state(*instance, block, true);
        }
        return;
    }
    // The caller must pass the bank value that fits the file, as its type is not looked at for
    // these formats.
    set_state(*instance, block, bank != 0);
}

void jpluginwrapper_getpresetblob_base64(t_jpluginwrapper *x, long bank, unsigned long *length, char **text)
{
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    if (!instance || !length || !text)
        return;
    juce::MemoryBlock state;
    if (whole_state(x, bank))
        instance->getStateInformation(state);
    else
        instance->getCurrentProgramStateInformation(state);
    // JUCE's own text form, with the byte count and a dot before the data. Only fromBase64Encoding
    // reads it back; a standard base-64 decoder does not.
    const juce::String encoded = state.toBase64Encoding();
    // Counts the closing zero, so a text of 10 characters reports a length of 11.
    const size_t size = std::strlen(encoded.toRawUTF8()) + 1;
    // The copy outlives the string and passes to the caller, who must release it with
    // sysmem_freeptr. On any early return both outputs keep their old values.
    auto *copy = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(size)));
    if (!copy)
        return;
    std::memcpy(copy, encoded.toRawUTF8(), size);
    *text = copy;
    *length = size;
}

void jpluginwrapper_setpresetblob_base64(t_jpluginwrapper *x, long bank, const char *text)
{
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    if (!instance || !text)
        return;
    juce::MemoryBlock block;
    block.fromBase64Encoding(juce::String::fromUTF8(text));
    // Expects text made with the same bank choice, so that a whole state is not restored as a
    // single program.
    set_state(*instance, block, whole_state(x, bank));
}

void jpluginwrapper_getpresetname(t_jpluginwrapper *x, long index, const char **name)
{
    if (!name)
        return;
    *name = nullptr;
    juce::AudioPluginInstance *instance = jpluginwrapper_instance(x);
    // Going through gensym gives a pointer that stays valid after the temporary string is gone;
    // the caller must not free it.
    if (instance && index >= 0 && index < getNumUserPresets(*instance))
        *name = gensym(getUserPresetName(*instance, static_cast<int>(index)).toRawUTF8())->s_name;
}
