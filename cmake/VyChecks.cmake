# Checks of the whole source tree, included by the top CMakeLists.txt after VY_LAYERS is set.
#
# Layer order: a lower layer that includes a higher one stops the configuration, and the
# native build has the same check as a test, so that an include added since the last
# configuration fails the test run. The exceptions, one "<layer>><included path>" each:
set(VY_LAYER_EXCEPTIONS
)

include(${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
vy_check_layers("${PROJECT_SOURCE_DIR}" "${VY_LAYERS}" "${VY_LAYER_EXCEPTIONS}" vy_layer_violations)
if(vy_layer_violations)
    list(JOIN vy_layer_violations "\n  " vy_layer_text)
    message(FATAL_ERROR "A lower layer includes a higher one (order: ${VY_LAYERS}):\n  ${vy_layer_text}\n"
                        "Move the code to the right layer, or list a deliberate exception in cmake/VyChecks.cmake.")
endif()

if(VY_NATIVE AND VY_TESTS)
    string(REPLACE ";" "|" vy_layers_arg "${VY_LAYERS}")
    string(REPLACE ";" "|" vy_exceptions_arg "${VY_LAYER_EXCEPTIONS}")
    add_test(NAME checks.layer_order
             COMMAND ${CMAKE_COMMAND} -DVY_SOURCE_DIR=${PROJECT_SOURCE_DIR} "-DVY_LAYERS=${vy_layers_arg}"
                     "-DVY_LAYER_EXCEPTIONS=${vy_exceptions_arg}" -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
    # The tests of the test scripts and of the layer check itself.
    foreach(script IN ITEMS test_lib_test check_layers_test)
        add_test(NAME checks.${script} COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/tests/${script}.sh)
    endforeach()
    set_tests_properties(checks.layer_order checks.test_lib_test checks.check_layers_test
                         PROPERTIES TIMEOUT 120 LABELS checks)
endif()
