#pragma once
// The plug-in library protocol: the six entry points every plug-in file exports by name.
#include "host/ClassDesc.h"

// The version stamp a plug-in must report: (release << 16) + (API number << 8) + SDK revision.
constexpr unsigned long kHostApiVersion = (23000ul << 16) + (0x39ul << 8) + 0;

#define KORVANE_EXPORT extern "C" __attribute__((visibility("default")))

using LibDescriptionProc = const wchar_t* (*)();
using LibNumberClassesProc = int (*)();
using LibClassDescProc = ClassDesc* (*)(int);
using LibVersionProc = unsigned long (*)();
using LibInitializeProc = int (*)();
using LibShutdownProc = int (*)();
