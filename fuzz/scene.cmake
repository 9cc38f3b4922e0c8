# The host's scene-file reader, with the Korvane class so that its own chunks are read too.
korvane_add_fuzzer(Scene_fuzz ${CMAKE_CURRENT_LIST_DIR}/Scene_fuzz.cpp LIBS korvane_object)
