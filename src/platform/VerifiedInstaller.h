#pragma once

#include <QString>

// A downloaded installer made safe to start: its minisign signature is fetched from the address
// it came from + ".minisig", the downloaded file is read once and checked in memory against
// the publisher's key, and exactly the bytes checked are written to a folder only the user can
// write to. That copy is what gets started, so nothing can swap the file between the check
// and the start. Shared by the lobby's game downloads and the lobby's updater.
namespace VerifiedInstaller {

// The folder the checked copies go to: "<data folder>/installers".
QString folder();

// Checks the installer downloaded from url into downloadedPath against publicKey (base64, as
// in LobbyConfig) and writes the checked bytes as folder() + "/" + fileName (mode 0700),
// replacing an older copy. Returns that path, or empty with *reason set in words a player can
// read. Fetching the signature runs the calling thread's event loop, so windows keep working.
QString make(const QString &url, const QString &downloadedPath, const QString &fileName,
             const QString &publicKey, QString *reason);

} // namespace VerifiedInstaller
