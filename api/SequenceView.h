#pragma once
// What the rollups read of the linked sequence: its length, whether it is an object file list, and
// the path of one entry. The object hands out a view over its sequence; valid while it lives.
#include <optional>
#include <string>

class SequenceView {
public:
    virtual ~SequenceView() = default;
    virtual int Count() const = 0;
    virtual bool IsListFile() const = 0;
    // The full path of the entry at index, or none past the end.
    virtual std::optional<std::wstring> PathAt(int index) const = 0;
};
