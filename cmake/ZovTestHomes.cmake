# Every test runs with a home folder of its own, below the build tree:
# whatever a test or a program it starts keeps for the user (preferences,
# the file database, logs, caches) lands there, never in the home folder of
# whoever runs the suite. The XDG folders are unset, so each follows from
# that HOME (a test that wants other folders sets them itself).
#
# Called at the end of the folder that registers the tests, so that it
# reaches every test there, those added later included, and comes after any
# property a test sets for itself.
function(zov_give_tests_homes)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        set(home ${CMAKE_BINARY_DIR}/test-homes/${test})
        file(MAKE_DIRECTORY ${home})
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
            HOME=set:${home}
            XDG_CONFIG_HOME=unset: XDG_DATA_HOME=unset: XDG_STATE_HOME=unset: XDG_CACHE_HOME=unset:
            XDG_DOCUMENTS_DIR=unset: XDG_DESKTOP_DIR=unset:)
        # A fresh home has no font cache: the font library then keeps what it
        # builds, which the leak check must not count as ours. A test with a
        # suppression list of its own keeps it.
        get_property(env TEST ${test} PROPERTY ENVIRONMENT)
        if(NOT env MATCHES "LSAN_OPTIONS=")
            set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                LSAN_OPTIONS=set:suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp)
        endif()
    endforeach()
endfunction()
