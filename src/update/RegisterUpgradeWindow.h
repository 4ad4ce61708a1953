#pragma once

// Registers the upgrade window under its class name, so the tray menu can open it by name.
void RegisterUpgradeWindow();
