#pragma once
// The rollups' view of the object's sequence (api/SequenceView.h) over the sequence itself.
#include "api/SequenceView.h"
#include "sequence/FileSequence.h"

namespace korvane {

class FileSequenceView final : public SequenceView {
public:
    explicit FileSequenceView(const FileSequence& sequence) : sequence(sequence) {}
    int Count() const override { return sequence.Count(); }
    bool IsListFile() const override { return sequence.IsListFile(); }
    std::optional<std::wstring> PathAt(int index) const override { return sequence.PathAt(index); }

private:
    const FileSequence& sequence;
};

}  // namespace korvane
