# Builds both Debian packages, unpacks each with dpkg -x into a temporary root
# of its own and checks what they hold: the till package exactly the plugin,
# the example settings and Debian's files; nothing of either in a folder of
# the host; stripped binaries with their debug symbols in the -dbgsym
# packages; run paths that stay inside the devkit. Then the devkit's pos-host
# loads the till package's plugin, found in the till root by default, with the
# devkit's substitutes standing in for the host's libraries; the till's life
# with the package in a fresh dpkg root. Last, lintian on
# every package when it is installed. Run with cmake -P; see
# packaging/CMakeLists.txt: ARCH is the Debian architecture built for, QT_CORE
# the Qt library linked, EMULATOR what runs a program of that architecture
# here (empty: none needed), RELEASE_FLAGS the compiler flags the release
# gave for it, FORTIFIABLE_LIST lintian's list of the C functions that have a
# checked form, OBJDUMP the disassembler of that architecture.

foreach(input BUILD_DIR CPACK VERSION ARCH QT_CORE OBJDUMP)
    if(NOT DEFINED ${input})
        message(FATAL_ERROR "check_package.cmake needs -D${input}=...")
    endif()
endforeach()

string(RANDOM LENGTH 10 suffix)
set(work "${BUILD_DIR}/Testing/package-${suffix}")
file(MAKE_DIRECTORY "${work}")

macro(fail text)
    file(REMOVE_RECURSE "${work}")
    message(FATAL_ERROR "${text}")
endmacro()

macro(run_checked)
    execute_process(COMMAND ${ARGN}
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors
        TIMEOUT 240)
    if(NOT status EQUAL 0)
        fail("${ARGN} failed (${status}):\n${output}\n${errors}")
    endif()
endmacro()

run_checked(${CPACK} -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${work}/out")
file(GLOB made RELATIVE "${work}/out" "${work}/out/*.deb" "${work}/out/*.ddeb")
list(SORT made)
set(arch "${ARCH}")
set(expected_made
    clickpass-devkit-dbgsym_${VERSION}_${arch}.ddeb clickpass-devkit_${VERSION}_${arch}.deb
    clickpass-plugin-dbgsym_${VERSION}_${arch}.ddeb clickpass-plugin_${VERSION}_${arch}.deb)
if(NOT made STREQUAL expected_made)
    fail("expected the packages ${expected_made}, cpack made: ${made}")
endif()
set(plugin_deb "${work}/out/clickpass-plugin_${VERSION}_${arch}.deb")
set(devkit_deb "${work}/out/clickpass-devkit_${VERSION}_${arch}.deb")

# What each package holds, file by file (folders follow from them).
set(till_dir tillstore/cash/paysystems/clickpass)
set(devkit_dir opt/clickpass-devkit)
set(plugin_files
    ${till_dir}/clickpass.conf.example
    ${till_dir}/libclickpass.so
    usr/share/doc/clickpass-plugin/README.Debian
    usr/share/doc/clickpass-plugin/changelog.gz
    usr/share/doc/clickpass-plugin/copyright
    usr/share/lintian/overrides/clickpass-plugin)
set(devkit_files
    ${devkit_dir}/bin/clickpass-sandbox
    ${devkit_dir}/bin/pos-host
    ${devkit_dir}/lib/liblog4qt.so
    ${devkit_dir}/lib/libnolvoconfig.so
    ${devkit_dir}/lib/libnolvonetwork.so
    ${devkit_dir}/lib/libnolvotr.so
    ${devkit_dir}/lib/libprocessing.so
    usr/share/doc/clickpass-devkit/changelog.gz
    usr/share/doc/clickpass-devkit/copyright
    usr/share/lintian/overrides/clickpass-devkit)

foreach(package plugin devkit)
    set(root "${work}/${package}")
    run_checked(dpkg -x "${${package}_deb}" "${root}")
    file(GLOB_RECURSE held LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
    list(SORT held)
    if(NOT held STREQUAL ${package}_files)
        fail("clickpass-${package} holds:\n  ${held}\nexpected:\n  ${${package}_files}")
    endif()
    # The till's tree is the host's but for the plugin's own folder.
    foreach(file ${held})
        if(file MATCHES "^tillstore/" AND NOT file MATCHES "^${till_dir}/")
            fail("clickpass-${package} puts ${file} into a folder of the host")
        endif()
    endforeach()
endforeach()
if(EXISTS "${work}/plugin/${till_dir}/clickpass.conf")
    fail("the till package ships a settings file")
endif()

run_checked(dpkg-deb --field "${plugin_deb}" Maintainer Depends Description)
set(plugin_fields "${output}")
if(plugin_fields MATCHES "localhost" OR NOT plugin_fields MATCHES "Maintainer: [^<\n]+ <[^@>]+@[^>]+>")
    fail("no usable maintainer:\n${plugin_fields}")
endif()
# Whatever this release calls the package of the Qt library (libqt5core5a,
# libqt5core5t64, ...): the one that holds the library the build linked.
get_filename_component(qt_core_dir "${QT_CORE}" DIRECTORY)
run_checked(dpkg-query --search "${qt_core_dir}/libQt5Core.so.5")
string(REGEX MATCH "^[^:]+" qt_core_package "${output}")
if(NOT plugin_fields MATCHES "Depends:[^\n]*[ ,]${qt_core_package}([ ,\n]|$)")
    fail("the till package does not depend on ${qt_core_package}, which holds Qt:\n${plugin_fields}")
endif()
foreach(host_library libnolvoconfig libnolvonetwork libnolvotr liblog4qt)
    if(NOT plugin_fields MATCHES "${host_library}")
        fail("the till package's description does not name ${host_library}:\n${plugin_fields}")
    endif()
endforeach()

# The maintainer scripts, on a root of their own (DPKG_ROOT): a folder above
# the package's that was there before it comes back, with its mode, after dpkg
# took it away as empty; one that was not stays away; purge forgets the note.
set(folder_there_before_plugin tillstore)
set(folder_made_by_plugin tillstore/cash)
set(folder_there_before_devkit opt)
set(folder_made_by_devkit opt/clickpass-devkit)
foreach(package plugin devkit)
    set(scripts "${work}/${package}-control")
    set(fake "${work}/${package}-dpkg-root")
    run_checked(dpkg-deb --control "${${package}_deb}" "${scripts}")
    file(MAKE_DIRECTORY "${fake}/${folder_there_before_${package}}" "${fake}/var/lib")
    run_checked(chmod 0750 "${fake}/${folder_there_before_${package}}")
    run_checked(${CMAKE_COMMAND} -E env DPKG_ROOT=${fake} sh -e "${scripts}/preinst" install)
    file(MAKE_DIRECTORY "${fake}/${folder_made_by_${package}}")
    file(REMOVE_RECURSE "${fake}/${folder_there_before_${package}}")
    run_checked(${CMAKE_COMMAND} -E env DPKG_ROOT=${fake} sh -e "${scripts}/postrm" remove)
    run_checked(stat -c %a "${fake}/${folder_there_before_${package}}")
    if(NOT output MATCHES "^750")
        fail("clickpass-${package}'s postrm did not put back /${folder_there_before_${package}} as it was: ${output}")
    endif()
    if(EXISTS "${fake}/${folder_made_by_${package}}")
        fail("clickpass-${package}'s postrm made /${folder_made_by_${package}}, which it did not find")
    endif()
    run_checked(${CMAKE_COMMAND} -E env DPKG_ROOT=${fake} sh -e "${scripts}/postrm" purge)
    if(EXISTS "${fake}/var/lib/clickpass-${package}")
        fail("clickpass-${package}'s postrm purge left /var/lib/clickpass-${package}")
    endif()
endforeach()

run_checked(dpkg-deb --field "${devkit_deb}" Depends Recommends)
if(NOT output MATCHES "Depends:[^\n]* ca-certificates[ ,\n]" OR NOT output MATCHES "Recommends:[^\n]* curl")
    fail("the devkit does not bring what its steps need (ca-certificates, curl):\n${output}")
endif()

file(READ "${work}/plugin/${till_dir}/clickpass.conf.example" example)
if(NOT example MATCHES "\n;secretKey=" OR NOT example MATCHES "chmod 600")
    fail("the example settings lack the commented secret key or the chmod note")
endif()

string(REPLACE "+" "\\+" version_pattern "${VERSION}")
foreach(package plugin devkit)
    run_checked(gzip -dc "${work}/${package}/usr/share/doc/clickpass-${package}/changelog.gz")
    if(NOT output MATCHES "^clickpass \\(${version_pattern}\\) ")
        fail("the changelog's latest entry is not version ${VERSION}:\n${output}")
    endif()
endforeach()

# Binaries: stripped, their debug symbols under their build id in the package
# of debug symbols; run paths only relative to the devkit's own files.
set(binaries "${work}/plugin/${till_dir}/libclickpass.so")
foreach(file ${devkit_files})
    if(file MATCHES "^${devkit_dir}/")
        list(APPEND binaries "${work}/devkit/${file}")
    endif()
endforeach()
run_checked(dpkg-deb --contents "${work}/out/clickpass-plugin-dbgsym_${VERSION}_${arch}.ddeb")
set(debug_files "${output}")
run_checked(dpkg-deb --contents "${work}/out/clickpass-devkit-dbgsym_${VERSION}_${arch}.ddeb")
string(APPEND debug_files "${output}")
foreach(binary ${binaries})
    run_checked(readelf --sections --notes --dynamic "${binary}")
    if(output MATCHES "\\.debug_info|\\.symtab")
        fail("${binary} is not stripped")
    endif()
    if(NOT output MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
        fail("${binary} has no build id")
    endif()
    if(NOT debug_files MATCHES "/usr/lib/debug/\\.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}\\.debug")
        fail("no debug symbols for ${binary}")
    endif()
    string(REGEX MATCHALL "R(UN)?PATH\\)[^\n]*\\[[^]\n]*\\]" run_paths "${output}")
    if(binary MATCHES "libclickpass\\.so$")
        if(run_paths)
            fail("the plugin has a run path of its own: ${run_paths}")
        endif()
    elseif(NOT run_paths MATCHES "^R(UN)?PATH\\)[^[]*\\[\\$ORIGIN(/\\.\\./lib)?\\]$")
        fail("${binary} looks for libraries outside the devkit: ${run_paths}")
    endif()
endforeach()

# Hardening, ELF by ELF, as the release's flags give it: position-independent
# programs, full RELRO with BIND_NOW, the stack protector, the fortified C
# library calls, and CET on amd64 or BTI on arm64 where the flags ask for it.
# A binary is fortified when it calls a checked (__*_chk) function, or none
# that has one but read(), recv() and poll(): the compiler checks a call only
# where it knows the buffer's size, and ours (and cpp-httplib's) fill buffers
# sized at run time. The table goes to the test's output.
# What the binaries cannot show by themselves: a call the compiler proved
# safe, or a function with no array, leaves no trace of its protection.
# A tree built without the release's flags (a sanitizer tree) says so and
# is not judged by them; every other tree must have them.
if(NOT RELEASE_FLAGS)
    message(STATUS "hardening: not checked, this tree is built without the release's flags "
                   "(CLICKPASS_RELEASE_FLAGS is off, as in a sanitizer tree)")
elseif(NOT RELEASE_FLAGS MATCHES "-D_FORTIFY_SOURCE=[23]" OR
       NOT RELEASE_FLAGS MATCHES "-fstack-protector-strong")
    fail("the binaries were not compiled with the release's hardening flags: ${RELEASE_FLAGS}")
endif()
# Control-flow protection shows in the code, as a landing instruction at the
# entry of every function that can be called through a pointer, each one that
# the ELF exports among them (the C library's start files bring a few of
# their own); the ELF's own mark only where every object linked in, those
# start files too, carries it.
if(RELEASE_FLAGS MATCHES "-fcf-protection")
    set(control_flow_property "x86 feature: IBT, SHSTK")
    set(landing_instruction "[[:space:]]endbr(64|32)")
elseif(RELEASE_FLAGS MATCHES "-mbranch-protection=standard")
    set(control_flow_property "AArch64 feature: BTI, PAC")
    set(landing_instruction "[[:space:]](bti|paciasp)")
else()
    set(control_flow_property "")
endif()
set(fortifiable memcpy memmove memset strcpy stpcpy strncpy strcat strncat sprintf snprintf
                vsprintf vsnprintf printf fprintf vfprintf read fgets realpath wcscpy)
if(EXISTS "${FORTIFIABLE_LIST}")
    file(STRINGS "${FORTIFIABLE_LIST}" fortifiable REGEX "^[a-z_0-9]+$")
endif()
# One cell of the table's row; what is missing is named in the failure.
macro(judge name held)
    if("${${held}}" STREQUAL "none needed" AND DEFINED ${held}_cell)
        string(APPEND row " ${${held}_cell} |")
    elseif("${${held}}" STREQUAL "none needed")
        string(APPEND row " none needed |")
    elseif(${held})
        string(APPEND row " yes |")
    else()
        string(APPEND row " no |")
        list(APPEND missing ${name})
    endif()
endmacro()
if(NOT RELEASE_FLAGS)
    set(binaries_to_judge "")
else()
    set(binaries_to_judge ${binaries})
endif()
set(hardening_table "| ELF | PIE | RELRO | BIND_NOW | stack protector | FORTIFY | CET/BTI |\n")
string(APPEND hardening_table "| --- | --- | --- | --- | --- | --- | --- |\n")
foreach(binary ${binaries_to_judge})
    run_checked(readelf -W --file-header --program-headers --dynamic --notes --dyn-syms "${binary}")
    set(elf "${output}")
    set(row "")
    set(missing "")
    unset(fortify_cell)
    unset(control_flow_cell)
    if(binary MATCHES "/bin/")
        string(REGEX MATCH "\\(FLAGS_1\\)[^\n]* PIE" pie "${elf}")
        judge(PIE pie)
    else()
        string(APPEND row " (library) |")
    endif()
    string(REGEX MATCH "GNU_RELRO" relro "${elf}")
    judge(RELRO relro)
    string(REGEX MATCH "\\(FLAGS\\)[^\n]* BIND_NOW|\\(FLAGS_1\\)[^\n]* NOW" bind_now "${elf}")
    judge(BIND_NOW bind_now)
    # A library that calls nothing of the C library has no function the
    # protector guards (libnolvotr); the glue any shared object may import
    # does not count: unloading (__cxa_finalize) and, on arm64, the CPU
    # feature probe of the out-of-line atomics (__getauxval).
    string(FIND "${elf}" " UND __stack_chk_fail" guarded)
    string(REGEX MATCHALL " UND [A-Za-z_0-9]+@GLIBC_" libc_imports "${elf}")
    list(FILTER libc_imports EXCLUDE REGEX " UND (__cxa_finalize|__getauxval)@")
    if(guarded GREATER -1)
        set(stack_protector ON)
    elseif(NOT libc_imports)
        set(stack_protector "none needed")
    else()
        set(stack_protector OFF)
    endif()
    judge("stack protector" stack_protector)
    string(REGEX MATCH " UND __[a-z0-9_]+_chk(@|\n)" fortified "${elf}")
    set(unfortified "")
    set(sized_at_run_time "")
    foreach(function ${fortifiable})
        if(elf MATCHES " UND ${function}(@|\n)")
            if(function MATCHES "^(read|recv|poll)$")
                list(APPEND sized_at_run_time ${function})
            else()
                list(APPEND unfortified ${function})
            endif()
        endif()
    endforeach()
    if(fortified)
        set(fortify ON)
    elseif(unfortified)
        set(fortify OFF)
    elseif(sized_at_run_time)
        list(JOIN sized_at_run_time ", " sized_at_run_time)
        set(fortify "none needed")
        set(fortify_cell "on; sizes known at run time only (${sized_at_run_time})")
    else()
        set(fortify "none needed")
        set(fortify_cell "on; no call left to check")
    endif()
    judge("FORTIFY (calls ${unfortified})" fortify)
    if(control_flow_property)
        execute_process(COMMAND ${OBJDUMP} --disassemble --no-show-raw-insn "${binary}"
                        COMMAND grep -c -E "${landing_instruction}"
                        OUTPUT_VARIABLE landings OUTPUT_STRIP_TRAILING_WHITESPACE)
        string(REGEX MATCHALL "FUNC +GLOBAL +DEFAULT +[0-9]+ " exported "${elf}")
        list(LENGTH exported exported)
        if(exported LESS 10)
            set(exported 10)
        endif()
        string(FIND "${elf}" "${control_flow_property}" at)
        if(landings LESS exported)
            set(control_flow OFF)
        elseif(at GREATER -1)
            set(control_flow ON)
        else()
            set(control_flow "none needed")
            set(control_flow_cell "in the code; no ELF mark")
        endif()
        judge("control-flow protection" control_flow)
    else()
        string(APPEND row " (not in the flags) |")
    endif()
    get_filename_component(name "${binary}" NAME)
    string(APPEND hardening_table "| ${name} |${row}\n")
    if(missing)
        fail("${binary} is not hardened: no ${missing}\n${hardening_table}")
    endif()
endforeach()
if(RELEASE_FLAGS)
    message(STATUS "hardening (${ARCH}):\n${hardening_table}")
endif()

# The devkit's pos-host on the till package's plugin: --root names the till's
# tree, where the plugin is looked for and its settings read (there are none,
# so it keeps its defaults and sends nothing).
run_checked(${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen
    ${EMULATOR} "${work}/devkit/${devkit_dir}/bin/pos-host" --root "${work}/plugin" info)
string(JSON class_name ERROR_VARIABLE json_error GET "${output}" className)
if(json_error)
    fail("pos-host info did not print JSON: ${json_error}\n${output}")
endif()
string(JSON interface_id GET "${output}" iid)
string(JSON first_payment_type GET "${output}" paymentTypes 0)
string(JSON image_width GET "${output}" image width)
string(JSON scan_title GET "${output}" messages 0 id)
if(NOT class_name STREQUAL "ClickPass" OR NOT interface_id STREQUAL "ClickPass"
   OR NOT first_payment_type EQUAL 1 OR NOT image_width GREATER 0
   OR NOT scan_title STREQUAL "clickPassScanTitle")
    fail("unexpected pos-host info from the installed plugin:\n${output}")
endif()

# The till's life with the package, in a fresh dpkg root: upgrade from a
# package without journal, a payment killed in its confirmation reversed,
# downgrade, remove and purge with a payment left. Not where the binaries
# need an emulator: dpkg's own work is the same on every architecture.
if(EMULATOR)
    message(STATUS "life cycle: not run, the programs of ${ARCH} need ${EMULATOR}")
else()
    execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_package_life.sh
                            "${plugin_deb}" "${work}/devkit"
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors
                    TIMEOUT 240)
    if(status EQUAL 77)
        message(STATUS "life cycle: ${output}")
    elseif(NOT status EQUAL 0)
        fail("the package's life cycle failed (${status}):\n${output}\n${errors}")
    else()
        message(STATUS "life cycle:\n${output}")
    endif()
endif()

if(LINTIAN)
    # Every package, the -dbgsym ones too, with every tag lintian has,
    # pedantic and experimental ones among them: none may be left but those
    # overridden. An override that this lintian does not use (a release whose
    # lintian knows the tag no more) is only shown.
    file(GLOB all_packages "${work}/out/*.deb" "${work}/out/*.ddeb")
    run_checked(${LINTIAN} --fail-on error --pedantic --display-experimental --display-info
                ${all_packages})
    message(STATUS "lintian:\n${output}")
    string(REGEX MATCHALL "(^|\n)[EWIPX]: [^\n]*" tags "${output}")
    list(FILTER tags EXCLUDE REGEX ": (unused|mismatched)-override ")
    # A tree built without the release's flags (the sanitizer tree) is not
    # hardened by design; its hardening is judged in the release trees only.
    if(NOT RELEASE_FLAGS)
        list(FILTER tags EXCLUDE REGEX ": hardening-")
    endif()
    if(tags)
        string(REPLACE ";" "" tags "${tags}")
        fail("lintian finds:${tags}")
    endif()
else()
    message(STATUS "lintian is not installed: the packages are not linted")
endif()

file(REMOVE_RECURSE "${work}")
message(STATUS "the packages ${made} install and run")
