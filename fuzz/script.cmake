# The script parser and interpreter: any text parses and runs to its end or an error, never a crash.
korvane_add_fuzzer(Script_fuzz ${CMAKE_CURRENT_LIST_DIR}/Script_fuzz.cpp LIBS korvane_script korvane_host)
