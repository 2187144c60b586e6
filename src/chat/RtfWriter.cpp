/*
 * Writes a chat view as RTF bytes. One pass over the runs builds the body and gathers the colours
 * it uses. The header is put in front afterwards, because the colour table must precede the text
 * but is complete only once the last run has been seen.
 */
#include "RtfWriter.h"

#include "ChatView.h"

#include <QColor>
#include <QList>

namespace {

void appendEscaped(QByteArray &out, const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == QChar::LineSeparator || u == '\n') {
            out += "\\line ";
        } else if (u < 0x20) {
            // Other control characters, carriage return among them, are dropped.
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // Signed 16-bit as the format wants, with "?" for readers without Unicode.
            out += "\\u" + QByteArray::number(int(qint16(u))) + '?';
        }
    }
}

} // namespace

QByteArray chatViewToRtf(const ChatView &view)
{
    QList<QRgb> colours;
    auto colourIndex = [&colours](const QColor &colour) {
        const QRgb rgb = colour.rgb();
        qsizetype at = colours.indexOf(rgb);
        if (at < 0) {
            colours.append(rgb);
            at = colours.size() - 1;
        }
        return int(at) + 1; // index 0 is the reader's default colour
    };

    QByteArray body;
    for (qsizetype line = 0; line < view.lineCount(); ++line) {
        for (const ChatView::Run &run : view.lineRuns(line)) {
            body += "{\\cf" + QByteArray::number(colourIndex(run.color));
            if (run.bold)
                body += "\\b";
            // The space ends the control word and is not shown. Without it, a run starting with
            // "5" would change the colour number.
            body += ' ';
            appendEscaped(body, run.text);
            body += '}';
        }
        body += "\\par\n";
    }
    body += "\\par\n"; // the empty line after the last

    QByteArray out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n{\\colortbl ;";
    for (const QRgb rgb : colours)
        out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" +
               QByteArray::number(qGreen(rgb)) + "\\blue" + QByteArray::number(qBlue(rgb)) + ';';
    // RTF counts font sizes in half points, so this is 8 points.
    out += "}\n\\f0\\fs16\n";
    out += body;
    out += "}\n";
    return out;
}
