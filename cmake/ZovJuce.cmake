# JUCE, the UI toolkit: Debian's module sources copied into the build tree,
# our numbered patches applied to the copy, and the modules compiled once
# into the library `zovjuce` that the program and every test link.
# The installed copy is never edited.

set(ZOV_JUCE_VERSION "7.0.5+ds-1")
set(ZOV_JUCE_MODULES_DIR "/usr/share/juce/modules" CACHE PATH "Debian's JUCE module sources")
set(ZOV_JUCE_PATCH_DIR "${CMAKE_SOURCE_DIR}/third_party/juce/7.0.5")
# juce_gui_extra: embedded X windows, the colour selector; juce_audio_basics: MIDI files;
# juce_audio_devices: the audio devices (ALSA and JACK).
set(ZOV_JUCE_MODULES juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_audio_basics juce_audio_devices)
set(ZOV_JUCE_COPY "${CMAKE_BINARY_DIR}/juce")
# juce_audio_processors: hosting VST3 plug-ins (the only format Linux builds).
list(APPEND ZOV_JUCE_MODULES juce_audio_processors)

find_path(ZOV_JUCE_CMAKE_DIR JUCEModuleSupport.cmake
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-7.0.5 /usr/lib/cmake/JUCE-7.0.5
    NO_DEFAULT_PATH)
if(NOT ZOV_JUCE_CMAKE_DIR)
    message(FATAL_ERROR "JUCE: JUCEModuleSupport.cmake not found; run scripts/install-deps")
endif()

# Sound files: Debian's copy of the module ships no codec sources, so FLAC and
# Ogg Vorbis go through the system's libFLAC, libvorbis and libogg, opened
# late: audio/soundfiles/codec_library.cpp defines the calls and forwards them.
list(APPEND ZOV_JUCE_MODULES juce_audio_formats)

execute_process(COMMAND dpkg-query -W -f=\${Version} juce-modules-source
    OUTPUT_VARIABLE juce_installed ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT juce_installed STREQUAL ZOV_JUCE_VERSION)
    message(FATAL_ERROR "JUCE: juce-modules-source ${ZOV_JUCE_VERSION} is needed, found '${juce_installed}'")
endif()

file(GLOB juce_patches CONFIGURE_DEPENDS "${ZOV_JUCE_PATCH_DIR}/[0-9][0-9][0-9][0-9]-*.patch")
list(SORT juce_patches)
set(juce_sums "${ZOV_JUCE_PATCH_DIR}/SHA256SUMS")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${juce_patches} ${juce_sums})

# What the copy is made from; a change of any of it makes a fresh copy.
set(juce_state "${ZOV_JUCE_VERSION}\n${ZOV_JUCE_MODULES_DIR}\n${ZOV_JUCE_MODULES}\n")
foreach(file IN LISTS juce_patches ITEMS ${juce_sums})
    file(SHA256 "${file}" sum)
    string(APPEND juce_state "${file} ${sum}\n")
endforeach()
set(juce_stamp "${ZOV_JUCE_COPY}/patched.stamp")
set(juce_old_state "")
if(EXISTS "${juce_stamp}")
    file(READ "${juce_stamp}" juce_old_state)
endif()

if(NOT juce_old_state STREQUAL juce_state)
    message(STATUS "JUCE: copying the modules and applying ${ZOV_JUCE_PATCH_DIR}")
    file(REMOVE_RECURSE "${ZOV_JUCE_COPY}")

    # Every file a patch changes must be the one the patch was made against.
    file(STRINGS "${juce_sums}" sum_lines)
    foreach(line IN LISTS sum_lines)
        if(line MATCHES "^([0-9a-f]+)  (.+)$")
            set("juce_sum_${CMAKE_MATCH_2}" "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    foreach(patch IN LISTS juce_patches)
        file(STRINGS "${patch}" old_names REGEX "^--- a/")
        foreach(name IN LISTS old_names)
            string(REGEX REPLACE "^--- a/([^\t\r]*).*$" "\\1" name "${name}")
            set(source "${ZOV_JUCE_MODULES_DIR}/${name}")
            if(NOT DEFINED "juce_sum_${name}")
                message(FATAL_ERROR "JUCE: ${name} (changed by ${patch}) is not listed in ${juce_sums}")
            endif()
            if(NOT EXISTS "${source}")
                message(FATAL_ERROR "JUCE: ${source} (changed by ${patch}) is missing")
            endif()
            file(SHA256 "${source}" sum)
            if(NOT sum STREQUAL "${juce_sum_${name}}")
                message(FATAL_ERROR "JUCE: ${source} does not match its sum in ${juce_sums}")
            endif()
        endforeach()
    endforeach()

    file(MAKE_DIRECTORY "${ZOV_JUCE_COPY}/modules")
    foreach(module IN LISTS ZOV_JUCE_MODULES)
        file(COPY "${ZOV_JUCE_MODULES_DIR}/${module}" DESTINATION "${ZOV_JUCE_COPY}/modules")
    endforeach()

    # The sources have CRLF line ends, which --binary keeps.
    foreach(patch IN LISTS juce_patches)
        execute_process(COMMAND patch --binary -p1 --forward --fuzz=0 --no-backup-if-mismatch -i "${patch}"
            WORKING_DIRECTORY "${ZOV_JUCE_COPY}/modules"
            RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            file(REMOVE_RECURSE "${ZOV_JUCE_COPY}")
            message(FATAL_ERROR "JUCE: ${patch} does not apply:\n${output}")
        endif()
    endforeach()
    file(WRITE "${juce_stamp}" "${juce_state}")
endif()

include("${ZOV_JUCE_CMAKE_DIR}/JUCEModuleSupport.cmake")
foreach(module IN LISTS ZOV_JUCE_MODULES)
    juce_add_module("${ZOV_JUCE_COPY}/modules/${module}")
endforeach()
# The graphics module names FreeType for its package: its headers are kept,
# the library is opened with the first call (graphics/libraries/draw_libraries.cpp).
set_property(TARGET pkgconfig_juce_graphics_LINUX_DEPS PROPERTY INTERFACE_LINK_LIBRARIES "")

find_package(Freetype REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(X11 REQUIRED)
# HTTPS requests go through curl.
find_package(CURL REQUIRED)

# The modules' sources compile here only: the module targets are linked
# privately, so no consumer compiles them again. The audio and MIDI devices
# are a library of their own (zovjuceaudio, below).
add_library(zovjuce ${ZOV_LIBRARY_TYPE})
set(juce_linked ${ZOV_JUCE_MODULES})
list(REMOVE_ITEM juce_linked juce_audio_devices)
target_link_libraries(zovjuce PRIVATE ${juce_linked})
target_include_directories(zovjuce SYSTEM PUBLIC "${ZOV_JUCE_COPY}/modules")
set(juce_available "")
foreach(module IN LISTS ZOV_JUCE_MODULES)
    list(APPEND juce_available "JUCE_MODULE_AVAILABLE_${module}=1")
endforeach()
# The library and its users must see one configuration: it shapes classes.
target_compile_definitions(zovjuce PUBLIC
    ${juce_available}
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    LINUX=1
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
    JUCE_DISABLE_JUCE_VERSION_PRINTING=1
    # ALSA and JACK devices; libjack is opened when JACK is first scanned.
    JUCE_ALSA=1
    JUCE_JACK=1
    JUCE_JACK_CLIENT_NAME="zov")
# JUCE is used under the GPL v3 (the project's licence), which lets the
# toolkit's splash screen go; only the library's own sources read it.
target_compile_definitions(zovjuce PRIVATE JUCE_DISPLAY_SPLASH_SCREEN=0)
target_compile_features(zovjuce PUBLIC cxx_std_17)
target_compile_definitions(zovjuce PUBLIC JUCE_INCLUDE_FLAC_CODE=0 JUCE_INCLUDE_OGGVORBIS_CODE=0)
# JUCE opens the X libraries with dlopen and closes them again at shut-down,
# which leaves the leak checker without their symbols: linked here in the
# sanitizer build, they stay. Elsewhere they are opened when first called.
# curl (and the TLS and directory libraries it stands on) is opened with the
# first web request instead: the program starts without loading it. So are
# FreeType, fontconfig and libpng, with the first of their calls
# (graphics/libraries/draw_libraries.cpp): their headers alone here.
target_sources(zovjuce PRIVATE ${CMAKE_SOURCE_DIR}/graphics/libraries/draw_libraries.cpp)
target_include_directories(zovjuce SYSTEM PUBLIC $<TARGET_PROPERTY:Freetype::Freetype,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:PNG::PNG,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(zovjuce PUBLIC JPEG::JPEG ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS} rt)
if(ZOV_SANITIZE)
    target_link_libraries(zovjuce PUBLIC
        X11::X11 X11::Xext X11::Xcursor X11::Xinerama X11::Xrandr X11::Xrender)
endif()
target_include_directories(zovjuce SYSTEM PRIVATE ${CURL_INCLUDE_DIRS})
# GCC 12 sees a dangling pointer in JUCE's ListenerList iterators, which
# unlink themselves before they go out of scope.
target_compile_options(zovjuce PRIVATE -Wno-dangling-pointer)
# The system's audio and MIDI devices (ALSA and JACK): the application's
# programs link them; the plug-in library runs on its host's devices and
# links neither them nor ALSA. The module's source alone: the rest of the
# toolkit comes from zovjuce, in the same configuration.
add_library(zovjuceaudio ${ZOV_LIBRARY_TYPE} "${ZOV_JUCE_COPY}/modules/juce_audio_devices/juce_audio_devices.cpp")
# libasound is opened when first called (audio/devices/alsa_library.cpp,
# compiled in beside the module's ALSA code): its headers alone here.
target_link_libraries(zovjuceaudio PUBLIC zovjuce PRIVATE ${CMAKE_DL_LIBS})
# The sequencer client's name, as other programs list its ports.
# Its transport source is the toolkit library's (audio/soundfiles/transport_source.cpp).
target_compile_definitions(zovjuceaudio PRIVATE JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_ALSA_MIDI_NAME="Zov"
    JUCE_AUDIO_TRANSPORT_SOURCE_APART=1)
target_compile_options(zovjuceaudio PRIVATE -Wno-dangling-pointer -Wno-deprecated-declarations)
# Plug-ins are hosted as VST3 only: the SDK of that format ships with the
# module; Audio Units and VST2 have none here.
target_compile_definitions(zovjuce PUBLIC JUCE_PLUGINHOST_VST3=1)
# Its curl code reads the download length through a call curl 7.55 deprecated.
target_compile_options(zovjuce PRIVATE -Wno-deprecated-declarations)
if(ZOV_SANITIZE)
    # UBSan more than doubles the modules' compile time; ASan stays.
    target_compile_options(zovjuce PRIVATE -fno-sanitize=undefined)
    target_compile_options(zovjuceaudio PRIVATE -fno-sanitize=undefined)
endif()
