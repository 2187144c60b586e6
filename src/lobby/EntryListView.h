#pragma once

#include "EntryListModel.h"
#include "RowsView.h"

// A list view over an EntryListModel with rows of fixed height, telling its owner which row a
// press, a double-click or a context-menu request hit (-1 for none). The list-box calls
// (count, addItem, clear) are the model's, for code that fills a list from settings.
//
// Every row has the same height: the rows are placed by RowsView's arithmetic.
class EntryListView : public RowsView
{
    Q_OBJECT
public:
    EntryListView(EntryListModel::KeyRule rule, int rowHeight, QWidget *parent = nullptr);

    EntryListModel *entries() const { return m_model; }
    int count() const { return m_model->count(); }
    void addItem(const QString &entry) { m_model->add(entry); }
    void addItems(const QStringList &entries) { m_model->addEntries(entries); }
    void clear() { m_model->clear(); }
    // The selected row number and the top row number; a change of the list puts both back as
    // numbers, so the list neither scrolls nor jumps while players come and go.
    struct Position
    {
        int selected = -1;
        int top = 0;
    };
    Position position() const;
    void restorePosition(const Position &position);

    // A burst of changes: the rows stay as they are until endBurst, which repaints once.
    void beginBurst();
    void endBurst();
    bool inBurst() const { return m_model->batching(); }

signals:
    void pressedRow(int row, Qt::MouseButton button);
    void doubleClickedRow(int row);
    void contextMenuRow(int row, const QPoint &globalPosition);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    EntryListModel *m_model;
    Position m_burstPosition;
};
