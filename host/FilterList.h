#pragma once
// A file dialog's filter: description and pattern entries alternate.
#include <string>
#include <vector>

class FilterList {
public:
    void Append(const std::wstring& entry) { entries.push_back(entry); }
    // Appends a description and its pattern.
    void Append(const std::wstring& description, const std::wstring& pattern) {
        entries.push_back(description);
        entries.push_back(pattern);
    }
    int Count() const { return static_cast<int>(entries.size()); }
    const std::wstring& operator[](int i) const { return entries[i]; }
    bool Empty() const { return entries.empty(); }
    void Clear() { entries.clear(); }

private:
    std::vector<std::wstring> entries;
};
