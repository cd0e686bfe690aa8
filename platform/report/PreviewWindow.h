#pragma once
// The preview window of a laid-out report: one page at a time with page navigation, zoom (fit width,
// whole page, fixed steps) and printing through the printer dialog. It keeps its own copy of the pages,
// so it does not depend on the layout instance that made them.
#include "platform/report/Page.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace report {

class PreviewPage;

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    PreviewWindow(std::vector<Page> pages, const PaperSize& paper, const QString& title, QWidget* parent = nullptr);

    int currentPage() const { return m_page; } // 1-based; 0 when there is no page
    int pageCount() const { return int(m_pages.size()); }
    void showPage(int page);
    // Zoom factor against the true size; 0 = fit width, -1 = whole page.
    void setZoom(double factor);
    double effectiveScale() const;          // device pixels per twip in use
    void printFromPreview();                // the printer dialog, then the pages

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateView();

    std::vector<Page> m_pages;
    PaperSize m_paper;
    QString m_title;
    int m_page = 0;
    double m_zoom = 0;
    PreviewPage* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageOf = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QToolButton* m_first = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
};

} // namespace report
