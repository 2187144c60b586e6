#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class TQuarnConnection;

// Reports every event of a connection as its name and its parameters in declaration order
// (records in their text form, server statistics as eight comma-separated values). Shared by
// lobbycli's output and the tests that check what a connection raised.
using EventSink = std::function<void(const QString &event, const QStringList &parameters)>;
void connectEventLog(TQuarnConnection *connection, QObject *context, EventSink sink,
                     bool includeStringRead);
