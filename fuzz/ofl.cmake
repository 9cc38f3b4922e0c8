# The object file list reader.
korvane_add_fuzzer(Ofl_fuzz ${CMAKE_CURRENT_LIST_DIR}/Ofl_fuzz.cpp LIBS korvane_sequence)
