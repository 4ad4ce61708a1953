/*
 * Holds a byte block. Each change is bracketed by OnChanging and OnChanged. The stored form is a
 * 4-byte little-endian length followed by the bytes, and an empty block is stored as nothing.
 */
#include "components/TabcPersistentMemory.h"
#include "util/Errors.h"
#include <QFile>
#include <QIODevice>
#include <QtEndian>

void TabcPersistentMemory::change(const std::function<void()>& what)
{
    if (OnChanging)
        OnChanging();
    what();
    if (OnChanged)
        OnChanged();
}

void TabcPersistentMemory::LoadFromBuffer(const QByteArray& bytes)
{
    change([&] {
        m_bytes = bytes;
        // AfterLoad runs inside the bracket, before OnChanged.
        AfterLoad();
    });
}

void TabcPersistentMemory::LoadFromStream(QIODevice& device)
{
    LoadFromBuffer(device.readAll());
}

void TabcPersistentMemory::Clear()
{
    change([this] { m_bytes.clear(); });
}

void TabcPersistentMemory::SaveToFile(const QString& path) const
{
    QFile file(path);
    // A short write counts as a failure, like a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(m_bytes) != m_bytes.size())
        throw SettingsError(QStringLiteral("cannot write the data block to %1: %2").arg(path, file.errorString()));
}

QByteArray TabcPersistentMemory::WriteData() const
{
    // An empty block stores nothing, which ReadData turns back into Clear.
    if (m_bytes.isEmpty())
        return {};
    QByteArray stored(4, '\0');
    // Example: 3 bytes are stored as 03 00 00 00 followed by the bytes, 7 in all.
    qToLittleEndian<quint32>(quint32(m_bytes.size()), stored.data());
    return stored + m_bytes;
}

void TabcPersistentMemory::ReadData(const QByteArray& stored)
{
    if (stored.isEmpty()) {
        Clear();
        return;
    }
    const quint32 length = stored.size() >= 4 ? qFromLittleEndian<quint32>(stored.constData()) : 0;
    // Example: 7 stored bytes with a length field of 5 leave 3 < 5 and throw. Bytes beyond the
    // length are ignored.
    if (stored.size() < 4 || quint64(stored.size()) - 4 < length)
        throw SettingsError(
            QStringLiteral("stored data block too short: %1 bytes, length field %2").arg(stored.size()).arg(length));
    LoadFromBuffer(stored.mid(4, int(length)));
}
