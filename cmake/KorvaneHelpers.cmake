# Shared build settings and small helpers for every folder.

add_library(korvane_warnings INTERFACE)
target_compile_options(korvane_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(KORVANE_WERROR)
  target_compile_options(korvane_warnings INTERFACE -Werror)
endif()

if(KORVANE_SANITIZE)
  add_compile_options(-fsanitize=${KORVANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${KORVANE_SANITIZE})
endif()

if(KORVANE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# A library of one folder, linking what it uses: korvane_add_library(NAME STATIC|SHARED SOURCES ... LIBS ...)
function(korvane_add_library name kind)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} ${kind} ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE korvane_warnings)
endfunction()

# A GoogleTest program registered with CTest: korvane_add_test(NAME SOURCES ... LIBS ...)
function(korvane_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()  # a test folder whose sources are not written yet
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main korvane_warnings)
  target_compile_definitions(${name} PRIVATE
    KORVANE_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    KORVANE_PLUGIN_DIR="${KORVANE_PLUGIN_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# A libFuzzer target: korvane_add_fuzzer(NAME SOURCE LIBS ...). Built only with KORVANE_FUZZ (clang).
function(korvane_add_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY KORVANE_FUZZERS ${name})
endfunction()

# An importer or object plug-in file, loaded with dlopen by the hosts: korvane_add_plugin(TARGET FILE_NAME SOURCES ... LIBS ...)
function(korvane_add_plugin name file_name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  get_filename_component(stem ${file_name} NAME_WE)
  get_filename_component(ext ${file_name} EXT)
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${stem} SUFFIX ${ext}
    LIBRARY_OUTPUT_DIRECTORY ${KORVANE_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} korvane_warnings)
  # Only the entry points leave a plug-in file: static libraries inside it stay private.
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
  set_property(GLOBAL APPEND PROPERTY KORVANE_PLUGINS ${name})
endfunction()
