# The version that a build carries: the project's version, then, in a git
# checkout, the commit's UTC time and the first ten digits of its hash
# (1.0.0+20270101214842.2095053abc). Two builds of one commit name the same
# version; a later commit names a greater one, so apt tells an upgrade from a
# downgrade. Changes not committed are not marked. Outside git, the project's
# version alone.
#
# Sets CLICKPASS_BUILD_VERSION, CLICKPASS_BUILD_DATE (the commit's time as
# Debian's changelog writes it) and makes clickpass::version, whose header
# clickpassversion.h defines it as a string for the C++ code. A new commit
# configures the tree again, so a tree never names an old commit.

set(CLICKPASS_BUILD_VERSION "${PROJECT_VERSION}")
# The date of the changelog's latest entry, in the form Debian's changelog
# has it: the commit's, or the time of configuring outside git.
string(TIMESTAMP CLICKPASS_BUILD_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 LC_ALL=C
        git log -1 --format=%cd.%H --date=format-local:%Y%m%d%H%M%S
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    RESULT_VARIABLE git_status
    OUTPUT_VARIABLE commit_stamp
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(git_status EQUAL 0 AND commit_stamp MATCHES "^([0-9]+)\\.([0-9a-f]+)$")
    string(SUBSTRING "${CMAKE_MATCH_2}" 0 10 short_hash)
    set(CLICKPASS_BUILD_VERSION "${PROJECT_VERSION}+${CMAKE_MATCH_1}.${short_hash}")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 LC_ALL=C
            git log -1 --format=%cd "--date=format-local:%a, %d %b %Y %H:%M:%S +0000"
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        OUTPUT_VARIABLE CLICKPASS_BUILD_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # What moves when a commit is made or checked out.
    foreach(git_path HEAD packed-refs)
        execute_process(COMMAND git rev-parse --git-path ${git_path}
                        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                        OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        list(APPEND moving_files ${file})
    endforeach()
    execute_process(COMMAND git symbolic-ref -q HEAD
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE branch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(branch)
        execute_process(COMMAND git rev-parse --git-path ${branch}
                        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                        OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        list(APPEND moving_files ${file})
    endif()
    foreach(file ${moving_files})
        get_filename_component(file "${file}" ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
        if(EXISTS "${file}")
            set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
        endif()
    endforeach()
endif()
message(STATUS "version of this build: ${CLICKPASS_BUILD_VERSION}")

# Rewritten only when the version changes, so that only what names it is
# compiled again.
set(version_header_dir ${CMAKE_BINARY_DIR}/generated/version)
set(version_header "#pragma once\n\n#define CLICKPASS_BUILD_VERSION \"${CLICKPASS_BUILD_VERSION}\"\n")
set(written_header "")
if(EXISTS ${version_header_dir}/clickpassversion.h)
    file(READ ${version_header_dir}/clickpassversion.h written_header)
endif()
if(NOT written_header STREQUAL version_header)
    file(WRITE ${version_header_dir}/clickpassversion.h "${version_header}")
endif()
add_library(clickpass_version INTERFACE)
add_library(clickpass::version ALIAS clickpass_version)
target_include_directories(clickpass_version INTERFACE ${version_header_dir})
