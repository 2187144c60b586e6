#pragma once

#include <QByteArray>

class ChatView;

// The view's text as a Rich Text Format file: one paragraph per line, the empty line after
// the last included, each run with its colour and weight. Characters beyond ASCII are written
// as Unicode escapes.
QByteArray chatViewToRtf(const ChatView &view);
