#pragma once

#include <QAbstractButton>

// One on/off option of the Options window: a 26 by 20 picture of a switch whose tag is 1 for
// on and 0 for off. It takes keyboard focus and toggles with Space, Enter or Return, and
// presents itself to assistive tools as a check box named after its label.
class OnOffToggle : public QAbstractButton
{
    Q_OBJECT
public:
    OnOffToggle(const QString &componentName, const QString &label, QWidget *parent = nullptr);

    int tag() const { return isChecked() ? 1 : 0; }
    // 0 is off; any other value is on.
    void setTag(int value) { setChecked(value != 0); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
