/*
 * Adds a choice of built-in animation to TabcResourceData. Choosing one clears the other sources,
 * between Changing and Changed.
 */
#include "components/TabcAVISource.h"

void TabcAVISource::SetCommonAVI(TCommonAVI value)
{
    if (value == m_commonAvi)
        return;
    Changing();
    ClearSources();
    m_commonAvi = value;
    Changed();
}

QString TabcAVISource::CommonAVIPath(TCommonAVI value)
{
    // Indexed by the enum value; aviCopyFile (5) gives ":/animations/CopyFile.gif".
    static const char* const names[] = {"", "FindFolder", "FindFile", "FindComputer", "CopyFiles", "CopyFile",
        "RecycleFile", "EmptyRecycle", "DeleteFile"};
    if (value == aviNone)
        return {};
    return QStringLiteral(":/animations/%1.gif").arg(QLatin1String(names[value]));
}

void TabcAVISource::Assign(const TabcResourceData& source)
{
    TabcResourceData::Assign(source);
    // A source that is not a TabcAVISource leaves m_commonAvi as it was.
    if (const auto* avi = dynamic_cast<const TabcAVISource*>(&source))
        m_commonAvi = avi->m_commonAvi;
}

bool TabcAVISource::IsEmpty() const
{
    return m_commonAvi == aviNone && TabcResourceData::IsEmpty();
}

void TabcAVISource::ClearSources()
{
    TabcResourceData::ClearSources();
    m_commonAvi = aviNone;
}
