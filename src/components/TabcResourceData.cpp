/*
 * Keeps one source at a time for a block of data: embedded bytes, a file name, or a Qt resource
 * named by name or number. Each setter returns early on an equal value, otherwise runs Changing,
 * ClearSources, stores the new value and runs Changed, so listeners see the old state before and
 * only the new source after. ClearSources also deletes the temporary file made by DataFile, so a
 * later DataFile writes the current bytes. ResourcePath builds the resource path and registers
 * ResourceModule on first use.
 */
#include "components/TabcResourceData.h"
#include "util/Errors.h"
#include <QDir>
#include <QFile>
#include <QResource>
#include <QTemporaryFile>

TabcResourceData::TabcResourceData() = default;

// OnChanging and OnChanged are not copied, so the copy starts without listeners and Assign's
// notifications here reach nobody; inside the constructor the virtual Assign runs as this class's
// version.
TabcResourceData::TabcResourceData(const TabcResourceData& other)
{
    ResourceType = other.ResourceType;
    Assign(other);
}

TabcResourceData& TabcResourceData::operator=(const TabcResourceData& other)
{
    // Assign clears this object's sources before reading the source's, so assigning an object to
    // itself would empty it; the check prevents that.
    if (this != &other) {
        ResourceType = other.ResourceType;
        Assign(other);
    }
    return *this;
}

TabcResourceData::~TabcResourceData()
{
    dropTemporaryFile();
}

void TabcResourceData::Changing()
{
    if (OnChanging)
        OnChanging();
}

void TabcResourceData::Changed()
{
    if (OnChanged)
        OnChanged();
}

void TabcResourceData::ClearSources()
{
    // The temporary file goes first, while its path is still held, so it is deleted before the
    // sources it was written from are cleared.
    dropTemporaryFile();
    m_data.Clear();
    m_fileName.clear();
    m_resourceName.clear();
    m_resourceId = 0;
}

void TabcResourceData::Clear()
{
    Changing();
    ClearSources();
    Changed();
}

void TabcResourceData::SetData(const QByteArray& bytes)
{
    if (bytes == m_data.Bytes())
        return;
    Changing();
    ClearSources();
    m_data.LoadFromBuffer(bytes);
    Changed();
}

void TabcResourceData::SetFileName(const QString& fileName)
{
    if (fileName == m_fileName)
        return;
    Changing();
    ClearSources();
    m_fileName = fileName;
    Changed();
}

void TabcResourceData::SetResourceName(const QString& name)
{
    if (name == m_resourceName)
        return;
    Changing();
    ClearSources();
    m_resourceName = name;
    Changed();
}

void TabcResourceData::SetResourceID(int id)
{
    if (id == m_resourceId)
        return;
    Changing();
    ClearSources();
    m_resourceId = id;
    Changed();
}

void TabcResourceData::Assign(const TabcResourceData& source)
{
    Changing();
    ClearSources();
    // m_data is already empty after ClearSources, so empty source data needs no copy.
    if (!source.m_data.IsEmpty())
        m_data.Assign(source.m_data);
    m_fileName = source.m_fileName;
    ResourceModule = source.ResourceModule;
    m_resourceName = source.m_resourceName;
    m_resourceId = source.m_resourceId;
    Changed();
}

bool TabcResourceData::IsEmpty() const
{
    return m_data.IsEmpty() && m_fileName.isEmpty() && !HasResource();
}

QString TabcResourceData::ResourcePath() const
{
    // With ResourceType "AVI" and no name, ID 7 gives ":/AVI/7"; a name "INTRO" gives
    // ":/AVI/INTRO", whatever the ID.
    const QString path = QStringLiteral(":/%1/%2").arg(
        ResourceType, m_resourceName.isEmpty() ? QString::number(m_resourceId) : m_resourceName);
    if (ResourceModule.isEmpty())
        return path;
    // The flag is set only after a successful registration, so a failed module is tried again on
    // the next call; it is mutable because this method is const.
    if (!m_moduleRegistered) {
        if (!QResource::registerResource(ResourceModule))
            throw SettingsError(QStringLiteral("cannot load the resource module %1").arg(ResourceModule));
        m_moduleRegistered = true;
    }
    if (!QFile::exists(path))
        throw SettingsError(QStringLiteral("resource %1 not found in the module %2").arg(path, ResourceModule));
    return path;
}

QString TabcResourceData::DataFile()
{
    if (!m_temporaryFile.isEmpty() && QFile::exists(m_temporaryFile))
        return m_temporaryFile;
    // The XXXXXX part is replaced with a unique suffix; auto-remove is off so the file outlives
    // the QTemporaryFile object and is deleted only by dropTemporaryFile.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tessaly-animation-XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open() || file.write(m_data.Bytes()) != m_data.Size())
        throw SettingsError(
            QStringLiteral("cannot write the animation data to %1: %2").arg(file.fileName(), file.errorString()));
    m_temporaryFile = file.fileName();
    return m_temporaryFile;
}

void TabcResourceData::dropTemporaryFile()
{
    if (m_temporaryFile.isEmpty())
        return;
    // The result of the removal is not checked; the path is forgotten either way.
    QFile::remove(m_temporaryFile);
    m_temporaryFile.clear();
}
