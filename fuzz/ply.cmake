# The PLY parser: header, ascii and binary bodies.
korvane_add_fuzzer(ply_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/Ply_fuzz.cpp LIBS korvane_ply korvane_host)
