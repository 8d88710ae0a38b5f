include(GoogleTest)

# Programs this build makes and the build or the tests start (the content generator, the
# development gateway, the player, the SDK example): on a cross build they run through the
# emulator (the toolchain's CMAKE_CROSSCOMPILING_EMULATOR), natively otherwise. ORVEX_EMULATOR is
# the list to put in front of a custom command; tests get the same words as one string, the
# compile definition ORVEX_EMULATOR (empty natively; testsupport::ProgramCommand puts it to use).
set(ORVEX_EMULATOR "")
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(ORVEX_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()
list(JOIN ORVEX_EMULATOR " " ORVEX_EMULATOR_STRING)

# orvex_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib...)
# One GoogleTest executable; every TEST becomes its own CTest case.
function(orvex_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    ORVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ORVEX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;ORVEX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# orvex_uncover_coroutines(DIR)
# clang 14 cannot put coverage counters into coroutines under ASan (the assembler stops with
# "Cannot represent a difference across sections"). In a fuzzing build every source file of the
# targets under DIR that holds a coroutine is therefore compiled without coverage; it keeps ASan
# and UBSan.
function(orvex_uncover_coroutines dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(sourceDir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      get_filename_component(file ${source} ABSOLUTE BASE_DIR ${sourceDir})
      if(NOT file MATCHES "\\.(cpp|cc)$" OR NOT EXISTS ${file})
        continue()
      endif()
      file(STRINGS ${file} coroutine REGEX "co_(await|return|yield)[ ;(]" LIMIT_COUNT 1)
      if(coroutine)
        set_property(SOURCE ${file} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
                     -fno-sanitize=fuzzer-no-link)
      endif()
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    orvex_uncover_coroutines(${subdir})
  endforeach()
endfunction()
