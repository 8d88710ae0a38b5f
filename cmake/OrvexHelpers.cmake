include(GoogleTest)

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
