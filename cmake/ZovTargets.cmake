# A program that hosts objects links the whole kernel and exports its symbols,
# so that bundles opened with dlopen find the interface by name.
function(zov_link_kernel target)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,zovkernel>")
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()

# A program that runs the application (zov itself, a host, their tests):
# the application's library, the toolkit and the kernel whole, with the
# embedding entry points (zfd_init ...) exported like the interface.
function(zov_link_application target)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,zovapp>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,zovtoolkit>")
    zov_link_kernel(${target})
endfunction()

# An external-object bundle NAME.zvo in the current binary folder: its
# information dictionary Contents/Info.plist and its executable
# Contents/Linux/NAME.so, an ELF shared object whose references to the
# object interface stay undefined until the host loads it.
#   zov_add_external(name source... [VERSION text] [PROPERTIES key value ...])
# PROPERTIES become the dictionary "ORVObjectProperties"; VERSION (the
# project's by default) the bundle's "CFBundleShortVersionString".
function(zov_add_external name)
    cmake_parse_arguments(PARSE_ARGV 1 ext "" "VERSION" "PROPERTIES")
    if(NOT ext_VERSION)
        set(ext_VERSION ${PROJECT_VERSION})
    endif()
    set(bundle ${CMAKE_CURRENT_BINARY_DIR}/${name}.zvo)
    add_library(${name} MODULE ${ext_UNPARSED_ARGUMENTS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/include)
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so"
        LIBRARY_OUTPUT_DIRECTORY ${bundle}/Contents/Linux)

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
    file(GENERATE OUTPUT ${bundle}/Contents/Info.plist CONTENT
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">
<plist version=\"1.0\">
<dict>
\t<key>CFBundleExecutable</key>
\t<string>${name}.so</string>
\t<key>CFBundleIdentifier</key>
\t<string>com.zov.external.${name}</string>
\t<key>CFBundlePackageType</key>
\t<string>iLaX</string>
\t<key>CFBundleShortVersionString</key>
\t<string>${ext_VERSION}</string>
\t<key>ORVObjectProperties</key>
\t<dict>
${properties}\t</dict>
</dict>
</plist>
")
endfunction()
