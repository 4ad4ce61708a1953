#pragma once
// Windows that can be opened by their class name (the upgrade window registers itself
// under "TFrmUpgradeQalixSMSServer" when the program starts).
#include <QString>
#include <functional>

class QDialog;
class QWidget;

using FormFactory = std::function<QDialog*(QWidget* owner)>;
// Shows a created window; the window is destroyed after it returns.
using FormShow = std::function<void(QDialog* form)>;

// Registers (or replaces) the factory of a window class.
void RegisterFormClass(const QString& className, FormFactory factory);

// Creates one window of the class, shows it modally and destroys it when it closes.
// An unknown name shows the "class not found" message instead.
void ShowFormByClassName(const QString& className);
// The same with the window shown by `show` instead of a modal run (tests inspect it there).
void ShowFormByClassName(const QString& className, const FormShow& show);

namespace FormRegistry {
bool isRegistered(const QString& className);
void unregister(const QString& className);
}
