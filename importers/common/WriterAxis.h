#pragma once
// Files that name their writer, where the writer's up axis is known: when the axis an import used
// differs from it, a warning says so and names the option that reads the file upright, so the
// user learns it from the message rather than from a mesh lying on its back.
#include <span>
#include <string>
#include <string_view>

#include "importers/common/ImportOptions.h"

namespace importers {

struct KnownWriter {
    std::string_view mark;  // what the writer puts in its comment
    bool exact;             // the comment is the mark, else the comment contains it
    const char* name;       // for the warning
    UpAxis up;
};

// The warning for the first comment that matches a writer of the table; empty when none matches or
// the matching writer's axis is the one used.
std::string WriterAxisWarning(std::span<const std::string_view> comments, std::span<const KnownWriter> writers,
                              UpAxis used);

}  // namespace importers
