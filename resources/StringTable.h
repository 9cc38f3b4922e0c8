#pragma once
// The plug-in's string table: every user-visible text, looked up by its resource id.
// The texts are static and never change; any thread may read them.
#include <span>

struct StringTableEntry {
    int id;
    const wchar_t* text;
};

// The text of a string id, or nullptr when the table has no such id.
const wchar_t* StringTableText(int id);

// Every entry, in ascending id order.
std::span<const StringTableEntry> StringTableEntries();
