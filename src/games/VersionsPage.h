#pragma once

#include <QString>
#include <QStringList>

// The help window's "Versions" page: the lobby's own release history, then the current
// version of every game the catalogue names.
QStringList versionsPageHead();
QString versionsPageLine(const QString &name, const QString &version);
