# The plug-in's cache-file load into a mesh cache.
korvane_add_fuzzer(KvcLoad_fuzz ${CMAKE_CURRENT_LIST_DIR}/KvcLoad_fuzz.cpp LIBS korvane_cache)
