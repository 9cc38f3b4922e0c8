# The whole-frame check of bake --skip-existing.
korvane_add_fuzzer(CompleteMeshFile_fuzz ${CMAKE_CURRENT_LIST_DIR}/CompleteMeshFile_fuzz.cpp)
target_sources(CompleteMeshFile_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/apps/korvane/CompleteMeshFile.cpp)
target_include_directories(CompleteMeshFile_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/apps/korvane)
target_link_libraries(CompleteMeshFile_fuzz PRIVATE korvane_host)
