#pragma once
// The code of this station, as the station lookup of the connection module asks for it.
#include <QString>
#include <functional>

// The station code from the station address file (Paths::StationAddressFile(): "IpSt.txt" in
// the temporary folder in a build), or "0" after telling `warn` (when
// set) the operator's warning text.
QString ReadStationCode(const std::function<void(const QString& warning)>& warn = nullptr);
