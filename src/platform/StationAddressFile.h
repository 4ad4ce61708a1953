#pragma once
// The station address file (Paths::StationAddressFile(): "IpSt.txt" in the user's temporary
// folder in a build, in the runtime folder of a packaged install): the host's local IPv4 address
// and a line break, rewritten at every start as a new file renamed over the old one, so that no
// file or link planted at its name is written through. Throws SettingsError naming the file
// when it cannot be written.
void WriteStationAddressFile();
