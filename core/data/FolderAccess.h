#pragma once

#include <QString>

#include <optional>
#include <system_error>

// The system's reason for a failed file operation in Chinese, for the common cases (no permission, a
// read-only file system, a full disk, a missing path, a file where a folder should be); other reasons
// keep the system's own words.
QString fileSystemErrorText(const std::error_code& error);

// Makes the folder, with the folders above it, when it is missing, and checks that a file can be
// created in it. Returns the system's reason, in Chinese, when either fails; leaves nothing behind but
// the folder.
std::optional<QString> writableFolderFailure(const QString& folder);
