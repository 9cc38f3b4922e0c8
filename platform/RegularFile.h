#pragma once
// The one rule for opening a file by name: only a regular file is opened. A FIFO, device, socket
// or folder is refused without waiting on it (a FIFO with no writer blocks open() for ever, a
// device may stream without end); the descriptor handed back blocks as usual.
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The errno OpenRegularFile leaves for a name that is a FIFO, device or socket.
constexpr int kNotRegularFile = ENODEV;

// open(2) of an on-disk path with flags (O_CLOEXEC is added), refused unless a regular file is
// opened. -1 on failure with errno set: EISDIR for a folder, kNotRegularFile for the other kinds,
// the open's own errno otherwise. With noFollow a final symbolic link is refused (ELOOP) rather
// than followed; with O_CREAT | O_EXCL a link is never followed anyway.
int OpenRegularFile(const std::string& path, int flags, mode_t mode = 0666, bool noFollow = false);

// OpenRegularFile for an output that may also be a character device a user names on purpose
// ("/dev/null", "/dev/full", a terminal); a FIFO, socket or folder is refused as there.
int OpenOutputFileOrDevice(const std::string& path, int flags, mode_t mode = 0666);

// The reason of an OpenRegularFile failure for a message: "not a regular file" for
// kNotRegularFile, the system's text otherwise ("No such file or directory", "Is a directory").
std::string RegularFileErrorText(int error);

// The first maxBytes bytes (all by default) of the regular file at an on-disk path; nullopt with
// the errno in error (may be null) when it cannot be opened as OpenRegularFile opens or read.
std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes = SIZE_MAX,
                                           int* error = nullptr);

}  // namespace platform
