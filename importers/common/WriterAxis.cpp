/*
 * Searches a file's comments, in order, against a table of known writers and turns an axis
 * mismatch into one warning text.
 */
#include "importers/common/WriterAxis.h"

namespace importers {

std::string WriterAxisWarning(std::span<const std::string_view> comments, std::span<const KnownWriter> writers,
                              UpAxis used) {
    for (std::string_view comment : comments) {
        for (const KnownWriter& writer : writers) {
            // Exact keeps "written by korvane" (Z up) from also matching "written by korvane, Y
            // up".
            const bool matches =
                writer.exact ? comment == writer.mark : comment.find(writer.mark) != std::string_view::npos;
            if (!matches) continue;
            // The first match decides, even when it agrees: later comments and writers are not
            // tried.
            if (writer.up == used) return {};
            const char* known = writer.up == UpAxis::Z ? "Z" : "Y";
            return std::string("written by ") + writer.name + ", which writes " + known + " up: read as " +
                   (used == UpAxis::Z ? "Z" : "Y") + " up (the option up=" + (writer.up == UpAxis::Z ? "z" : "y") +
                   " reads it upright)";
        }
    }
    return {};
}

}  // namespace importers
