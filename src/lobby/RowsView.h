#pragma once

#include <QListView>

// A list view over a flat model whose rows all have one height. Where a row stands is a sum,
// so the view keeps nothing per row (QListView's own layout keeps a position for each of a
// whole server's players and walks them all after every change); the vertical scroll bar
// counts rows. It stays a QListView for what is built on one: accessibility, the selection
// and the keyboard.
class RowsView : public QListView
{
    Q_OBJECT
public:
    explicit RowsView(int rowHeight, QWidget *parent = nullptr);

    int rowHeight() const { return m_rowHeight; }
    // The row at a point of the viewport, -1 below the last row.
    int rowAt(const QPoint &position) const;

    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

protected:
    void setRowHeight(int height);
    // The rows the viewport shows whole, at least one.
    int pageRows() const;
    // The width of every row: the viewport's, or the content's when that is wider.
    int rowWidth() const;
    // The width rows need, measured at each layout; the first row's by default (the rows of
    // a list are alike).
    virtual int measureContentWidth();
    // Paints one row; option.rect is the row's whole rectangle.
    virtual void paintRow(QPainter &painter, QStyleOptionViewItem &option,
                          const QModelIndex &index);
    // A row of the model, from the view's own model.
    QModelIndex rowIndex(int row) const;
    int rowCount() const;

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

private:
    int m_rowHeight;
    int m_contentWidth = 0; // measured at the last layout
};
