# The script parser: any text parses to expressions or a syntax error, never a crash.
korvane_add_fuzzer(Script_fuzz ${CMAKE_CURRENT_LIST_DIR}/Script_fuzz.cpp LIBS korvane_script)
