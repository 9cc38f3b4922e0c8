#pragma once
// One reported change: an action code of the change records and the full path of the file.
#include <cstdint>
#include <string>

namespace korvane {

struct ChangeNotification {
    uint32_t action = 0;
    std::wstring path;
};

}  // namespace korvane
