#pragma once
// The file extensions the loaded importers read, in the host's class-list order.
#include <string>
#include <vector>

struct ImporterExtension {
    std::wstring extension;  // without the dot, as the importer gives it
    std::string importer;    // the importer's short description
};

// Creates each scene-import class once; call it once per run, not per file.
std::vector<ImporterExtension> ImporterExtensions();

// The importer of the first entry for extension (without the dot, any case); "none" without one.
std::string ImporterFor(const std::vector<ImporterExtension>& extensions,
                        const std::wstring& extension);
