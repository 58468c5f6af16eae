# ZOV_LTO_CHECK: a build whose links fail when two translation units declare
# a function or a type differently. The compiler sees one unit at a time, so a
# stand-in or a call that repeats a prototype with other parameters still
# links and binds to the real definition; link-time optimisation merges every
# unit's symbols and compares their types. `make lto-check` builds `zov` so.
#
# Included after every target is defined: our libraries and programs compile
# with -flto (the toolkit's modules stay plain objects, they repeat none of
# our declarations), and every link promotes the two diagnostics to errors.
# No build type is needed: the diagnostics come from the symbol merging, so
# -O0 without debug information is the fastest check.
option(ZOV_LTO_CHECK "Fail the links when translation units declare a function or type differently" OFF)

if(ZOV_LTO_CHECK)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        message(FATAL_ERROR "ZOV_LTO_CHECK needs GCC (-Werror=lto-type-mismatch)")
    endif()
    if(ZOV_SANITIZE)
        message(FATAL_ERROR "ZOV_LTO_CHECK is a build of its own: configure it without ZOV_SANITIZE")
    endif()

    function(zov_lto_collect dir out)
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        foreach(sub IN LISTS subdirs)
            zov_lto_collect(${sub} more)
            list(APPEND targets ${more})
        endforeach()
        set(${out} ${targets} PARENT_SCOPE)
    endfunction()

    zov_lto_collect(${CMAKE_SOURCE_DIR} zov_lto_targets)
    foreach(target IN LISTS zov_lto_targets)
        get_target_property(type ${target} TYPE)
        if(target MATCHES "^zovjuce" OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        set_target_properties(${target} PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
        if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY)$")
            target_link_options(${target} PRIVATE -Werror=lto-type-mismatch -Werror=odr)
        endif()
    endforeach()
endif()
