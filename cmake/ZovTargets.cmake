# The project's libraries are static archives where only the program is
# built, and shared libraries in a tree with tests (ZOV_SHARED_LIBS), so that
# each library exists once there, however many test programs link it.
if(ZOV_SHARED_LIBS)
    set(ZOV_LIBRARY_TYPE SHARED)
else()
    set(ZOV_LIBRARY_TYPE STATIC)
endif()

# The link items for libraries taken whole: an archive whole (its weak
# stand-ins give way to the real definitions, its registrations run), a
# shared library as it is, since it always comes whole.
function(zov_whole out)
    set(items "")
    foreach(lib ${ARGN})
        if(ZOV_SHARED_LIBS)
            list(APPEND items ${lib})
        else()
            list(APPEND items "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
        endif()
    endforeach()
    set(${out} ${items} PARENT_SCOPE)
endfunction()

# A program that hosts objects links the whole kernel, so that bundles opened
# with dlopen find the interface by name: the program itself exports it where
# the kernel is an archive, the shared kernel does where it is one.
function(zov_link_kernel target)
    zov_whole(kernel zovkernel)
    target_link_libraries(${target} PRIVATE ${kernel})
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
    # A program may link a library without the one above it that fills some
    # of its calls (the application library without the toolkit): as with
    # archives, those calls are the ones such a program never makes.
    # Compiled as for a library, the program reads the kernel's variables
    # through the kernel's own storage: a position-independent executable
    # would copy them into itself, away from the kernel's internal aliases.
    if(ZOV_SHARED_LIBS)
        target_link_options(${target} PRIVATE -Wl,--allow-shlib-undefined)
        target_compile_options(${target} PRIVATE -fPIC)
    endif()
endfunction()

# A program that runs the application (zov itself, its tests): the
# application's library, the toolkit, the system's audio and MIDI devices and
# the kernel whole, with the embedding entry points (zfd_init ...) exported
# like the interface.
function(zov_link_application target)
    zov_whole(libs zovapp zovtoolkit zovaudiodevices)
    target_link_libraries(${target} PRIVATE ${libs})
    zov_link_kernel(${target})
endfunction()

# An external-object bundle BUNDLE.zvo in the current binary folder (BUNDLE
# is the target's name unless given: a class name such as "osc~" cannot name
# a target): its information dictionary Contents/Info.plist and its
# executable Contents/Linux/BUNDLE.so, an ELF shared object whose references
# to the object interface stay undefined until the host loads it.
#   zov_add_external(name source... [BUNDLE name] [VERSION text] [PROPERTIES key value ...] [DELIVERED] [EXTENSION])
# PROPERTIES become the dictionary "ORVObjectProperties"; VERSION (the
# project's by default) the bundle's "CFBundleShortVersionString".
# DELIVERED: a bundle the project ships goes into the programs' externals
# folder, ${ZOV_DELIVERED_EXTERNALS_DIR}, where their search path finds it
# by name, and the programs depend on it (zov_depend_on_delivered_externals).
# EXTENSION: delivered into the "extensions" folder instead, whose bundles
# start-up loads.
set(ZOV_DELIVERED_EXTERNALS_DIR ${CMAKE_BINARY_DIR}/app/bin/externals)
set(ZOV_DELIVERED_EXTENSIONS_DIR ${CMAKE_BINARY_DIR}/app/bin/extensions)
# The shared libraries bundles link (the matrix engine layer) live in the
# program's "Frameworks" folder, in every tree; a bundle's run path names it
# relative to the bundle ($ORIGIN), so the program's folder still works once
# moved away from the build tree.
set(ZOV_PROGRAM_FRAMEWORKS_DIR ${CMAKE_BINARY_DIR}/app/bin/Frameworks)
function(zov_add_external name)
    cmake_parse_arguments(PARSE_ARGV 1 ext "DELIVERED;EXTENSION" "VERSION;BUNDLE" "PROPERTIES")
    if(NOT ext_VERSION)
        set(ext_VERSION ${PROJECT_VERSION})
    endif()
    if(NOT ext_BUNDLE)
        set(ext_BUNDLE ${name})
    endif()
    if(ext_EXTENSION)
        set(bundle ${ZOV_DELIVERED_EXTENSIONS_DIR}/${ext_BUNDLE}.zvo)
        set_property(GLOBAL APPEND PROPERTY ZOV_DELIVERED_EXTERNALS ${name})
    elseif(ext_DELIVERED)
        set(bundle ${ZOV_DELIVERED_EXTERNALS_DIR}/${ext_BUNDLE}.zvo)
        set_property(GLOBAL APPEND PROPERTY ZOV_DELIVERED_EXTERNALS ${name})
    else()
        set(bundle ${CMAKE_CURRENT_BINARY_DIR}/${ext_BUNDLE}.zvo)
    endif()
    add_library(${name} MODULE ${ext_UNPARSED_ARGUMENTS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/include)
    file(RELATIVE_PATH frameworks ${bundle}/Contents/Linux ${ZOV_PROGRAM_FRAMEWORKS_DIR})
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME ${ext_BUNDLE}
        LIBRARY_OUTPUT_DIRECTORY ${bundle}/Contents/Linux
        BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN/${frameworks}")

    set(properties "")
    list(LENGTH ext_PROPERTIES count)
    math(EXPR odd "${count} % 2")
    if(odd)
        message(FATAL_ERROR "zov_add_external(${name}): PROPERTIES takes key and value pairs")
    endif()
    while(ext_PROPERTIES)
        list(POP_FRONT ext_PROPERTIES key value)
        foreach(text key value)
            string(REPLACE "&" "&amp;" ${text} "${${text}}")
            string(REPLACE "<" "&lt;" ${text} "${${text}}")
            string(REPLACE ">" "&gt;" ${text} "${${text}}")
        endforeach()
        string(APPEND properties "\t\t<key>${key}</key>\n\t\t<string>${value}</string>\n")
    endwhile()
    zov_info_plist(${bundle} ${ext_BUNDLE}.so com.zov.external.${name} iLaX ${ext_VERSION}
        "\t<key>ORVObjectProperties</key>\n\t<dict>\n${properties}\t</dict>\n")
endfunction()

# Each program that exists depends on every delivered bundle: called once
# every folder has registered its bundles.
function(zov_depend_on_delivered_externals)
    get_property(delivered GLOBAL PROPERTY ZOV_DELIVERED_EXTERNALS)
    if(NOT delivered)
        return()
    endif()
    foreach(program ${ARGN})
        if(TARGET ${program})
            add_dependencies(${program} ${delivered})
        endif()
    endforeach()
endfunction()

# A bundle's information dictionary FOLDER/Contents/Info.plist: its
# executable, identifier, package type and version, then EXTRA (keys and
# values already written out).
function(zov_info_plist folder executable identifier type version extra)
    file(GENERATE OUTPUT ${folder}/Contents/Info.plist CONTENT
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">
<plist version=\"1.0\">
<dict>
\t<key>CFBundleExecutable</key>
\t<string>${executable}</string>
\t<key>CFBundleIdentifier</key>
\t<string>${identifier}</string>
\t<key>CFBundlePackageType</key>
\t<string>${type}</string>
\t<key>CFBundleShortVersionString</key>
\t<string>${version}</string>
${extra}</dict>
</plist>
")
endfunction()

# A program that calls the audio engine directly (its tests) links the
# framework's library and finds it in the framework's folder.
function(zov_link_audioapi target)
    # Where the framework leaves its references to the program (archives),
    # the program provides the sound-file calls its offline file makes.
    zov_whole(sound zovsoundfile)
    target_link_libraries(${target} PRIVATE ZovAudioAPI ${sound})
    set_property(TARGET ${target} APPEND PROPERTY BUILD_RPATH ${ZOV_AUDIOAPI_FRAMEWORK}/Contents/Linux)
endfunction()
