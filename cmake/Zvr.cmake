# zvr_library(name [QT] [OBJECT] [DEPS libs...])
#   A static library of every *.cpp in the calling folder; with OBJECT, an
#   object library whose objects another library takes in. With QT, moc runs
#   and Qt Widgets is linked. Includes are written from the project root
#   ("helpers/Currency.h").
function(zvr_library name)
    cmake_parse_arguments(ARG "QT;OBJECT" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT sources)
        add_library(${name} INTERFACE ${headers})
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
        if(ARG_QT)
            target_link_libraries(${name} INTERFACE Qt6::Widgets)
        endif()
        return()
    endif()
    if(ARG_OBJECT)
        add_library(${name} OBJECT ${sources} ${headers})
    else()
        add_library(${name} STATIC ${sources} ${headers})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(ARG_QT)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
        target_link_libraries(${name} PUBLIC Qt6::Widgets)
    endif()
endfunction()

# zvr_tests(name [QT] [DEPS libs...])
#   One test program of every *.cpp in tests/ of the calling folder, run by
#   CTest. Fixtures are found through ZVR_TEST_DATA ("tests/data").
function(zvr_tests name)
    cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name}_tests ${sources})
    set_target_properties(${name}_tests PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_compile_definitions(${name}_tests PRIVATE
        ZVR_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
        ZVR_BIN_DIR="${ZVR_BIN_DIR}")
    target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
    if(ARG_QT)
        set_target_properties(${name}_tests PROPERTIES AUTOMOC ON)
        target_link_libraries(${name}_tests PRIVATE Qt6::Widgets)
    endif()
    include(GoogleTest)
    gtest_discover_tests(${name}_tests
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# zvr_benchmark(name sources...)
#   Left out with -DZVR_BENCHMARKS=OFF (the sanitizer tree of scripts/test.sh).
option(ZVR_BENCHMARKS "Build the benchmarks of bench/" ON)
function(zvr_benchmark name)
    if(NOT ZVR_BENCHMARKS OR NOT TARGET benchmark::benchmark)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# zvr_laptop_screen_tests(name filter)
#   The tests of the test program `name`_tests that `filter` names, once more
#   on the offscreen screens of laptops: 1024x768 and 1366x768 side by side.
function(zvr_laptop_screen_tests name filter)
    if(NOT TARGET ${name}_tests)
        return()
    endif()
    add_test(NAME ${name}.OnLaptopScreens COMMAND ${name}_tests --gtest_filter=${filter}
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set_tests_properties(${name}.OnLaptopScreens PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/recordmodel/widgets/testsupport/LaptopScreens.json")
endfunction()
