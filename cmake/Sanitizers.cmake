# Instrumented trees.
#   ZVR_SANITIZE  every library, program and test under AddressSanitizer and
#                 UndefinedBehaviorSanitizer (the second tree of scripts/test.sh).
#   ZVR_FUZZ      the libFuzzer targets of fuzz/, Clang only (scripts/fuzz.sh);
#                 everything they link is instrumented for coverage as well.
option(ZVR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZVR_FUZZ "Build the libFuzzer targets of fuzz/ (Clang only)" OFF)

set(ZVR_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer)
if(ZVR_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "ZVR_FUZZ needs Clang: configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link ${ZVR_SANITIZER_FLAGS})
    add_link_options(${ZVR_SANITIZER_FLAGS})
elseif(ZVR_SANITIZE)
    add_compile_options(${ZVR_SANITIZER_FLAGS})
    add_link_options(${ZVR_SANITIZER_FLAGS})
endif()
