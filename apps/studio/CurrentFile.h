#pragma once
// What the studio asks a node's object through its published "fn" interface, as a script asks
// it: the file it shows (GetCurrentFile) and the files of its sequence (GetNumSequenceFiles).
// None when the object publishes no such function (or shows no file). Main thread only.
#include <optional>
#include <string>

#include "host/Time.h"

class INode;

std::optional<std::wstring> CurrentFileOf(INode* node, TimeValue t);
std::optional<int> SequenceFileCountOf(INode* node);
