/*
 * Turns RTF bytes into pairs of text and colour in one forward pass. The colour table is read
 * first, so that the number after \cf can serve as an index into it, and the walk then starts
 * behind the table's closing brace. Text gathers until \par appends the pair and resets both
 * parts; text with no \par after it is not returned.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cctype>
#include <cstdio>

// A small reader of the Rich Text Format files the log writes: the paragraphs with the colour
// (0x00BBGGRR) of their first run, enough to check a saved log without another program.
inline QList<QPair<QString, quint32>> readRtf(const QByteArray &rtf, bool *ok = nullptr)
{
    QList<QPair<QString, quint32>> paragraphs;
    // Index 0 is preset to black: an entry without \red, such as an empty one before the first
    // ';', is skipped below, so \cf1 finds the first real colour.
    QList<quint32> colours{0};
    if (ok)
        *ok = rtf.startsWith("{\\rtf1");
    const qsizetype table = rtf.indexOf("{\\colortbl");
    if (table >= 0) {
        const qsizetype end = rtf.indexOf('}', table);
        const QByteArray entries = rtf.mid(table + 10, end - table - 10);
        for (const QByteArray &entry : entries.split(';')) {
            if (!entry.contains("\\red"))
                continue;
            int r = 0, g = 0, b = 0;
            sscanf(entry.trimmed().constData(), "\\red%d\\green%d\\blue%d", &r, &g, &b);
            colours << (quint32(r) | quint32(g) << 8 | quint32(b) << 16);
        }
    }
    QString text;
    qint64 colour = -1;
    int current = 0;
    for (qsizetype i = table >= 0 ? rtf.indexOf('}', table) + 1 : 0; i < rtf.size(); ++i) {
        const char c = rtf.at(i);
        if (c == '\\') {
            const char next = i + 1 < rtf.size() ? rtf.at(i + 1) : char(0);
            if (next == '\\' || next == '{' || next == '}') {
                text += QLatin1Char(next);
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            QByteArray word;
            while (j < rtf.size() && std::isalpha(uchar(rtf.at(j))))
                word += rtf.at(j++);
            QByteArray number;
            while (j < rtf.size() && (std::isdigit(uchar(rtf.at(j))) || rtf.at(j) == '-'))
                number += rtf.at(j++);
            if (j < rtf.size() && rtf.at(j) == ' ')
                ++j;
            if (word == "cf")
                current = number.toInt();
            else if (word == "par") {
                paragraphs.append({text, quint32(colour < 0 ? 0 : colour)});
                text.clear();
                colour = -1;
            } else if (word == "line")
                text += QLatin1Char('\n');
            else if (word == "u") {
                text += QChar(char16_t(qint16(number.toInt())));
                if (j < rtf.size() && rtf.at(j) == '?')
                    ++j;
            }
            // The loop's ++i then lands on j.
            i = j - 1;
        } else if (c == '{' || c == '}' || c == '\n' || c == '\r') {
            continue;
        } else {
            if (colour < 0)
                colour = colours.value(current);
            text += QLatin1Char(c);
        }
    }
    return paragraphs;
}
