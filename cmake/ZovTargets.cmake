# A program that hosts objects links the whole kernel and exports its symbols,
# so that bundles opened with dlopen find the interface by name.
function(zov_link_kernel target)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,zovkernel>")
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()
