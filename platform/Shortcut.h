#pragma once
// Shortcuts: shell-link (".lnk") files and symbolic links.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The local target of shell-link bytes: the link info's local base path (its Unicode form when the
// link has one, otherwise the ANSI form read as Latin-1) followed by the common path suffix, as
// the link stored it (environment strings are not expanded, a moved target is not searched for).
// nullopt for bytes that are not a shell link, are cut short, or name no local target (a link to
// a network share only, or to a shell item without a path).
std::optional<std::wstring> ParseShellLink(std::string_view bytes);

// The target a shortcut file names: a shell-link file is read; any other symbolic link is followed
// to its final target. nullopt when the path is neither or its target cannot be read.
std::optional<std::wstring> ResolveShortcutTarget(std::wstring_view path);

}  // namespace platform
