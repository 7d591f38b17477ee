#include "FolderAccess.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <filesystem>

QString fileSystemErrorText(const std::error_code& error)
{
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return QStringLiteral("权限不够");
    if (error == std::errc::read_only_file_system)
        return QStringLiteral("只读文件系统");
    if (error == std::errc::no_space_on_device)
        return QStringLiteral("磁盘空间不足");
    if (error == std::errc::no_such_file_or_directory)
        return QStringLiteral("此文件或目录不存在");
    if (error == std::errc::not_a_directory)
        return QStringLiteral("路径中有一项是文件，不是文件夹");
    return QString::fromLocal8Bit(error.message());
}

std::optional<QString> writableFolderFailure(const QString& folder)
{
    // std::filesystem, unlike QDir and QFile, hands over the system's error code, which tells a missing
    // folder from a forbidden or read-only one.
    const std::filesystem::path path(QDir::cleanPath(folder).toStdU16String());
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error)
        return fileSystemErrorText(error);
    // Creating an entry fails for the same reasons as creating a file, and says which.
    const std::filesystem::path probe =
        path / (u".write-probe-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdU16String());
    std::filesystem::create_directory(probe, error);
    if (error)
        return fileSystemErrorText(error);
    std::filesystem::remove(probe, error);
    // A full disk may still let an empty file be created: only a write shows it.
    QFile written(QString::fromStdU16String(probe.u16string()));
    if (!written.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return written.errorString();
    const bool wrote = written.write("0\n") == 2 && written.flush();
    const QString reason = written.errorString();
    written.remove();
    if (!wrote)
        return reason;
    return std::nullopt;
}
