#pragma once
// The help window: the pages of the help collection in a browser with Contents, Back and Forward. One help
// window belongs to the window that asked for it (a modal window's help must take input while it is open), and
// goes with it. It is a window of its own (not modal), announced as a dialogue titled after the page on show.
#include <QUrl>
#include <QDialog>

class QTextBrowser;
class QToolButton;

class frmHelp : public QDialog {
    Q_OBJECT
public:
    // contentsPage: the collection's contents page (the help file); page: the page to show first.
    frmHelp(const QString& contentsPage, QWidget* owner);

    void showPage(const QString& page);
    // The page on show, as a local file path.
    QString currentPage() const;
    QTextBrowser* browser() const { return m_browser; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void fitScreen(QWidget* owner);
    void openLink(const QUrl& link);

    QString m_contentsPage;
    QTextBrowser* m_browser = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
};
