#pragma once
// The [Status] section: where the status server listens and how it lets a client in.
//
//   Listen=127.0.0.1:8095     address:port ("[::1]:8095", "localhost:8095"); blank: no server
//   Token=...                 the bearer token every request must carry; then TLS only
//   Certificate=status.pem    the server's certificate and its private key (PEM), relative
//   Key=status.key            to the folder of the settings file unless absolute
//
// A loopback address needs nothing more: it answers only requests whose Host header names that
// address or localhost. Any other address needs all three of Token, Certificate and Key.
#include <QString>

class SettingsSources;

struct StatusSettings {
    enum class State { Off, Invalid, Ready };
    State state = State::Off;
    QString problem;  // Invalid: what is wrong, for the log (never the token)
    QString listen;  // as written
    QString host;  // the address to bind: an IP literal
    quint16 port = 0;
    bool loopback = false;
    bool secure = false;  // TLS with the bearer token
    QString token;
    QString certificate;  // absolute paths
    QString key;
};

// The settings from the four values; `settingsFolder` resolves relative certificate and key
// paths. Pure: tested as a table.
StatusSettings ParseStatusSettings(const QString& listen, const QString& token, const QString& certificate,
    const QString& key, const QString& settingsFolder);
// The same from the settings as the programs read them; the token is registered with the log as
// a secret.
StatusSettings ReadStatusSettings();
