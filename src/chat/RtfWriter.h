#pragma once

#include <QByteArray>

class QTextDocument;

// The document as a Rich Text Format file: one paragraph per block, each run with its colour
// and weight. Characters beyond ASCII are written as Unicode escapes.
QByteArray documentToRtf(const QTextDocument &document);
