include(GoogleTest)

# Registers a GoogleTest executable: its sources and libraries, strict
# warnings, and its tests.
#
#   clickpass_gtest(<target>
#       SOURCES <file>...
#       [LINK <library>...]        beside GoogleTest and GoogleMock
#       [OWN_MAIN]                 main() comes from SOURCES or LINK, not gtest_main
#       [PREFIX <prefix>]          each test is found in the executable and named
#                                  <prefix>Suite.Test ...
#       [ONE_TEST <name>]          ... or the whole executable is the one test <name>,
#                                  for a table that is judged as a whole
#       [SHARDS <count>]           with ONE_TEST: <count> tests <name>.<i>of<count>,
#                                  each a share of the table, so that ctest can
#                                  run them side by side
#       [LABELS <label>...]        the area's labels; unit when none is given
#       [TIMEOUT <seconds>] [ENVIRONMENT <VAR=value>...])
function(clickpass_gtest target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "OWN_MAIN" "PREFIX;ONE_TEST;SHARDS;TIMEOUT"
                          "SOURCES;LINK;LABELS;ENVIRONMENT")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR
            "clickpass_gtest(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT arg_SOURCES)
        message(FATAL_ERROR "clickpass_gtest(${target}): no SOURCES")
    endif()
    if(DEFINED arg_PREFIX AND DEFINED arg_ONE_TEST OR
       NOT DEFINED arg_PREFIX AND NOT DEFINED arg_ONE_TEST)
        message(FATAL_ERROR "clickpass_gtest(${target}): give either PREFIX or ONE_TEST")
    endif()
    if(NOT arg_LABELS)
        set(arg_LABELS unit)
    endif()

    add_executable(${target} ${arg_SOURCES})
    target_link_libraries(${target} PRIVATE ${arg_LINK} GTest::gmock GTest::gtest)
    if(NOT arg_OWN_MAIN)
        target_link_libraries(${target} PRIVATE GTest::gtest_main)
    endif()
    # No test declares a Qt object of its own.
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    clickpass_strict(${target})
    # The code under test keeps the build type's optimisation; the tests' own
    # code, mostly GoogleTest's templates, compiles in half the time without
    # (and so without the fortified calls, which need it; it never ships).
    target_compile_options(${target} PRIVATE -O0 -U_FORTIFY_SOURCE)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 4)

    if(DEFINED arg_SHARDS AND NOT DEFINED arg_ONE_TEST)
        message(FATAL_ERROR "clickpass_gtest(${target}): SHARDS goes with ONE_TEST")
    endif()

    if(DEFINED arg_ONE_TEST)
        if(NOT DEFINED arg_SHARDS)
            add_test(NAME ${arg_ONE_TEST} COMMAND ${target})
            set(names ${arg_ONE_TEST})
        else()
            set(names)
            math(EXPR last "${arg_SHARDS} - 1")
            foreach(index RANGE ${last})
                math(EXPR number "${index} + 1")
                set(name ${arg_ONE_TEST}.${number}of${arg_SHARDS})
                add_test(NAME ${name} COMMAND ${target})
                set(environment ${arg_ENVIRONMENT} GTEST_TOTAL_SHARDS=${arg_SHARDS}
                    GTEST_SHARD_INDEX=${index})
                set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
                list(APPEND names ${name})
            endforeach()
        endif()
        set_tests_properties(${names} PROPERTIES LABELS "${arg_LABELS}")
        if(arg_TIMEOUT)
            set_tests_properties(${names} PROPERTIES TIMEOUT ${arg_TIMEOUT})
        endif()
        if(arg_ENVIRONMENT AND NOT DEFINED arg_SHARDS)
            set_tests_properties(${names} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
        endif()
        return()
    endif()

    # Properties of discovered tests travel as one flat list: one value each.
    set(properties)
    foreach(property LABELS ENVIRONMENT)
        list(LENGTH arg_${property} count)
        if(count GREATER 1)
            message(FATAL_ERROR "clickpass_gtest(${target}): one value of ${property} per target")
        endif()
        if(count EQUAL 1)
            list(APPEND properties ${property} ${arg_${property}})
        endif()
    endforeach()
    if(arg_TIMEOUT)
        list(APPEND properties TIMEOUT ${arg_TIMEOUT})
    endif()
    gtest_discover_tests(${target} TEST_PREFIX "${arg_PREFIX}" NO_PRETTY_VALUES
                         DISCOVERY_TIMEOUT 30 PROPERTIES ${properties})
endfunction()
