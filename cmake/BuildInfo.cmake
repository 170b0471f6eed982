# Values the build configuration record is filled with. Override any of them on the
# cmake command line (-DTARVEL_MSA_CLIENT_ID=..., -DTARVEL_FLAME_API_KEY=...).
find_package(Git QUIET)
set(TARVEL_GIT_COMMIT "")
set(TARVEL_GIT_TAG "GIT-NOTFOUND")
set(TARVEL_GIT_REFSPEC "GITDIR-NOTFOUND")
if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse HEAD
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE _commit
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _rc)
    if(_rc EQUAL 0)
        set(TARVEL_GIT_COMMIT "${_commit}")
    endif()
    execute_process(COMMAND "${GIT_EXECUTABLE}" symbolic-ref -q HEAD
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE _ref
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _rc)
    if(_rc EQUAL 0)
        set(TARVEL_GIT_REFSPEC "${_ref}")
    endif()
    execute_process(COMMAND "${GIT_EXECUTABLE}" describe --tags --abbrev=0
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE _tag
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _rc)
    if(_rc EQUAL 0)
        set(TARVEL_GIT_TAG "${_tag}")
    endif()
endif()

cmake_host_system_information(RESULT _kernel QUERY OS_RELEASE)
set(TARVEL_SYSTEM_VERSION "${_kernel}" CACHE STRING "Kernel release shown in the start-up log")
set(TARVEL_MSA_CLIENT_ID "" CACHE STRING "Default Microsoft client id (empty: users set their own)")
set(TARVEL_FLAME_API_KEY "" CACHE STRING "Default CurseForge API key (empty: users set their own)")
set(TARVEL_AUTHLIB_INJECTOR_URL
    "https://github.com/yushijinhun/authlib-injector/releases/download/v1.2.5/authlib-injector-1.2.5.jar"
    CACHE STRING "Where the authentication agent jar of custom-server accounts is downloaded from")
set(TARVEL_AUTHLIB_INJECTOR_SHA256 "" CACHE STRING
    "SHA-256 (hex) of that jar; empty: custom-server accounts cannot launch until it is set")
string(TIMESTAMP TARVEL_BUILD_DATE "%Y-%m-%d" UTC)
