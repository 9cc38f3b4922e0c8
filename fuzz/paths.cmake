# The path functions and the shell-link reader.
korvane_add_fuzzer(Paths_fuzz ${CMAKE_CURRENT_LIST_DIR}/Paths_fuzz.cpp LIBS korvane_sequence)
