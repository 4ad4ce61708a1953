#pragma once
// Runs an upgrade in a thread of its own; its events arrive as signals, queued to the thread
// that owns the worker (the window's), in the order they happened.
#include "updater/UpgradeRun.h"

#include <QObject>

#include <atomic>
#include <memory>

class QThread;

class UpdateWorker : public QObject {
    Q_OBJECT
public:
    explicit UpdateWorker(QObject* parent = nullptr);
    // Aborts a running upgrade and waits for its thread.
    ~UpdateWorker() override;

    bool IsBusy() const { return m_thread != nullptr; }
    // Starts the upgrade; does nothing while one is running.
    void Start(const UpdateInfo& info, const UpdaterConfig& config);
    // Asks the running upgrade to stop; it ends with the outcome Cancelled (unless it was done).
    void Abort();

signals:
    void fileStart(const QString& url, qint64 size, const QDateTime& fileTime, int index, int count);
    void progress(const UpgradeProgress& progress);
    void fileDone(const QString& url);
    void lostFile(const QString& url, int httpStatus);
    void finished(const UpgradeResult& result);

private:
    void threadEnded();

    QThread* m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel;
};
