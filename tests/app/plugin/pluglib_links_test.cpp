// What the plug-in library brings into a host's process, read from the built
// files: every library it needs, the project's own followed through its run
// path. The host owns audio and MIDI, so none of them is, or defines, the
// system's device layers.
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct dynamic_section {
    std::vector<std::string> needed;
    std::vector<std::string> runpath;
    std::string flags;
};

// "[name]" of a readelf -d row.
std::string bracketed(const std::string &row)
{
    const size_t a = row.find('['), b = row.rfind(']');
    return a == std::string::npos || b == std::string::npos || b < a ? "" : row.substr(a + 1, b - a - 1);
}

dynamic_section read_dynamic(const std::filesystem::path &file)
{
    dynamic_section d;
    std::istringstream rows(zov_test::command_output("readelf -dW '" + file.string() + "' 2>/dev/null"));
    for (std::string row; std::getline(rows, row);) {
        if (row.find("(NEEDED)") != std::string::npos)
            d.needed.push_back(bracketed(row));
        else if (row.find("(RUNPATH)") != std::string::npos || row.find("(RPATH)") != std::string::npos) {
            std::istringstream dirs(bracketed(row));
            for (std::string dir; std::getline(dirs, dir, ':');) {
                if (dir.rfind("$ORIGIN", 0) == 0)
                    dir = file.parent_path().string() + dir.substr(7);
                d.runpath.push_back(dir);
            }
        }
        else if (row.find("(FLAGS)") != std::string::npos)
            d.flags += row;
    }
    return d;
}

struct closure {
    std::vector<std::filesystem::path> project; // the library itself and the project's libraries it needs
    std::set<std::string> needed;               // every name any of them needs
};

// The project's libraries are the ones found through a run path; the
// system's are only named.
closure link_closure(const std::filesystem::path &library)
{
    closure c;
    std::vector<std::filesystem::path> todo{library};
    std::set<std::string> seen;
    while (!todo.empty()) {
        const std::filesystem::path file = todo.back();
        todo.pop_back();
        if (!seen.insert(std::filesystem::canonical(file).string()).second)
            continue;
        c.project.push_back(file);
        const dynamic_section d = read_dynamic(file);
        for (const std::string &name : d.needed) {
            c.needed.insert(name);
            for (const std::string &dir : d.runpath)
                if (std::filesystem::exists(std::filesystem::path(dir) / name)) {
                    todo.push_back(std::filesystem::path(dir) / name);
                    break;
                }
        }
    }
    return c;
}

// Demangled names of what a library defines and exports.
std::string defined_names(const std::filesystem::path &file)
{
    return zov_test::command_output("nm -DC --defined-only '" + file.string() + "' 2>/dev/null");
}

TEST(pluglib_links, brings_no_system_audio_or_midi_device_layer)
{
    const closure c = link_closure(ZOV_PLUGLIB);
    for (const char *library : {"libasound.so.2", "libjack.so.0", "libzovaudiodevices.so", "libzovjuceaudio.so"})
        EXPECT_EQ(c.needed.count(library), 0u) << library;
    // The device classes and the toolkit's device types, wherever they could hide.
    static const char *const k_device_names[] = {
        " jaudiowrapper_initclass", " coremidi_initclass", "juce::AudioIODeviceType::",
        "juce::AudioDeviceManager::", "juce::MidiInput::", "juce::MidiOutput::",
    };
    for (const std::filesystem::path &file : c.project) {
        const std::string names = defined_names(file);
        for (const char *name : k_device_names)
            EXPECT_EQ(names.find(name), std::string::npos) << file << " defines " << name;
    }
}

// The bytes of a file's thread-local segment (PT_TLS), 0 without one.
long tls_segment_bytes(const std::filesystem::path &file)
{
    std::istringstream rows(zov_test::command_output("readelf -lW '" + file.string() + "' 2>/dev/null"));
    for (std::string row; std::getline(rows, row);) {
        std::istringstream fields(row);
        std::string type, offset, virt, phys, filesz, memsz;
        if (fields >> type >> offset >> virt >> phys >> filesz >> memsz && type == "TLS")
            return std::stol(memsz, nullptr, 16);
    }
    return 0;
}

// A library read at fixed offsets from the thread pointer has its whole
// thread-local segment placed in glibc's static TLS block; for libraries
// opened after start glibc 2.36 leaves about 1.7 KB there, shared with the
// host's other plug-ins. The engine's large per-thread tables are made on
// first use instead (thread_room.h).
TEST(pluglib_links, its_static_thread_local_segments_fit_what_glibc_leaves_a_late_library)
{
    constexpr long k_limit = 1536;
    long total = 0;
    std::string which;
    for (const std::filesystem::path &file : link_closure(ZOV_PLUGLIB).project)
        if (read_dynamic(file).flags.find("STATIC_TLS") != std::string::npos) {
            const long bytes = tls_segment_bytes(file);
            total += bytes;
            which += file.filename().string() + " " + std::to_string(bytes) + "\n";
        }
    EXPECT_GT(total, 0) << "the kernel's records are read at fixed offsets";
    EXPECT_LE(total, k_limit) << which;
}

// The check above reads the right things: the application's own device
// library defines what the plug-in library must not.
TEST(pluglib_links, the_programs_device_library_defines_the_device_layers)
{
    const std::string names = defined_names(ZOV_AUDIODEVICES);
    for (const char *name : {" jaudiowrapper_initclass", " coremidi_initclass"})
        EXPECT_NE(names.find(name), std::string::npos) << name;
    EXPECT_NE(defined_names(ZOV_JUCEAUDIO).find("juce::AudioDeviceManager::"), std::string::npos);
}

}
