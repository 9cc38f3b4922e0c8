# The cache-file reader.
korvane_add_fuzzer(Kvc_fuzz ${CMAKE_CURRENT_LIST_DIR}/Kvc_fuzz.cpp LIBS korvane_cache)
