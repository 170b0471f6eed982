# tarvel_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One Qt Test executable registered with CTest, run headless.
# Offscreen GUI tests want a private runtime folder; without one Qt makes its own in /tmp.
set(TARVEL_TEST_RUNTIME_DIR "${PROJECT_BINARY_DIR}/test-runtime")
file(MAKE_DIRECTORY "${TARVEL_TEST_RUNTIME_DIR}")
file(CHMOD "${TARVEL_TEST_RUNTIME_DIR}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

function(tarvel_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    # Every test links the static layers whole; with their debug information each would weigh
    # over 100 MB, and the suite would fill the disk.
    target_link_options(${name} PRIVATE -Wl,--strip-debug)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=*.debug=false;XDG_RUNTIME_DIR=${TARVEL_TEST_RUNTIME_DIR}"
        TIMEOUT 300)
endfunction()
