#pragma once
// The station address file "IpSt.txt" in the user's temporary folder: the host's local IPv4
// address and a line break, rewritten at every start. Throws SettingsError when it cannot be
// written.
void WriteStationAddressFile();
