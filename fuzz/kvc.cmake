# The cache-file scan that every reader of the format is built on.
korvane_add_fuzzer(Kvc_fuzz ${CMAKE_CURRENT_LIST_DIR}/Kvc_fuzz.cpp LIBS korvane_cachefile)
