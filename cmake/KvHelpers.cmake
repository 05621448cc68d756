# Shared build helpers: one static library per source folder, one GoogleTest
# executable per test folder, one program per benchmark.

# kv_add_library(NAME DIRS dir... [LINK lib...])
# Globs the .cpp files of the listed folders (not recursive). A layer whose
# folders hold no source yet becomes an INTERFACE library so that its
# dependants still configure.
function(kv_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LINK" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${dir_sources})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
  endif()
endfunction()

# kv_add_test_suite(NAME DIR dir... LINK lib... [INCLUDE dir...])
# Every .cpp in the listed tests/ folders goes into one executable; CTest
# discovers its cases. INCLUDE adds test folders whose shared fixtures the
# suite includes.
# Tests run headless and with the project's sanitizer suppressions.
function(kv_add_test_suite name)
  cmake_parse_arguments(ARG "" "" "DIR;LINK;INCLUDE" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIR})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${dir_sources})
  endforeach()
  if(NOT sources)
    return()
  endif()
  # Sanitizer options are built in: test discovery passes only one
  # environment variable through to the discovered tests.
  set(path_sources ${PROJECT_SOURCE_DIR}/tests/SanitizerOptions.cpp ${PROJECT_SOURCE_DIR}/tests/TestPaths.cpp)
  add_executable(${name} ${sources} ${path_sources})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(dir ${ARG_INCLUDE})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  endforeach()
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest_main GTest::gmock Threads::Threads)
  # The checkout's paths reach only these two files (see tests/TestPaths.h).
  set_source_files_properties(${path_sources} TARGET_DIRECTORY ${name} PROPERTIES COMPILE_DEFINITIONS
    "KV_TEST_BUILD_DIR=\"${PROJECT_BINARY_DIR}\";KV_TEST_SOURCE_DIR=\"${PROJECT_SOURCE_DIR}\"")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# kv_add_bench(NAME LINK lib...): bench/<NAME>.cpp, built only once it exists.
function(kv_add_bench name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  if(NOT EXISTS ${source})
    return()
  endif()
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} benchmark::benchmark Threads::Threads)
endfunction()
