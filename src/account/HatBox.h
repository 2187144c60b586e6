#pragma once

#include <QComboBox>

// The hat box: a drop-down list of player pictures, each entry's text being the picture's
// number. Entries and the closed box show the picture on white, not the number.
class HatBox : public QComboBox
{
    Q_OBJECT
public:
    explicit HatBox(QWidget *parent = nullptr);

    // The picture number an entry's text names, or -1 when there is none.
    static int pictureOf(const QString &entryText);

protected:
    void paintEvent(QPaintEvent *event) override;
};
