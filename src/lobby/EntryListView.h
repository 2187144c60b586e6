#pragma once

#include "EntryListModel.h"

#include <QListView>

// A list view over an EntryListModel with rows of fixed height, telling its owner which row a
// press, a double-click or a context-menu request hit (-1 for none). The list-box calls
// (count, addItem, clear) are the model's, for code that fills a list from settings.
//
// Every row has the same height, so where a row stands is a sum: the view keeps nothing per
// row (QListView's own layout keeps a position for each of a whole server's players and
// walks them all after every change). The vertical scroll bar counts rows. It stays a
// QListView for what is built on one: accessibility, the selection and the keyboard.
class EntryListView : public QListView
{
    Q_OBJECT
public:
    EntryListView(EntryListModel::KeyRule rule, int rowHeight, QWidget *parent = nullptr);

    EntryListModel *entries() const { return m_model; }
    int count() const { return m_model->count(); }
    void addItem(const QString &entry) { m_model->add(entry); }
    void addItems(const QStringList &entries) { m_model->addEntries(entries); }
    void clear() { m_model->clear(); }
    int rowHeight() const { return m_rowHeight; }

    // The row at a point of the viewport, -1 below the last row.
    int rowAt(const QPoint &position) const;

    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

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
    void updateGeometries() override;
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    QSize viewportSizeHint() const override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The rows the viewport shows whole, at least one.
    int pageRows() const;
    // The width of every row: the viewport's, or the first row's when that is wider.
    int rowWidth() const;

    EntryListModel *m_model;
    int m_rowHeight;
    int m_contentWidth = 0; // the first row's width at the last layout
    Position m_burstPosition;
};
