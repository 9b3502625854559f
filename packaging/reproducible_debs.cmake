# CPack's post-build script: rebuilds each package it made so that the same
# commit gives the same bytes wherever and whenever it is built. dpkg-deb
# sorts the members, owns them by root, dates the archive and clamps every
# file's time to SOURCE_DATE_EPOCH; md5sums is written anew from the paths as
# installed; a -dbgsym package gets the copyright and changelog that Debian
# requires of every package; binaries lose their .comment section and debug
# files are mode 0644.

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
    set(epoch "${CPACK_CLICKPASS_SOURCE_DATE_EPOCH}")
endif()
if(NOT epoch MATCHES "^[0-9]+$")
    string(TIMESTAMP epoch "%s" UTC)
    message(STATUS "no SOURCE_DATE_EPOCH and no commit: the packages are dated now")
endif()

macro(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed (${status}): ${errors}")
    endif()
endmacro()

foreach(package_file ${CPACK_PACKAGE_FILES})
    set(tree "${package_file}.tree")
    file(REMOVE_RECURSE "${tree}")
    run(dpkg-deb --raw-extract "${package_file}" "${tree}")
    execute_process(COMMAND dpkg-deb --field "${package_file}" Package
                    OUTPUT_VARIABLE package OUTPUT_STRIP_TRAILING_WHITESPACE)
    # As debhelper does it: the debug package's documents are those of the
    # package it depends on, through a link, and it holds nothing but debug files.
    if(package MATCHES "^(.+)-dbgsym$")
        file(MAKE_DIRECTORY "${tree}/usr/share/doc")
        file(CREATE_LINK "${CMAKE_MATCH_1}" "${tree}/usr/share/doc/${package}" SYMBOLIC)
    endif()

    file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/*")
    list(FILTER installed EXCLUDE REGEX "^DEBIAN/")
    list(SORT installed)
    # As dh_strip leaves them: no compiler's .comment in what runs, which
    # holds nothing the program needs.
    foreach(path ${installed})
        if(NOT IS_SYMLINK "${tree}/${path}" AND NOT path MATCHES "^usr/lib/debug/")
            file(READ "${tree}/${path}" magic LIMIT 4 HEX)
            if(magic STREQUAL "7f454c46")
                run(${CPACK_CLICKPASS_OBJCOPY} --remove-section=.comment "${tree}/${path}")
            endif()
        endif()
    endforeach()
    set(sums "")
    foreach(path ${installed})
        if(NOT IS_SYMLINK "${tree}/${path}")
            file(MD5 "${tree}/${path}" sum)
            string(APPEND sums "${sum}  ${path}\n")
        endif()
    endforeach()
    file(WRITE "${tree}/DEBIAN/md5sums" "${sums}")
    # The modes as packaged, whatever the umask of the extraction; debug
    # files are data that a debugger reads, never run.
    run(chmod -R u+rwX,go+rX,go-w "${tree}")
    file(GLOB_RECURSE debug_files "${tree}/usr/lib/debug/*.debug")
    if(debug_files)
        run(chmod 0644 ${debug_files})
    endif()

    file(REMOVE "${package_file}")
    run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
        dpkg-deb --root-owner-group --threads-max=1 -Zxz --build "${tree}" "${package_file}")
    file(REMOVE_RECURSE "${tree}")
endforeach()
