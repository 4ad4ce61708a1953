#pragma once
// A piece of data that comes from exactly one source: embedded bytes (`Data`), a file
// (`FileName`), or a resource (`ResourceName` or `ResourceID` of `ResourceType`).
//
// Resources are the application's Qt resources, found at ":/<ResourceType>/<ResourceName>"
// (or ":/<ResourceType>/<ResourceID>"); `ResourceModule`, when set, is a binary resource file
// (rcc) that is registered on first use. Setting one source to a new value clears the others
// (`ResourceModule` and `ResourceType` stay) between a changing and a changed notification.
// Embedded bytes that must be played from a file are written to a temporary file, which is
// deleted when the data is cleared or destroyed.
#include "components/TabcPersistentMemory.h"
#include <QString>
#include <functional>

class TabcResourceData {
public:
    TabcResourceData();
    TabcResourceData(const TabcResourceData& other);
    TabcResourceData& operator=(const TabcResourceData& other);
    virtual ~TabcResourceData();

    std::function<void()> OnChanging;
    std::function<void()> OnChanged;

    const TabcPersistentMemory& Data() const { return m_data; }
    void SetData(const QByteArray& bytes);
    const QString& FileName() const { return m_fileName; }
    void SetFileName(const QString& fileName);
    const QString& ResourceName() const { return m_resourceName; }
    void SetResourceName(const QString& name);
    int ResourceID() const { return m_resourceId; }
    void SetResourceID(int id);
    QString ResourceType = QStringLiteral("AVI");
    QString ResourceModule;

    // Copies data (when not empty), file name, module, resource name and ID; not the type.
    virtual void Assign(const TabcResourceData& source);
    virtual bool IsEmpty() const;
    bool HasResource() const { return !m_resourceName.isEmpty() || m_resourceId != 0; }
    // The resource's path, registering ResourceModule on first use. Throws SettingsError when
    // the module cannot be loaded or the resource is not in it; without a module, a missing
    // resource gives the path all the same.
    QString ResourcePath() const;
    // The temporary file holding the embedded data: the one written before while it still
    // exists, else a new one. Throws SettingsError when it cannot be written.
    QString DataFile();
    virtual void Clear();

protected:
    void Changing();
    void Changed();
    virtual void ClearSources();

private:
    void dropTemporaryFile();
    TabcPersistentMemory m_data;
    QString m_fileName;
    QString m_resourceName;
    int m_resourceId = 0;
    QString m_temporaryFile;
    mutable bool m_moduleRegistered = false;
};
