# The OBJ and MTL parsers of the OBJ importer.
korvane_add_fuzzer(obj_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/Obj_fuzz.cpp LIBS korvane_obj korvane_host)
korvane_add_fuzzer(mtl_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/Mtl_fuzz.cpp LIBS korvane_obj korvane_host)
