// Hosting the test plug-ins as the engine does: a fresh preferences folder,
// an owner object answering "timeupdate" with a record, and direct calls.
#pragma once

#include "audio/plugins/jpluginwrapper.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "tests/ui/ui_services_fixture.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"

#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace zov_test {

// The owner's time-update record, laid out by byte offset.
struct time_record {
    // Zero-filled, so an offset that a test never puts a value at reads back as zero.
    unsigned char bytes[128] = {};
    // Copies the value byte by byte, so the offset need not be aligned for T. T fixes how many
    // bytes are written: put(8, 120.0) fills bytes 8 to 15, but put(8, 120) only 8 to 11. Offset
    // plus size must stay within 128; nothing checks it.
    template <typename T>
    void put(int offset, T value) { std::memcpy(bytes + offset, &value, sizeof value); }
};

// The engine's side of a wrapper.
struct plugin_owner {
    t_object ob;
    // Read in place through the "sr" attribute, so its type has to match the _sym_long given
    // there.
    t_atom_long sr;
    char legacytransport;
    // Borrowed: the owner neither copies nor frees it, so the record must outlive every call that
    // may read it.
    time_record *record;      // answered to "timeupdate"; null for none
    std::atomic<int> *gate;   // while 1, "timeupdate" waits (audio thread)
    std::atomic<int> *asked;  // counts "timeupdate"
    int changed_index;
    float changed_value;
};

// Counts the request before waiting at the gate, so a test can watch asked to learn that the
// caller has arrived, and only then change the gate to let it go on.
inline void owner_timeupdate(plugin_owner *x, void **record)
{
    if (x->asked)
        x->asked->fetch_add(1);
    // Spins until the gate holds something other than 1; the calling thread stays here as long as
    // nobody changes it.
    while (x->gate && x->gate->load() == 1)
        std::this_thread::yield();
    *record = x->record;
}

// Keeps the latest change only. An index still at -1, as set in owner_make, means none has
// arrived.
inline void owner_parameterchanged(plugin_owner *x, int32_t index, float value)
{
    x->changed_index = index;
    x->changed_value = value;
}

// Runs from object_new once the class is registered, since it finds the class by name. No C++
// constructor runs on the allocated memory, so a field added to plugin_owner needs its starting
// value here.
inline void *owner_make()
{
    auto *x = static_cast<plugin_owner *>(object_alloc(class_findbyname(gensym("nobox"), gensym("plugin_owner_test"))));
    x->sr = 48000;
    x->legacytransport = 0;
    x->record = nullptr;
    x->gate = nullptr;
    x->asked = nullptr;
    x->changed_index = -1;
    x->changed_value = -1;
    return x;
}

// The static initialiser registers the class on the first call, before object_new looks it up by
// name; later calls skip it and just make another owner.
inline void *owner_new()
{
    static t_class *c = [] {
        t_class *k = class_new("plugin_owner_test", fn_cast<method>(owner_make), nullptr, sizeof(plugin_owner),
                               nullptr, 0);
        class_addmethod(k, fn_cast<method>(owner_timeupdate), "timeupdate", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(owner_parameterchanged), "parameterchanged", ATOM_PRIVATE, 0);
        // Both attributes are bound by byte offset, so the type symbol has to agree with the
        // field: long for sr, char for legacytransport.
        class_addattr(k, attr_offset_new("sr", _sym_long, 0, nullptr, nullptr, offsetof(plugin_owner, sr)));
        class_addattr(k, attr_offset_new("legacytransport", _sym_char, 0, nullptr, nullptr,
                                         offsetof(plugin_owner, legacytransport)));
        class_register(gensym("nobox"), k);
        return k;
    }();
    (void)c;
    return object_new(gensym("nobox"), gensym("plugin_owner_test"));
}

// Lets a unique_ptr to void own any object of the kernel. Such a pointer cannot be dereferenced,
// so callers pass get() to the methods.
struct object_deleter {
    void operator()(void *x) const { if (x) object_free(x); }
};
using object_ptr = std::unique_ptr<void, object_deleter>;

inline std::string vst3_path(bool editor = true)
{
    return editor ? ZOV_TEST_VST3 : ZOV_TEST_VST3_NOEDITOR;
}

// Each test starts with a preferences folder of its own.
class PluginHostTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body. The wrapper class is registered
    // before any test can call make, which finds it by name.
    void SetUp() override
    {
        ui_services_init();
        jpluginwrapper_initclass();
        settings = preferences_folder();
        ASSERT_FALSE(settings.empty());
        owner.reset(owner_new());
    }

    // Borrowed from the fixture; tests use it to set the record, gate and counter, or to read the
    // last parameter change.
    plugin_owner *own() { return static_cast<plugin_owner *>(owner.get()); }

    // "jpluginwrapper" made as the engine makes it.
    object_ptr make(const char *format, const char *name, short path, const std::string &pathorid,
                    long uniqueid = 0)
    {
        // The constructor's arguments travel as untyped pointers, so the two integers are widened
        // through intptr_t first: path 3 is passed as the pointer value 3. The wrapper also gets
        // the owner, which must therefore live longer. A failed creation gives an empty
        // object_ptr, which tests check before use.
        return object_ptr(object_new(gensym("nobox"), gensym("jpluginwrapper"), gensym(format),
                                     const_cast<char *>(name), reinterpret_cast<void *>(static_cast<intptr_t>(path)),
                                     owner.get(), const_cast<char *>(pathorid.c_str()),
                                     reinterpret_cast<void *>(static_cast<intptr_t>(uniqueid))));
    }

    // The flag picks name and file together, so they cannot disagree. The file goes in as a full
    // path, with path id 0.
    object_ptr make_vst3(bool editor = true)
    {
        return make("VST3", editor ? "zovtestgain.vst3" : "zovtestgain_noeditor.vst3", 0, vst3_path(editor));
    }

    std::string scanlist() const { return settings + "/VST3_Scanned_64.xml"; }

    // Declared first and so destroyed last: the owner is freed while the folder still exists, and
    // members of a derived fixture, such as a wrapper, go before both.
    temp_home home;
    std::string settings; // the fresh preferences folder
    object_ptr owner;
};

// F must be the method's exact signature, because the cast checks nothing. The object is needed
// twice, once to find the method and once as its first argument: direct<F>(x, "name")(x, ...).
template <typename F>
F direct(void *x, const char *selector)
{
    return fn_cast<F>(object_method_direct_getmethod(x, gensym(selector)));
}

}

namespace zov_test {

// What the test plug-in's state says it saw, found inside the VST3 host's
// wrapping of it (an XML element "IComponent" with the state in base 64).
struct plugin_state {
    // While this is false the other fields hold only their defaults, so check it first.
    bool found = false;
    float gain = -1;
    int has = 0;
    double bpm = 0, ppq = 0, bar_start = 0, seconds = 0;
    int64_t samples = 0;
    int numerator = 0, denominator = 0, playing = 0;
};

// Unwraps the state in layers: binary to XML, the element's text to bytes, then a search for the
// marker. A layer that is missing ends with found still false.
inline plugin_state state_of(const juce::MemoryBlock &whole)
{
    plugin_state out;
    auto xml = juce::AudioProcessor::getXmlFromBinary(whole.getData(), static_cast<int>(whole.getSize()));
    if (!xml)
        return out;
    auto *component = xml->getChildByName("IComponent");
    if (!component)
        return out;
    juce::MemoryBlock raw;
    // This is JUCE's own base-64 form, with the byte count and a dot in front. Text without that
    // prefix leaves raw empty, and the loop below does not run.
    raw.fromBase64Encoding(component->getAllSubText());
    const auto *bytes = static_cast<const char *>(raw.getData());
    // The marker may sit behind other bytes, so each position is tried. Adding 4 to i, instead of
    // taking 4 from the size, keeps the unsigned arithmetic from wrapping when there are fewer
    // than four bytes.
    for (size_t i = 0; i + 4 <= raw.getSize(); ++i)
        if (std::memcmp(bytes + i, "ZTG1", 4) == 0) {
            // With the marker at byte 12, reading starts at 16. The stream uses raw's memory
            // without a copy. The reads below must keep this order and these widths, 60 bytes in
            // all; past the end they give zeros, though found is already true.
            juce::MemoryInputStream in(bytes + i + 4, raw.getSize() - i - 4, false);
            out.found = true;
            out.gain = in.readFloat();
            out.has = in.readInt();
            out.bpm = in.readDouble();
            out.ppq = in.readDouble();
            out.bar_start = in.readDouble();
            out.seconds = in.readDouble();
            out.samples = in.readInt64();
            out.numerator = in.readInt();
            out.denominator = in.readInt();
            out.playing = in.readInt();
            break;
        }
    return out;
}

// The whole state through "getpresetblobbase64".
inline juce::MemoryBlock blob_of(void *x, long bank = 1)
{
    // The method hands over a buffer that is freed here once decoded. No text gives an empty
    // block.
    unsigned long length = 0;
    char *text = nullptr;
    direct<void (*)(void *, long, unsigned long *, char **)>(x, "getpresetblobbase64")(x, bank, &length, &text);
    juce::MemoryBlock block;
    if (text) {
        block.fromBase64Encoding(juce::String::fromUTF8(text));
        sysmem_freeptr(text);
    }
    return block;
}

}
