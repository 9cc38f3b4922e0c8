# The command line's cache-file check (kvc verify and kvc info).
korvane_add_fuzzer(KvcCheck_fuzz ${CMAKE_CURRENT_LIST_DIR}/KvcCheck_fuzz.cpp LIBS korvane_platform)
target_sources(KvcCheck_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/apps/korvane/KvcCheck.cpp)
