// The audio engine's framework: Frameworks/ZovAudioAPI.framework beside the
// executable, loaded once and kept until shut-down. Each failure is one
// console row; start-up goes on without the audio objects.
#include "app/startup/startup.h"

#include "app/plugin/frameworks_folder.h"
#include "app/plugin/plugin_build.h"

#include "platform/bundle/bundle.h"
#include "zov/post.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Non-null from a successful load until ad_unload_sonra; it is also what turns a repeated load
// into a no-op.
platform_bundle *s_audio_bundle = nullptr;

// A plug-in looks in its own bundle, any other program beside its executable, found through the
// /proc link so that the working directory plays no part. A missing folder or a failed lookup
// gives an empty string, and the error codes keep the filesystem calls from throwing.
std::string frameworks_folder()
{
    std::error_code ec;
    if (zov_plugin_build()) {
        const std::string folder = plugin_frameworks_folder(zov_plugin_bundle_folder());
        return std::filesystem::is_directory(folder, ec) ? folder : std::string();
    }
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    const std::filesystem::path folder = exe.parent_path() / "Frameworks";
    return std::filesystem::is_directory(folder, ec) ? folder.string() : std::string();
}

} // namespace

void ad_load_sonra(void)
{
    if (s_audio_bundle)
        return;
    const std::string frameworks = frameworks_folder();
    if (frameworks.empty()) {
        post("unable to get frameworks URL to load audio lib!");
        return;
    }
    const std::string folder = frameworks + "/ZovAudioAPI.framework";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        post("unable to get URL for audio lib bundle!");
        return;
    }
    platform_bundle *bundle = platform_bundle_create(folder);
    std::string why;
    // The load is tried only if the bundle was created; either failure ends in the same console
    // row.
    if (!bundle || !platform_bundle_load(bundle, &why, true)) {
        platform_bundle_release(bundle);
        post("unable to create bundle for audio lib!");
        return;
    }
    // Kept before the init function is looked up, so even without that function the library stays
    // loaded and ad_unload_sonra releases it.
    s_audio_bundle = bundle;
    auto init = reinterpret_cast<void (*)(long)>(platform_bundle_function(bundle, "z_sysinit"));
    if (!init) {
        post("unable to get init function from audio lib!");
        return;
    }
    init(0);
}

void ad_unload_sonra(void)
{
    platform_bundle_release(s_audio_bundle);
    // Cleared so that a later ad_load_sonra loads afresh.
    s_audio_bundle = nullptr;
}
