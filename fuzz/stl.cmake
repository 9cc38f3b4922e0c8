# The STL parser: binary, ascii and welding.
korvane_add_fuzzer(stl_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/Stl_fuzz.cpp LIBS korvane_stl korvane_host)
