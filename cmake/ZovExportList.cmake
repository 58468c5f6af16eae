# Writes the program's dynamic list: the names it exports to the bundles it
# loads. They are the C names of the public headers (include/zov/) and of
# every declaration marked ZOV_API elsewhere (the embedding entry points);
# names the program does not define are left out by the linker. C++ names,
# the toolkit's among them, never match, so none is exported.
# FORM "version" writes the same names as a version script, for a shared
# library that exports them alone.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... [-DFORM=version] -P ZovExportList.cmake
file(GLOB public_headers "${SOURCE_DIR}/include/zov/*.h")
set(other_headers "")
foreach(folder app audio browsers core database graphics objects parameters patcher platform projects ui)
    file(GLOB_RECURSE found "${SOURCE_DIR}/${folder}/*.h")
    list(APPEND other_headers ${found})
endforeach()

set(names "")
foreach(header IN LISTS public_headers)
    file(READ "${header}" text)
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" words "${text}")
    list(APPEND names ${words})
endforeach()
foreach(header IN LISTS other_headers)
    file(STRINGS "${header}" lines REGEX "ZOV_API")
    foreach(line IN LISTS lines)
        string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" words "${line}")
        list(APPEND names ${words})
    endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)

if(FORM STREQUAL "version")
    set(list_text "{\n  global:\n")
else()
    set(list_text "{\n")
endif()
foreach(name IN LISTS names)
    string(APPEND list_text "    ${name};\n")
endforeach()
if(FORM STREQUAL "version")
    string(APPEND list_text "  local:\n    *;\n")
endif()
string(APPEND list_text "};\n")
# Unchanged contents keep the file's time, so the program is not linked again.
file(WRITE "${OUTPUT}.new" "${list_text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
