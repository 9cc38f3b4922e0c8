/*
 * Reads integers from an INI file through QSettings and derives the per-user configuration folder
 * from the environment.
 */
#include "host/qt/ProfileSettings.h"

#include <QSettings>
#include <cstdlib>

#include "platform/Path.h"
#include "platform/Text.h"

namespace MaxSDK::Util {

ProfileFile::ProfileFile(const wchar_t* path) {
    if (const std::optional<std::string> file = platform::ResolvePath(path ? path : L""))
        settings = std::make_unique<QSettings>(QString::fromStdString(*file), QSettings::IniFormat);
}

// Defined here because deleting the unique_ptr's QSettings needs the complete type.
ProfileFile::~ProfileFile() = default;

int ProfileFile::GetInt(const wchar_t* section, const wchar_t* key, int def) const {
    if (!settings) return def;
    bool ok = false;
    // Goes through text so that ok tells numbers from the rest: " 42 " gives 42, while "4x" or a
    // missing key gives def.
    const int value = settings->value(QString::fromWCharArray(section) + QLatin1Char('/') + QString::fromWCharArray(key))
                          .toString()
                          .trimmed()
                          .toInt(&ok);
    return ok ? value : def;
}

}  // namespace MaxSDK::Util

namespace MaxSDK {

std::wstring GetDir(int dirId) {
    if (dirId != APP_PLUGCFG_DIR) return {};
    std::string base;
    // An empty variable counts as unset and falls through to HOME; with neither set the result is
    // empty.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    } else {
        return {};
    }
    return platform::Utf8ToWide(base + "/korvane");
}

}  // namespace MaxSDK
