# Builds the Debian package, unpacks it into a temporary root with dpkg -x and
# runs the unpacked pos-host on the unpacked plugin, with no help from the
# build tree. Run with cmake -P; see packaging/CMakeLists.txt for the inputs.

foreach(input BUILD_DIR CPACK PACKAGE_PREFIX PLUGIN_DIR BIN_DIR)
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
file(GLOB debs "${work}/out/*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
    fail("expected one .deb, found: ${debs}")
endif()

run_checked(dpkg-deb --field ${debs} Package Depends)
if(NOT output MATCHES "Package: clickpass-plugin")
    fail("wrong package name:\n${output}")
endif()
foreach(runtime libqt5core5a libcurl4)
    if(NOT output MATCHES "${runtime}")
        fail("the package does not depend on ${runtime}:\n${output}")
    endif()
endforeach()

set(root "${work}/root")
run_checked(dpkg -x ${debs} "${root}")
set(prefix "${root}${PACKAGE_PREFIX}")
set(pos_host "${prefix}/${BIN_DIR}/pos-host")
foreach(installed "${pos_host}" "${prefix}/${BIN_DIR}/clickpass-sandbox"
        "${prefix}/${PLUGIN_DIR}/libclickpass.so" "${prefix}/${PLUGIN_DIR}/clickpass.conf.example")
    if(NOT EXISTS "${installed}")
        fail("not in the package: ${installed}")
    endif()
endforeach()

file(READ "${prefix}/${PLUGIN_DIR}/clickpass.conf.example" example)
if(NOT example MATCHES "\n;secretKey=" OR NOT example MATCHES "chmod 600")
    fail("the example settings lack the commented secret key or the chmod note")
endif()

# No run path may point back into the build tree (debug info may name it).
file(GLOB_RECURSE binaries "${prefix}/*.so" "${prefix}/${BIN_DIR}/*")
foreach(binary ${binaries})
    run_checked(readelf --dynamic "${binary}")
    string(REGEX MATCHALL "R(UN)?PATH[^\n]*" run_paths "${output}")
    string(FIND "${run_paths}" "${BUILD_DIR}" found)
    if(NOT found EQUAL -1)
        fail("${binary} looks for libraries in the build tree: ${run_paths}")
    endif()
endforeach()

# An empty till root: the plugin reads no settings and sends nothing.
file(MAKE_DIRECTORY "${work}/till")
run_checked(${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen
    "${pos_host}" --root "${work}/till" info)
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

file(REMOVE_RECURSE "${work}")
message(STATUS "package ${debs} installs and runs")
