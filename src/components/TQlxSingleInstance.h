#pragma once
// Keeps a second copy of the program from running beside the first under the same user,
// through the platform's single-instance claim on the application title: the first copy
// holds the claim and is told when a later copy asks it to come forward; a refused copy asks
// and then ends. Programs with different titles never meet.
#include <QObject>
#include <QString>

class QWidget;
class SingleInstance;

class TQlxSingleInstance : public QObject {
    Q_OBJECT
public:
    // Claims the title at once; the claim is given back when the component is destroyed.
    TQlxSingleInstance(SingleInstance& service, const QString& applicationTitle, QObject* parent = nullptr);
    ~TQlxSingleInstance() override;

    // True for the copy that holds the claim. A claim that cannot be made for any reason
    // (another copy, an unusable runtime folder) refuses this copy.
    bool IsFirstInstance() const { return m_first; }
    // From a refused copy: asks the first copy to come forward. True when the request was
    // delivered.
    bool AskFirstInstanceToActivate() const;

    // Brings a window forward as the first copy does on request: the active modal dialog
    // when there is one, else the window itself, restored when minimised or hidden.
    static void BringWindowForward(QWidget* window);

signals:
    // The first copy: another copy asked it to come forward.
    void activateRequested();

private:
    SingleInstance& m_service;
    bool m_first = false;
};
