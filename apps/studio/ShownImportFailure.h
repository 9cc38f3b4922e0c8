#pragma once
// Why the file a node's Korvane object shows at t failed to import, as the object's published
// state keeps it; empty when it imported, or for any other object. Main thread only.
#include <string>

#include "host/Time.h"

class INode;

std::wstring ShownImportFailure(INode* node, TimeValue t);

// "reloaded NAME" while the file a node's Korvane object shows at t is the one a change on disk
// made it read last; empty otherwise.
std::wstring ShownReload(INode* node, TimeValue t);

// "import of NAME cancelled" while the last import of the file a node's Korvane object shows at t
// was cancelled; empty otherwise.
std::wstring ShownImportCancel(INode* node, TimeValue t);
