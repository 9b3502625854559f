# The Debian architecture built for and the release's own build flags for it.
#
# CLICKPASS_DEB_ARCH is what the compiler builds for, not what it runs on, so
# that a cross build is labelled and hardened as what it runs on.
#
# With CLICKPASS_RELEASE_FLAGS (the default but in sanitizer and fuzz trees),
# every target gets what dpkg-buildflags gives for that architecture with
# hardening=+all: PIE, full RELRO with BIND_NOW, the stack protector,
# _FORTIFY_SOURCE, and stack-clash and control-flow protection where the
# release uses them; its -ffile-prefix-map takes the source folder out of
# the debug information. They come before the build type's flags, as
# Debian's own packages have them.

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
                OUTPUT_VARIABLE clickpass_target_type OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND dpkg-architecture -t${clickpass_target_type} -qDEB_HOST_ARCH
                OUTPUT_VARIABLE CLICKPASS_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET RESULT_VARIABLE clickpass_arch_status)
if(NOT clickpass_arch_status EQUAL 0 OR NOT CLICKPASS_DEB_ARCH)
    message(FATAL_ERROR "dpkg-architecture (dpkg-dev) knows no Debian architecture for "
                        "${clickpass_target_type}")
endif()

if(CLICKPASS_SANITIZE OR CLICKPASS_FUZZ)
    set(clickpass_release_flags_default OFF)
else()
    set(clickpass_release_flags_default ON)
endif()
option(CLICKPASS_RELEASE_FLAGS "Build with the release's hardening flags (dpkg-buildflags)"
       ${clickpass_release_flags_default})
if(NOT CLICKPASS_RELEASE_FLAGS)
    return()
endif()

# One flag set of dpkg-buildflags (CXXFLAGS, CPPFLAGS, LDFLAGS) into VARIABLE.
function(clickpass_dpkg_buildflags set variable)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                DEB_HOST_ARCH=${CLICKPASS_DEB_ARCH} dpkg-buildflags --get ${set}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${set} failed for ${CLICKPASS_DEB_ARCH}")
    endif()
    set(${variable} "${flags}" PARENT_SCOPE)
endfunction()

clickpass_dpkg_buildflags(CXXFLAGS clickpass_cxx_flags)
clickpass_dpkg_buildflags(CPPFLAGS clickpass_cpp_flags)
clickpass_dpkg_buildflags(LDFLAGS clickpass_ld_flags)
set(CLICKPASS_RELEASE_CXX_FLAGS "${clickpass_cpp_flags} ${clickpass_cxx_flags}")
set(CLICKPASS_RELEASE_LD_FLAGS "${clickpass_ld_flags}")
string(PREPEND CMAKE_CXX_FLAGS "${CLICKPASS_RELEASE_CXX_FLAGS} ")
foreach(kind EXE SHARED MODULE)
    string(PREPEND CMAKE_${kind}_LINKER_FLAGS "${CLICKPASS_RELEASE_LD_FLAGS} ")
endforeach()
message(STATUS "Release flags for ${CLICKPASS_DEB_ARCH}: ${CLICKPASS_RELEASE_CXX_FLAGS}; "
               "linker: ${CLICKPASS_RELEASE_LD_FLAGS}")
