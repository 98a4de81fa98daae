# GoogleTest: the distro's libgtest natively; for the mingw build, compiled from the source the googletest package
# ships. Windows test executables run under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
if(CMAKE_CROSSCOMPILING)
  set(CFT_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source folder (package googletest)")
  if(NOT EXISTS "${CFT_GTEST_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "GoogleTest source not found in ${CFT_GTEST_SOURCE}: install googletest")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${CFT_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  set(CFT_TEST_LABELS unit wine)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/wine/wine-run.sh)
else()
  find_package(GTest REQUIRED)
  set(CFT_TEST_LABELS unit)
endif()

# One Wine prefix for every test that runs a Windows program, created by the first of them.
set(CFT_WINE_PREFIX "${PROJECT_SOURCE_DIR}/build/wineprefix" CACHE PATH "Wine prefix of the tests")

# cft_unit_test(<name> SOURCES ... LIBS ...): one GoogleTest executable, registered with CTest under <name>.
function(cft_unit_test name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest_main)
  cft_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${CFT_TEST_LABELS}" TIMEOUT 300
    ENVIRONMENT "CFT_WINE_PREFIX=${CFT_WINE_PREFIX}")
endfunction()
