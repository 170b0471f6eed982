#include "PartFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QThreadPool>

#include "SavePathRegistry.h"
#include "Validator.h"

namespace Net {

namespace {

constexpr qsizetype kBufferSize = 256 * 1024;
constexpr qint64 kMaxPending = 16 * 1024 * 1024;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Several writers, so that creating, writing and renaming the files of parallel downloads overlap.
// Each writer is one thread, and a file stays with one writer: the jobs of a file run in the order
// they were given.
constexpr int kWriterCount = 4;

QThreadPool& writer(int index)
{
    static QThreadPool* pools = [] {
        auto* p = new QThreadPool[kWriterCount];
        for (int i = 0; i < kWriterCount; ++i) {
            p[i].setMaxThreadCount(1);
            p[i].setObjectName(QStringLiteral("PartFile writer"));
        }
        return p;
    }();
    return pools[index];
}

int nextWriter()
{
    static std::atomic<unsigned> counter{0};
    return int(counter.fetch_add(1, std::memory_order_relaxed) % kWriterCount);
}

PartFile::Probe& probe()
{
    static PartFile::Probe installed;
    return installed;
}

void reach(PartFile::Step step)
{
    if (const auto& installed = probe())
        installed(step);
}

}  // namespace

// Touched by the writer's jobs only, except the failure flag and what it publishes.
struct PartFile::State {
    QByteArray targetPath;
    QByteArray partPath;
    int fd = -1;
    int writer = 0;  // the writer thread that runs every job of this file
    bool startWriteOut = false;
    std::vector<std::shared_ptr<Validator>> validators;  // touched by the writer only once set up
    std::atomic<int> failure{int(Failure::None)};
    QString error;  // written before failure is set

    // Whether the file replaces the target is decided once, by whichever comes first: the commit about
    // to rename, or a cancel (which then skips the writes still queued). A cancel that comes later
    // learns that the target was replaced.
    enum Decision : int { Undecided, GivenUp, Renaming };
    std::atomic<int> decision{Undecided};
    std::atomic<bool> renamed{false};
    std::atomic<bool> settled{false};  // a commit ran: nothing of this file is left for the writer

    bool givenUp() const { return decision.load(std::memory_order_acquire) == GivenUp; }
    // False when the other side decided first.
    bool decide(Decision decided)
    {
        int expected = Undecided;
        return decision.compare_exchange_strong(expected, decided, std::memory_order_acq_rel) || expected == decided;
    }

    // Bytes handed over and not yet written; the hand-over waits while there are too many, so that a
    // disk slower than the network does not pile the body up in memory.
    std::mutex pendingMutex;
    std::condition_variable pendingWritten;
    qint64 pending = 0;

    void addPending(qint64 bytes)
    {
        std::unique_lock lock(pendingMutex);
        pendingWritten.wait(lock, [this] { return pending < kMaxPending; });
        pending += bytes;
    }
    void donePending(qint64 bytes)
    {
        {
            std::lock_guard lock(pendingMutex);
            pending -= bytes;
        }
        pendingWritten.notify_all();
    }

    void fail(Failure kind, const QString& text)
    {
        if (failure.load(std::memory_order_relaxed) != int(Failure::None))
            return;
        error = text;
        failure.store(int(kind), std::memory_order_release);
    }
    bool failed() const { return failure.load(std::memory_order_acquire) != int(Failure::None); }

    void open(const QString& target)
    {
        bool madeFolder = false;
        for (int attempt = 0; attempt < 100; ++attempt) {
            partPath = targetPath + ".part-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
            fd = ::open(partPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0)
                return;
            if (errno == ENOENT && !madeFolder) {
                // Folders are made only when missing: most downloads go into folders that exist.
                madeFolder = true;
                const QString folder = QFileInfo(target).absolutePath();
                if (!QDir().mkpath(folder)) {
                    partPath.clear();
                    fail(Failure::Folder, folder);
                    return;
                }
                continue;
            }
            if (errno != EEXIST)
                break;
        }
        const int error = errno;
        partPath.clear();
        fail(Failure::Open, systemError(error));
    }

    void write(const QByteArray& data)
    {
        if (failed() || givenUp() || fd < 0)
            return;
        const char* cursor = data.constData();
        qsizetype left = data.size();
        while (left > 0) {
            const ssize_t written = ::write(fd, cursor, size_t(left));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                fail(Failure::Write, systemError(errno));
                return;
            }
            cursor += written;
            left -= written;
        }
        for (const auto& validator : validators) {
            QByteArray shared = data;
            validator->write(shared);
        }
    }

    bool commit()
    {
        for (const auto& validator : validators) {
            if (!failed() && !validator->accepts())
                fail(Failure::Rejected, QString());
        }
        if (!failed() && fd >= 0) {
            // Starts the write-out here on the writer thread, so that an owner's later sync of the file
            // system (the asset store syncs once per job) waits for the journal rather than the data.
            // Without such a sync it would only cost time now that the kernel spends later anyway.
            if (startWriteOut)
                ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            const int closed = ::close(fd);
            fd = -1;
            if (closed != 0) {
                fail(Failure::Commit, systemError(errno));
            } else if (!decide(Renaming)) {
                // Given up while this commit waited: the target stays, whatever arrived of the body.
            } else if (::rename(partPath.constData(), targetPath.constData()) != 0) {
                fail(Failure::Commit, systemError(errno));
            } else {
                partPath.clear();
                renamed.store(true, std::memory_order_release);
                reach(Step::Renamed);
            }
        }
        discard();
        return !failed() && renamed.load(std::memory_order_relaxed);
    }

    void discard()
    {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        if (!partPath.isEmpty()) {
            ::unlink(partPath.constData());
            partPath.clear();
        }
    }
};

PartFile::PartFile(const QString& target) : m_target(target), m_registryKey(QFileInfo(target).absoluteFilePath() + QLatin1Char('.'))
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

void PartFile::open(bool startWriteOut)
{
    cancel();
    m_failure = Failure::None;
    m_error.clear();
    m_state = std::make_shared<State>();
    m_state->targetPath = QFile::encodeName(m_target);
    m_state->writer = nextWriter();
    m_state->startWriteOut = startWriteOut;
    // Created by the first job handed to the writer: a small file then costs the writer one wake-up.
    m_openPending = true;
}

void PartFile::addValidator(std::shared_ptr<Validator> validator)
{
    if (m_state && validator)
        m_state->validators.push_back(std::move(validator));
}

bool PartFile::takeOpen()
{
    return std::exchange(m_openPending, false);
}

PartFile::Failure PartFile::failure() const
{
    if (m_failure == Failure::None && m_state && m_state->failed())
        return Failure(m_state->failure.load(std::memory_order_acquire));
    return m_failure;
}

QString PartFile::errorString() const
{
    if (m_failure == Failure::None && m_state && m_state->failed())
        return m_state->error;
    return m_error;
}

bool PartFile::takeFailure()
{
    if (m_failure != Failure::None)
        return true;
    if (!m_state) {
        m_failure = Failure::Open;
        m_error = QStringLiteral("the file is not open");
        return true;
    }
    if (!m_state->failed())
        return false;
    m_failure = Failure(m_state->failure.load(std::memory_order_acquire));
    m_error = m_state->error;
    return true;
}

void PartFile::handOver()
{
    if (m_buffer.isEmpty())
        return;
    queueWrite(std::move(m_buffer));
    m_buffer = QByteArray();
}

void PartFile::queueWrite(QByteArray data)
{
    const qint64 size = data.size();
    m_state->addPending(size);
    writer(m_state->writer).start([state = m_state, open = takeOpen(), target = m_target, data = std::move(data), size] {
        if (open)
            state->open(target);
        state->write(data);
        state->donePending(size);
    });
}

bool PartFile::write(const QByteArray& data)
{
    if (takeFailure())
        return false;
    if (m_buffer.size() + data.size() > kBufferSize)
        handOver();
    if (data.size() >= kBufferSize) {
        // Shared, not copied: the writer only reads it, and a caller that changes its own afterwards
        // gets a copy of its own then.
        queueWrite(data);
        return true;
    }
    if (m_buffer.isEmpty()) {
        // Often the whole body of a small file: shared as it is, with no copy.
        m_buffer = data;
        return true;
    }
    if (!m_buffer.isDetached()) {
        // More pieces follow the shared first one: they are gathered in a buffer of our own.
        QByteArray own;
        own.reserve(qMin(kBufferSize, qMax<qsizetype>((m_buffer.size() + data.size()) * 4, 64 * 1024)));
        own.append(m_buffer);
        m_buffer = std::move(own);
    }
    m_buffer.append(data);
    return true;
}

bool PartFile::commit()
{
    if (!m_state) {
        takeFailure();
        return false;
    }
    handOver();
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    writer(m_state->writer).start([state = m_state, open = takeOpen(), target = m_target, &done] {
        reach(Step::CommitStarts);
        if (open)
            state->open(target);
        state->commit();
        done.set_value();
    });
    finished.wait();
    const bool ok = !takeFailure();
    m_state.reset();
    return ok;
}

void PartFile::commitLater(QObject* context, std::function<void(bool)> done)
{
    if (!m_state) {
        takeFailure();
        QMetaObject::invokeMethod(
            context, [done] { done(false); }, Qt::QueuedConnection);
        return;
    }
    // The last gathered chunk goes with the commit: for a small file, one hand-over less.
    writer(m_state->writer).start([state = m_state, open = takeOpen(), target = m_target, data = std::exchange(m_buffer, QByteArray()),
                                   context = QPointer<QObject>(context), done = std::move(done)] {
        reach(Step::CommitStarts);
        if (open)
            state->open(target);
        state->write(data);
        const bool ok = state->commit();
        // A context being destroyed waits in its part file's cancel until this job is settled, so it is
        // still alive here; once gone, the queued call is dropped with it.
        if (context)
            QMetaObject::invokeMethod(
                context.data(), [done, ok] { done(ok); }, Qt::QueuedConnection);
        // Only now may a cancel skip waiting for this job: the context is not touched from here on.
        state->settled.store(true, std::memory_order_release);
        reach(Step::CommitEnded);
    });
}

bool PartFile::cancel()
{
    m_buffer.clear();
    if (!m_state)
        return false;
    // Nothing handed to the writer yet: nothing to discard, and no need to wait for the writer.
    if (takeOpen()) {
        m_state.reset();
        return false;
    }
    const std::shared_ptr<State> state = std::exchange(m_state, nullptr);
    state->decide(State::GivenUp);
    reach(Step::CancelDecided);
    // A finished background commit leaves nothing to discard; otherwise the writer finishes what it has
    // of this file (a commit that decided first renames) and then removes the part file.
    if (!state->settled.load(std::memory_order_acquire)) {
        std::promise<void> done;
        std::future<void> finished = done.get_future();
        writer(state->writer).start([state, &done] {
            state->discard();
            done.set_value();
        });
        finished.wait();
    }
    return state->renamed.load(std::memory_order_acquire);
}

void PartFile::setProbeForTesting(Probe installed)
{
    probe() = std::move(installed);
}

}  // namespace Net
