#pragma once
// The file a node's object shows, asked through the object's published "fn" interface as a
// script asks it (GetCurrentFile); none when the object publishes no such function or shows no
// file. Main thread only.
#include <optional>
#include <string>

#include "host/Time.h"

class INode;

std::optional<std::wstring> CurrentFileOf(INode* node, TimeValue t);
