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
#       [LABELS <label>...] [TIMEOUT <seconds>] [ENVIRONMENT <VAR=value>...])
function(clickpass_gtest target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "OWN_MAIN" "PREFIX;ONE_TEST;TIMEOUT"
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

    add_executable(${target} ${arg_SOURCES})
    target_link_libraries(${target} PRIVATE ${arg_LINK} GTest::gmock GTest::gtest)
    if(NOT arg_OWN_MAIN)
        target_link_libraries(${target} PRIVATE GTest::gtest_main)
    endif()
    # No test declares a Qt object of its own.
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    clickpass_strict(${target})

    if(DEFINED arg_ONE_TEST)
        add_test(NAME ${arg_ONE_TEST} COMMAND ${target})
        set(names ${arg_ONE_TEST})
        if(arg_LABELS)
            set_tests_properties(${names} PROPERTIES LABELS "${arg_LABELS}")
        endif()
        if(arg_TIMEOUT)
            set_tests_properties(${names} PROPERTIES TIMEOUT ${arg_TIMEOUT})
        endif()
        if(arg_ENVIRONMENT)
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
