# Runs qtplugininfo on the plugin and checks the IID and class name it reads.
execute_process(COMMAND ${QTPLUGININFO} --full-json -f compact ${PLUGIN}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result
                TIMEOUT 30)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "qtplugininfo failed (${result}): ${errors}")
endif()
message(STATUS "qtplugininfo: ${output}")
foreach(expected [["IID":"ClickPass"]] [["className":"ClickPass"]])
    string(FIND "${output}" "${expected}" position)
    if(position EQUAL -1)
        message(FATAL_ERROR "missing ${expected} in: ${output}")
    endif()
endforeach()
