# The script language without the host: parser, resolver and interpreter on any text.
korvane_add_fuzzer(ScriptLanguage_fuzz ${CMAKE_CURRENT_LIST_DIR}/ScriptLanguage_fuzz.cpp LIBS korvane_script_language)
