#pragma once

#include <QList>
#include <QObject>
#include <QStackedWidget>

// The right-hand pages behave as stacked panels: hiding the page in front brings back the one
// that was in front before it. The stack follows every page the widget shows, so code that
// only switches pages keeps doing so with setCurrentWidget.
class PageStack : public QObject
{
public:
    // The stack kept for pages, made on first use (the first page is its bottom).
    static PageStack &of(QStackedWidget *pages)
    {
        const auto name = QStringLiteral("pageStack");
        if (auto *kept = dynamic_cast<PageStack *>(
                pages->findChild<QObject *>(name, Qt::FindDirectChildrenOnly)))
            return *kept;
        auto *made = new PageStack(pages);
        made->setObjectName(name);
        return *made;
    }

    // Takes page out of the stack; when it was in front, the page shown before it comes back.
    void hide(QWidget *page)
    {
        const bool inFront = m_pages->currentWidget() == page;
        m_shown.removeAll(page);
        if (inFront)
            m_pages->setCurrentWidget(m_shown.isEmpty() ? m_pages->widget(0) : m_shown.last());
    }

    // A page that goes out of the stack once another is shown over it: it is not found again
    // when the page over it is hidden.
    void dropWhenCovered(QWidget *page) { m_dropWhenCovered.append(page); }

    // Bottom first, the page in front last.
    const QList<QWidget *> &shown() const { return m_shown; }

private:
    explicit PageStack(QStackedWidget *pages) : QObject(pages), m_pages(pages)
    {
        if (pages->count() > 0)
            toFront(pages->widget(0));
        toFront(pages->currentWidget());
        connect(pages, &QStackedWidget::currentChanged, this,
                [this] { toFront(m_pages->currentWidget()); });
    }

    void toFront(QWidget *page)
    {
        if (!page)
            return;
        if (!m_shown.isEmpty() && m_shown.last() != page &&
            m_dropWhenCovered.contains(m_shown.last()))
            m_shown.removeLast();
        m_shown.removeAll(page);
        m_shown.append(page);
    }

    QStackedWidget *m_pages;
    QList<QWidget *> m_shown;
    QList<QWidget *> m_dropWhenCovered;
};
