# Makes moc look again when a source file appears or goes: without it, a header added to an
# existing build folder can be left un-moc'd (the generator's own dependencies miss new files).
function(tarvel_autogen_follows_sources target)
    string(MD5 listed "${ARGN}")
    set(record "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen.sources")
    set(recorded "")
    if(EXISTS "${record}")
        file(READ "${record}" recorded)
    endif()
    if(NOT recorded STREQUAL listed)
        file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
        file(WRITE "${record}" "${listed}")
    endif()
endfunction()

# tarvel_add_layer(<target> PUBLIC <libs...> PRIVATE <libs...>)
# One library per folder of the source tree, made of every source in it.
function(tarvel_add_layer target)
    cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE;EXTRA_SOURCES" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    list(APPEND sources ${ARG_EXTRA_SOURCES})
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    tarvel_autogen_follows_sources(${target} ${sources})
    # A layer still empty gets a placeholder so that the ones above can link it.
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(NOT sources)
        file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp" "// This layer has no sources yet.\n")
        target_sources(${target} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp")
    endif()
endfunction()

# Every tst_*.cpp in the calling folder is one test executable linked with <libs...>.
function(tarvel_add_tests_in_folder)
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
    foreach(source ${tests})
        get_filename_component(name "${source}" NAME_WE)
        tarvel_add_test(${name} SOURCES "${source}" LIBS ${ARGN} tarvel_testsupport)
    endforeach()
endfunction()
