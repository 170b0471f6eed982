#include "PartFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "SavePathRegistry.h"

namespace Net {

namespace {
constexpr qsizetype kBufferSize = 256 * 1024;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
}  // namespace

PartFile::PartFile(const QString& target)
    : m_target(target), m_targetPath(QFile::encodeName(target)), m_registryKey(QFileInfo(target).absoluteFilePath() + QLatin1Char('.'))
{
    if (auto* registry = SavePathRegistry::installed())
        registry->addQSavePath(m_registryKey);
}

PartFile::~PartFile()
{
    cancel();
    if (auto* registry = SavePathRegistry::installed())
        registry->removeQSavePath(m_registryKey);
}

bool PartFile::open()
{
    cancel();
    m_error.clear();
    m_folderMissing = false;
    bool madeFolder = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_partPath = m_targetPath + ".part-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        m_fd = ::open(m_partPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            return true;
        if (errno == ENOENT && !madeFolder) {
            // Folders are made only when missing: most downloads go into folders that exist.
            madeFolder = true;
            const QString folder = QFileInfo(m_target).absolutePath();
            if (!QDir().mkpath(folder)) {
                m_folderMissing = true;
                m_error = QStringLiteral("Could not create folder %1").arg(folder);
                m_partPath.clear();
                return false;
            }
            continue;
        }
        if (errno != EEXIST)
            break;
    }
    m_error = systemError(errno);
    m_partPath.clear();
    return false;
}

bool PartFile::write(const QByteArray& data)
{
    if (m_fd < 0) {
        m_error = QStringLiteral("the file is not open");
        return false;
    }
    if (m_buffer.size() + data.size() <= kBufferSize) {
        if (m_buffer.capacity() < kBufferSize)
            m_buffer.reserve(kBufferSize);
        m_buffer.append(data);
        return true;
    }
    if (!flush())
        return false;
    // Large chunks go straight to the file instead of through the buffer.
    if (data.size() >= kBufferSize)
        return writeAll(data.constData(), data.size());
    m_buffer.append(data);
    return true;
}

bool PartFile::flush()
{
    if (!writeAll(m_buffer.constData(), m_buffer.size()))
        return false;
    m_buffer.resize(0);
    return true;
}

bool PartFile::writeAll(const char* cursor, qsizetype left)
{
    while (left > 0) {
        const ssize_t written = ::write(m_fd, cursor, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            m_error = systemError(errno);
            return false;
        }
        cursor += written;
        left -= written;
    }
    return true;
}

bool PartFile::commit()
{
    if (m_fd < 0) {
        m_error = QStringLiteral("the file is not open");
        return false;
    }
    const bool flushed = flush();
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (!flushed || closed != 0) {
        if (flushed)
            m_error = systemError(errno);
        ::unlink(m_partPath.constData());
        m_partPath.clear();
        return false;
    }
    if (::rename(m_partPath.constData(), m_targetPath.constData()) != 0) {
        m_error = systemError(errno);
        ::unlink(m_partPath.constData());
        m_partPath.clear();
        return false;
    }
    m_partPath.clear();
    return true;
}

void PartFile::cancel()
{
    m_buffer.clear();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_partPath.isEmpty()) {
        ::unlink(m_partPath.constData());
        m_partPath.clear();
    }
}

}  // namespace Net
