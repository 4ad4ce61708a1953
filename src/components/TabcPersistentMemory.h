#pragma once
// A block of bytes kept with its owner (the embedded data of an animation source). Stored as a
// 32-bit little-endian length followed by that many bytes; nothing is stored when it is empty.
// Every change sends a changing notification before and a changed notification after.
#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

class TabcPersistentMemory {
public:
    virtual ~TabcPersistentMemory() = default;
    std::function<void()> OnChanging;
    std::function<void()> OnChanged;

    const QByteArray& Bytes() const { return m_bytes; }
    qint64 Size() const { return m_bytes.size(); }
    bool IsEmpty() const { return m_bytes.isEmpty(); }

    void Assign(const TabcPersistentMemory& source) { LoadFromBuffer(source.m_bytes); }
    void LoadFromBuffer(const QByteArray& bytes);
    // Reads the device from its position to its end.
    void LoadFromStream(QIODevice& device);
    void Clear();
    // Throws SettingsError naming the file when it cannot be written.
    void SaveToFile(const QString& path) const;

    // The stored form (length and bytes); ReadData throws SettingsError on a short block.
    QByteArray WriteData() const;
    void ReadData(const QByteArray& stored);

protected:
    // May transform the bytes after they were loaded; nothing here.
    virtual void AfterLoad() { }

private:
    void change(const std::function<void()>& what);
    QByteArray m_bytes;
};
