#pragma once
// The library's resource strings by id.
#include <string>

// The text of string id in the next of four buffers (256 characters each), or none when the
// library is not attached yet or the id does not exist. Valid until four further calls.
const wchar_t* GetString(int id);
// The text as a string the caller owns; empty when the id does not exist.
std::wstring GetStringObject(int id);

// Set by process attach: the library's own instance, from which strings are loaded.
void SetResourceInstance(void* instance);
void* GetResourceInstance();
