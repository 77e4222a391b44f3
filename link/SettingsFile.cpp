#include "link/SettingsFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileFault systemFault(const char* step, int number) {
    return {QString::fromLatin1(step), number, QString::fromLocal8Bit(std::strerror(number))};
}

// Closes the descriptor and removes the temporary file on every way out but the rename.
class TemporaryFile {
public:
    ~TemporaryFile() {
        if (fd >= 0)
            ::close(fd);
        if (!name.isEmpty())
            ::unlink(name.constData());
    }
    int fd = -1;
    QByteArray name;
};

std::optional<FileFault> openTemporaryBeside(const QByteArray& target, mode_t mode,
                                             TemporaryFile& temporary) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        quint64 random = 0;
        if (::getrandom(&random, sizeof random, 0) != sizeof random)
            random = quint64(::getpid()) << 16 | quint64(attempt);
        const QByteArray name = target + ".tmp-" + QByteArray::number(random, 36);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            temporary.fd = fd;
            temporary.name = name;
            return std::nullopt;
        }
        if (errno != EEXIST)
            return systemFault("open", errno);
    }
    return systemFault("open", EEXIST);
}

} // namespace

QString FileFault::reason() const {
    return step.isEmpty() ? description : step + QStringLiteral(": ") + description;
}

QString fileNotSavedText(const QString& path, const FileFault& fault) {
    return QStringLiteral("The file %1 was not saved (%2); it keeps its earlier content.")
        .arg(path, fault.reason());
}

std::optional<FileFault> saveFileAtomically(const QString& path, const QByteArray& content, bool ownerOnly) {
    const QFileInfo info(path);
    // A link stays a link: the file it points to is the one replaced.
    const QString targetPath = info.isSymLink() ? info.symLinkTarget() : path;
    const QByteArray target = QFile::encodeName(targetPath);
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return systemFault("open", EISDIR);

    TemporaryFile temporary;
    // Created with the final permissions, so a secret is never readable by others, not even for
    // a moment; the umask applies to the usual ones.
    const mode_t mode =
        ownerOnly ? S_IRUSR | S_IWUSR : S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    if (auto fault = openTemporaryBeside(target, mode, temporary))
        return fault;
    if (!ownerOnly && exists && ::fchmod(temporary.fd, old.st_mode & 07777) != 0)
        return systemFault("chmod", errno);

    const char* data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(temporary.fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return systemFault("write", errno);
        }
        data += written;
        left -= written;
    }
    // Some file systems tell a full disk only here.
    if (::fsync(temporary.fd) != 0)
        return systemFault("sync", errno);
    const int fd = temporary.fd;
    temporary.fd = -1;
    if (::close(fd) != 0)
        return systemFault("close", errno);
    if (::rename(temporary.name.constData(), target.constData()) != 0)
        return systemFault("rename", errno);
    temporary.name.clear();
    // The rename itself on the disk; the file is whole either way, so a failure here is no fault.
    const QByteArray folder = QFile::encodeName(QFileInfo(targetPath).absolutePath());
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return std::nullopt;
}

bool readSettingsFile(const QString& path, QByteArray& content, QString& error, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    QByteArray bytes = limit < 0 ? file.readAll() : file.read(limit);
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    content = std::move(bytes);
    return true;
}

bool readListFile(const QString& path, QByteArray& content, QString& error, qint64 limit, bool& capped) {
    capped = false;
    // The extra byte tells a file of exactly `limit` bytes from a longer one.
    if (!readSettingsFile(path, content, error, limit + 1))
        return false;
    if (content.size() <= limit)
        return true;
    capped = true;
    content.truncate(limit);
    // With limit 8, "abc\ndefgh" is cut to "abc\ndefg" and then to "abc\n". Without any line end
    // the index is -1 and the content becomes empty.
    const qsizetype lineEnd = qMax(content.lastIndexOf('\n'), content.lastIndexOf('\r'));
    content.truncate(lineEnd + 1);
    return true;
}

bool saveSettingsFile(const QString& path, const QByteArray& content, QString& error, bool ownerOnly) {
    const std::optional<FileFault> fault = saveFileAtomically(path, content, ownerOnly);
    if (fault)
        error = fault->reason();
    return !fault;
}
