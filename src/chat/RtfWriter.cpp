#include "RtfWriter.h"

#include <QColor>
#include <QList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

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

QByteArray documentToRtf(const QTextDocument &document)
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
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const QColor colour = format.foreground().style() == Qt::NoBrush
                                      ? QColor(Qt::black)
                                      : format.foreground().color();
            body += "{\\cf" + QByteArray::number(colourIndex(colour));
            if (format.fontWeight() >= QFont::Bold)
                body += "\\b";
            body += ' ';
            appendEscaped(body, fragment.text());
            body += '}';
        }
        body += "\\par\n";
    }

    QByteArray out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n{\\colortbl ;";
    for (const QRgb rgb : colours)
        out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" +
               QByteArray::number(qGreen(rgb)) + "\\blue" + QByteArray::number(qBlue(rgb)) + ';';
    out += "}\n\\f0\\fs16\n";
    out += body;
    out += "}\n";
    return out;
}
