#pragma once
// Settings files of the INI kind, and where the host keeps its plug-ins' configuration.
#include <memory>
#include <string>

class QSettings;

namespace MaxSDK::Util {

// An INI file read once, for callers that want several keys of it. path may be null.
class ProfileFile {
public:
    explicit ProfileFile(const wchar_t* path);
    ~ProfileFile();
    // The integer of key in section; def when the file, the section or the key is missing or
    // the text is not a number.
    int GetInt(const wchar_t* section, const wchar_t* key, int def) const;

private:
    std::unique_ptr<QSettings> settings;  // null when the path does not resolve
};

}  // namespace MaxSDK::Util

// Directory ids of the host's folders.
constexpr int APP_PLUGCFG_DIR = 9;

namespace MaxSDK {

// The per-user folder of directory id (APP_PLUGCFG_DIR: $XDG_CONFIG_HOME/korvane, else
// ~/.config/korvane), without a trailing separator; empty for another id.
std::wstring GetDir(int dirId);

}  // namespace MaxSDK
