/*
 * Runs RunUpgrade on a QThread of its own with a fresh UpdateHttpSession, passing its events on
 * through SignalEvents as the worker's signals. A shared atomic flag is the only state the two
 * threads share besides the worker object, and Abort and the destructor set it. The thread's end
 * is queued back to the worker's thread, where threadEnded deletes the thread and IsBusy turns
 * false.
 */
#include "updater/UpdateWorker.h"

#include <QThread>

namespace {
// Forwards the events of the upgrade to the worker's signals.
class SignalEvents : public UpgradeEvents {
public:
    explicit SignalEvents(UpdateWorker& worker) : m_worker(worker) { }
    void FileStart(const UpdateFile& f, int index, int count, const QDateTime& fileTime) override
    {
        emit m_worker.fileStart(f.url, f.size, fileTime, index, count);
    }
    void Progress(const UpgradeProgress& p) override { emit m_worker.progress(p); }
    void FileDone(const UpdateFile& f) override { emit m_worker.fileDone(f.url); }
    void LostFile(const UpdateFile& f, long status) override
    {
        emit m_worker.lostFile(f.url, static_cast<int>(status));
    }

private:
    UpdateWorker& m_worker;
};
}  // namespace

UpdateWorker::UpdateWorker(QObject* parent) : QObject(parent)
{
    // Signals queued across threads need these types registered.
    qRegisterMetaType<UpgradeProgress>();
    qRegisterMetaType<UpgradeResult>();
}

UpdateWorker::~UpdateWorker()
{
    if (m_thread) {
        m_cancel->store(true);
        m_thread->wait();
        delete m_thread;
    }
}

void UpdateWorker::Start(const UpdateInfo& info, const UpdaterConfig& config)
{
    if (m_thread)
        return;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    auto cancel = m_cancel;
    // info and config are copied into the thread, and the thread holds its own reference to the
    // cancel flag.
    m_thread = QThread::create([this, info, config, cancel] {
        SignalEvents events(*this);
        UpgradeResult result;
        try {
            UpdateHttpSession http(config.http);
            result = RunUpgrade(info, config, http, events, *cancel);
        } catch (const std::exception& e) {
            result.outcome = UpgradeOutcome::Refused;
            result.refusal = RefusalKind::Network;
            result.reason = QString::fromLocal8Bit(e.what());
        }
        emit finished(result);
    });
    connect(m_thread, &QThread::finished, this, &UpdateWorker::threadEnded, Qt::QueuedConnection);
    m_thread->start(QThread::HighPriority);
}

void UpdateWorker::Abort()
{
    if (m_cancel)
        m_cancel->store(true);
}

void UpdateWorker::threadEnded()
{
    if (!m_thread || !m_thread->isFinished())
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}
