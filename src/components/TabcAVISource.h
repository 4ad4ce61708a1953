#pragma once
// Where an animation comes from: one of the program's built-in animations (CommonAVI), or the
// embedded data, file or resource of TabcResourceData. An animation file is in the program's
// animation format (docs/animation-format.md): an animated GIF, whatever the file's name.
#include "components/TabcResourceData.h"

class TabcAVISource : public TabcResourceData {
public:
    // The built-in animations (compiled into the program as ":/animations/<name>.gif").
    enum TCommonAVI {
        aviNone,
        aviFindFolder,
        aviFindFile,
        aviFindComputer,
        aviCopyFiles,
        aviCopyFile,
        aviRecycleFile,
        aviEmptyRecycle,
        aviDeleteFile
    };

    TCommonAVI CommonAVI() const { return m_commonAvi; }
    void SetCommonAVI(TCommonAVI value);
    // The resource path of a built-in animation; empty for aviNone.
    static QString CommonAVIPath(TCommonAVI value);

    void Assign(const TabcResourceData& source) override;
    bool IsEmpty() const override;

protected:
    void ClearSources() override;

private:
    TCommonAVI m_commonAvi = aviNone;
};
