# Shared build helpers: one static library per source folder, one GoogleTest
# executable per test folder, one program per benchmark.

# Sources compile in batches: one generated file per batch includes several
# of a target's .cpp files, so that the headers they share are parsed, and
# the inline and template code they share is compiled, once per batch
# instead of once per file; with the sanitizers most of a file's compile time
# is spent on that shared code. A file's batch follows from a hash of its
# path and the number of batches is a power of two: adding a file moves no
# other file, and when the number doubles each batch only splits. The batch
# includes name files relative to the checkout, so clones elsewhere share
# the compiler cache's objects.
# Files whose file-local names (anonymous namespaces, statics, macros)
# clash with a batch neighbour's compile on their own: a clash shows as a
# redefinition or ambiguity error "In file included from ...batchN.cpp".
# A new or changed file can meet such a neighbour, merges among them: list
# it here, or give its file-local names a less common spelling.
# -DKV_BATCHES=OFF compiles every file on its own, to build at once past a
# clash or to rule batching out when a fault looks odd.
set(KV_BUILT_ALONE
  core/TimeStampText.cpp
  dm/CRepairerRecords.cpp
  dm/TimeCompression.cpp
  exchange/mdfimport/InterpretedSignalImportScan.cpp
  kelvora-app/dialogs/CVisOptionPage.cpp
  kelvora-app/importui/CImportDlg.cpp
  kelvora-app/importui/CImportErrorDlg.cpp
  kelvora-app/importui/CImportMessageListBox.cpp
  kelvora-app/importui/CNamespacePage.cpp
  kelvora-app/importui/NamespaceImages.cpp
  kelvora-app/shell/CMainFrameLayout.cpp
  tests/app/flags/FlagSnappingTest.cpp
  tests/app/toolboxes/MeasureToolBoxTest.cpp
  tests/app/toolboxes/PropertyToolBoxTest.cpp
  tests/app/toolboxes/SignalToolBoxTest.cpp
  tests/app/toolboxes/VideoToolBoxTest.cpp
  tests/app/views/graph/VisGraphThreadingTest.cpp
  tests/app/views/table/TablePrintTest.cpp
  tests/dm/RepairCrashFilesTest.cpp
  tests/dm/RepairDamageTableTest.cpp
  tests/dm/SignalReadTest.cpp
  tests/platform/OnePixelPenTest.cpp
  tests/signals/SampleAccessTest.cpp
  tests/signals/SampleMarkerTest.cpp
  tests/signals/VideoFrameGrabberTest.cpp
)

# kv_add_batched_sources(TARGET source...): adds the sources in batches of
# about six to twelve files; one batch per target when there are fewer.
function(kv_add_batched_sources target)
  set(alone)
  set(batched)
  foreach(source ${ARGN})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    if(relative IN_LIST KV_BUILT_ALONE OR relative MATCHES "^\\.\\.")
      list(APPEND alone ${source})
    else()
      list(APPEND batched ${relative})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2 OR NOT KV_BATCHES)
    target_sources(${target} PRIVATE ${ARGN})
    return()
  endif()
  math(EXPR most "${count} / 6")
  set(batches 1)
  math(EXPR twice "${batches} * 2")
  while(twice LESS_EQUAL most)
    set(batches ${twice})
    math(EXPR twice "${batches} * 2")
  endwhile()
  list(SORT batched)
  set(batch_files)
  math(EXPR last "${batches} - 1")
  foreach(batch RANGE ${last})
    set(content_${batch} "// Generated: one batch of ${target}'s sources.\n")
  endforeach()
  foreach(relative ${batched})
    string(MD5 hash "${relative}")
    string(SUBSTRING "${hash}" 0 6 hash)
    math(EXPR batch "0x${hash} % ${batches}")
    string(APPEND content_${batch} "#include \"${relative}\"\n")
  endforeach()
  foreach(batch RANGE ${last})
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}.batches/batch${batch}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "${content_${batch}}" @ONLY)
    list(APPEND batch_files ${file})
  endforeach()
  list(TRANSFORM batched PREPEND ${PROJECT_SOURCE_DIR}/)
  # The batched files stay in the target for editors; only the batches compile.
  set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
  # GCC takes a file-local type in an included file for one in a header.
  set_source_files_properties(${batch_files} PROPERTIES
    COMPILE_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  target_sources(${target} PRIVATE ${batch_files} ${batched} ${alone})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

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
    add_library(${name} STATIC)
    kv_add_batched_sources(${name} ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
  endif()
endfunction()

# kv_add_test_suite(NAME DIR dir... LINK lib... [INCLUDE dir...] [CTEST_DIR dir])
# Every .cpp in the listed tests/ folders goes into one executable; CTest
# runs each of its suites (kv_discover_test_suites). INCLUDE adds test
# folders whose shared fixtures the suite includes. CTEST_DIR puts the
# suites into a CTest folder of their own instead of the build's test run.
# Tests run headless and with the project's sanitizer suppressions; the test
# main (tests/TestMain.cpp) runs the cases in a watched child process with a
# scratch folder of its own.
function(kv_add_test_suite name)
  cmake_parse_arguments(ARG "" "CTEST_DIR" "DIR;LINK;INCLUDE" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIR})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${dir_sources})
  endforeach()
  if(NOT sources)
    return()
  endif()
  # The checkout's paths reach only TestPaths.cpp and SanitizerOptions.cpp
  # (see tests/TestPaths.h).
  set(path_definitions "KV_TEST_BUILD_DIR=\"${PROJECT_BINARY_DIR}\";KV_TEST_SOURCE_DIR=\"${PROJECT_SOURCE_DIR}\"")
  if(NOT TARGET kv_test_main)
    add_library(kv_test_main OBJECT
      ${PROJECT_SOURCE_DIR}/tests/TestMain.cpp
      ${PROJECT_SOURCE_DIR}/tests/CaseLog.cpp
      ${PROJECT_SOURCE_DIR}/tests/TestPictures.cpp
      ${PROJECT_SOURCE_DIR}/tests/TestPaths.cpp)
    target_link_libraries(kv_test_main PUBLIC GTest::gtest GTest::gmock)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/TestPaths.cpp TARGET_DIRECTORY kv_test_main
      PROPERTIES COMPILE_DEFINITIONS "${path_definitions}")
  endif()
  # Sanitizer options are built in, so that a suite run by hand behaves as
  # under CTest.
  set(options_source ${PROJECT_SOURCE_DIR}/tests/SanitizerOptions.cpp)
  add_executable(${name} ${options_source})
  set_source_files_properties(${options_source} TARGET_DIRECTORY ${name} PROPERTIES COMPILE_DEFINITIONS
    "${path_definitions}")
  kv_add_batched_sources(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(dir ${ARG_INCLUDE})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  endforeach()
  target_link_libraries(${name} PRIVATE kv_test_main ${ARG_LINK} GTest::gtest GTest::gmock Threads::Threads)
  # CTest starts the program once per suite: a fixed-address executable
  # spares the loader millions of relocations of sanitizer metadata each time.
  if(KV_SANITIZE)
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  kv_discover_test_suites(${name} "${ARG_CTEST_DIR}")
endfunction()

# kv_discover_test_suites(NAME [CTEST_DIR]): CTest runs each googletest
# suite of a program in one process. Starting a sanitized program costs more
# than most cases take: with one process per case, most of the test phase
# went into starting programs. The output of a failing suite names its
# failing cases.
function(kv_discover_test_suites name ctest_dir)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(KV_SUITES_PROGRAM [==[$<TARGET_FILE:${name}>]==])
set(KV_SUITES_NAME [==[${name}]==])
set(KV_SUITES_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(KV_SUITES_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/KvTestSuites.cmake]==])
")
  if(ctest_dir)
    file(GENERATE OUTPUT "${ctest_dir}/CTestTestfile.cmake" CONTENT "include([==[${include_file}]==])\n")
  else()
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
  endif()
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
