# Helpers that every subsystem folder uses, so that one list of sources serves both builds:
# the Windows cross build (everything) and the native sanitizer build (only the
# platform-free sources and tests).
#
#   vy_library(<subsystem>
#       PORTABLE <platform-free sources>
#       WIN32    <sources that need Windows headers>
#       NATIVE   <host stand-ins of the Win32 sources, native build only>
#       DEPS     <libraries this one uses>
#       WIN32_DEPS <system libraries of the Win32 sources, e.g. ole32>)
# creates the static library vy_<subsystem>.
#
#   vy_test(<subsystem>
#       PORTABLE <platform-free test sources>
#       WIN32    <Win32-only test sources>
#       RESOURCES <.rc files compiled into the Windows test>
#       DEPS     <libraries under test>)
# creates one test executable test_<subsystem>; every test case becomes its own ctest entry.

function(vy_library name)
    cmake_parse_arguments(A "" "" "PORTABLE;WIN32;NATIVE;DEPS;WIN32_DEPS" ${ARGN})
    set(sources ${A_PORTABLE})
    if(VY_NATIVE)
        list(APPEND sources ${A_NATIVE})
    else()
        list(APPEND sources ${A_WIN32})
    endif()
    if(NOT sources)
        return()
    endif()
    add_library(vy_${name} STATIC ${sources})
    target_include_directories(vy_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    set(deps "")
    foreach(dep IN LISTS A_DEPS)
        if(TARGET ${dep} OR NOT dep MATCHES "^vy_")
            list(APPEND deps ${dep})
        endif()
    endforeach()
    target_link_libraries(vy_${name} PUBLIC ${deps} vy_build_flags)
    if(NOT VY_NATIVE AND A_WIN32_DEPS)
        target_link_libraries(vy_${name} PUBLIC ${A_WIN32_DEPS})
    endif()
    set_property(GLOBAL APPEND PROPERTY VY_LIBRARIES vy_${name})
endfunction()

function(vy_test name)
    cmake_parse_arguments(A "" "" "PORTABLE;WIN32;RESOURCES;DEPS" ${ARGN})
    set(sources ${A_PORTABLE})
    if(NOT VY_NATIVE)
        list(APPEND sources ${A_WIN32} ${A_RESOURCES})
    endif()
    if(NOT sources)
        return()
    endif()
    # A subsystem whose sources are all Win32 has no library in the native build.
    set(deps "")
    foreach(dep IN LISTS A_DEPS)
        if(TARGET ${dep} OR NOT dep MATCHES "^vy_")
            list(APPEND deps ${dep})
        endif()
    endforeach()
    add_executable(test_${name} ${sources})
    target_link_libraries(test_${name} PRIVATE ${deps} GTest::gtest_main GTest::gmock vy_build_flags)
    target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    # Test data beside the test sources, found through this definition.
    target_compile_definitions(test_${name} PRIVATE VY_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
    # Discovery runs at ctest time (the wine server is up then), not at build time.
    # A folder whose tests run whole programs may set VY_TEST_TIMEOUT (seconds) before.
    # A folder whose tests share one resource of the machine (wine's service manager) may set
    # VY_TEST_RESOURCE_LOCK: ctest then runs them one at a time, beside the other folders' tests.
    if(NOT VY_TEST_TIMEOUT)
        set(VY_TEST_TIMEOUT 120)
    endif()
    set(lock_property)
    if(VY_TEST_RESOURCE_LOCK)
        set(lock_property RESOURCE_LOCK ${VY_TEST_RESOURCE_LOCK})
    endif()
    gtest_discover_tests(test_${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${VY_TEST_TIMEOUT} LABELS ${name} ${lock_property})
endfunction()

# Source lists by file name, so that a folder's CMakeLists.txt names only its dependencies:
#   *_win32.cpp   needs Windows headers (Windows build only)
#   *_native.cpp  host stand-in of a Win32 source (native build only)
#   *.cpp         platform-free (both builds)
function(vy_sources_by_platform dir portable_var win32_var native_var)
    file(GLOB all CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(SORT all)
    set(portable "")
    set(win32 "")
    set(native "")
    foreach(f IN LISTS all)
        if(f MATCHES "_win32(_test)?\\.cpp$")
            list(APPEND win32 ${f})
        elseif(f MATCHES "_native(_test)?\\.cpp$")
            list(APPEND native ${f})
        else()
            list(APPEND portable ${f})
        endif()
    endforeach()
    set(${portable_var} ${portable} PARENT_SCOPE)
    set(${win32_var} ${win32} PARENT_SCOPE)
    set(${native_var} ${native} PARENT_SCOPE)
endfunction()

# The library of the calling folder, named after it: vy_subsystem(<name> DEPS ... WIN32_DEPS ...)
function(vy_subsystem name)
    cmake_parse_arguments(A "" "" "DEPS;WIN32_DEPS" ${ARGN})
    vy_sources_by_platform(${CMAKE_CURRENT_SOURCE_DIR} portable win32 native)
    vy_library(${name} PORTABLE ${portable} WIN32 ${win32} NATIVE ${native}
               DEPS ${A_DEPS} WIN32_DEPS ${A_WIN32_DEPS})
endfunction()

# The test executable of the calling folder (tests/<name>/): *_win32_test.cpp and *.rc only
# in the Windows build. vy_subsystem_test(<name> DEPS ...)
function(vy_subsystem_test name)
    cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
    vy_sources_by_platform(${CMAKE_CURRENT_SOURCE_DIR} portable win32 native)
    file(GLOB resources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.rc")
    if(VY_NATIVE)
        list(APPEND portable ${native})
    endif()
    vy_test(${name} PORTABLE ${portable} WIN32 ${win32} RESOURCES ${resources} DEPS ${A_DEPS})
endfunction()
