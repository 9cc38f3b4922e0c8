# The cache-file structure kvc merge reads.
korvane_add_fuzzer(KvcLayout_fuzz ${CMAKE_CURRENT_LIST_DIR}/KvcLayout_fuzz.cpp)
target_sources(KvcLayout_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/apps/korvane/KvcLayout.cpp)
target_include_directories(KvcLayout_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/apps/korvane)
