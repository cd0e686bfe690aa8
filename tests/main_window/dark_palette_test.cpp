// Under a dark desktop palette every text of the main window keeps its contrast: the window fixes its own white
// and the field colours, so it must fix the text colours that go with them. Checked on the rendered window, tab by
// tab, for each text it shows, and on the palette of each field (an empty field shows no text to measure).
#include "main_window/MainWindowFixture.h"

#include "main_window/MainMenu.h"
#include "reports/frmReports.h"
#include "reports/reports.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cmath>

using namespace main_window_test;

namespace {

QPalette darkPalette()
{
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), light(230, 230, 230), grey(128, 128, 128);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, light);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, light);
        p.setColor(group, QPalette::Button, window);
        p.setColor(group, QPalette::ButtonText, light);
        p.setColor(group, QPalette::BrightText, Qt::red);
        p.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
        p.setColor(group, QPalette::HighlightedText, Qt::black);
        p.setColor(group, QPalette::ToolTipBase, base);
        p.setColor(group, QPalette::ToolTipText, light);
        p.setColor(group, QPalette::PlaceholderText, grey);
    }
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Button, window);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) p.setColor(QPalette::Disabled, role, grey);
    return p;
}

double luminance(QColor c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast ratio of two colours: 1 (the same) to 21 (black on white).
double contrast(QColor a, QColor b)
{
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// In a part of the picture: its background (the commonest colour) and the contrast of the pixel that stands out
// most from it (the core of the text).
double textContrast(const QImage& picture, const QRect& part, QColor* background = nullptr)
{
    QHash<QRgb, int> counts;
    const QRect r = part.intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[picture.pixel(x, y)];
    QRgb common = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) { most = it.value(); common = it.key(); }
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) best = std::max(best, contrast(QColor(it.key()), QColor(common)));
    if (background) *background = QColor(common);
    return best;
}

class DarkPaletteTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        m_saved = QApplication::palette();
        QApplication::setPalette(darkPalette());
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        QApplication::setPalette(m_saved);
    }

    // Checks every text that the window shows now against its background; returns how many were measured.
    static int checkTexts(QMainWindow& w, const QString& where)
    {
        const QImage picture = w.grab().toImage();
        if (qEnvironmentVariableIsSet("RS_SAVE_DARK_SHOTS"))
            picture.save(qEnvironmentVariable("RS_SAVE_DARK_SHOTS") + QLatin1Char('/') + where + QStringLiteral(".png"));
        int measured = 0;
        const auto check = [&](const QWidget* widget, QRect area, const QString& text) {
            area.moveTopLeft(widget->mapTo(&w, area.topLeft()));
            QColor background;
            const double ratio = textContrast(picture, area, &background);
            // 3:1 at least: the designed red caption on the window's white has 4:1, light text on white 1.2:1.
            EXPECT_GE(ratio, 3.0) << where.toStdString() << ": \"" << text.toStdString() << "\" ("
                                  << widget->metaObject()->className() << " " << widget->objectName().toStdString()
                                  << ") on " << background.name().toStdString();
            ++measured;
        };
        for (QWidget* widget : w.findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(&w) || widget->window() != &w) continue;
            QString text;
            QRect area = widget->rect();
            if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
                text = edit->text();
                area.adjust(3, 3, -3, -3); // inside the frame
            } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
                text = list->currentText();
                area.adjust(3, 3, -22, -3); // left of the arrow
            } else if (auto* label = qobject_cast<QLabel*>(widget); label && label->pixmap().isNull()) {
                text = label->text();
            } else if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->inherits("QToolButton")) {
                text = button->text();
            } else if (auto* bar = qobject_cast<QTabBar*>(widget)) {
                for (int i = 0; i < bar->count(); ++i) check(bar, bar->tabRect(i).adjusted(4, 4, -4, -3), bar->tabText(i));
            }
            if (!text.trimmed().isEmpty()) check(widget, area, text);
        }
        QMenuBar* menus = w.menuBar();
        for (QAction* menu : menus->actions())
            if (menu->isVisible()) check(menus, menus->actionGeometry(menu), menu->text());
        return measured;
    }

private:
    QPalette m_saved;
};

TEST_F(DarkPaletteTest, EveryTextOfTheMainWindowStandsOutFromItsBackground)
{
    MainMenu& w = loadAndShow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (int tab = 0; tab < w.SSTab1->count(); ++tab) {
        w.SSTab1->setCurrentIndex(tab);
        QApplication::processEvents();
        EXPECT_GT(checkTexts(w, QStringLiteral("main-window-tab-%1").arg(tab)), 10);
    }
}

TEST_F(DarkPaletteTest, TheReportsWindowsCaptionsStandOut)
{
    loadAndShow();
    RunSeedScript(controlDb, QStringLiteral("resources/control/50_Reports.sql"));
    gstrReportForm = QStringLiteral("MainMenu");
    // The window unloads itself on Return (deleted later).
    QPointer<frmReports> reports = new frmReports;
    reports->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reports));
    EXPECT_GE(checkTexts(*reports, QStringLiteral("reports-window")), 3);
    reports->mnuReturn_Click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(reports.isNull());
}

TEST_F(DarkPaletteTest, EachFieldColourTakesADarkText)
{
    MainMenu& w = loadAndShow();
    // Read-only fields of the shown record and the editable selector: each with the text colour of its colour.
    int fields = 0;
    for (QWidget* widget : w.findChildren<QWidget*>()) {
        const bool edit = qobject_cast<QLineEdit*>(widget) != nullptr;
        const bool list = qobject_cast<QComboBox*>(widget) != nullptr;
        if (!edit && !list) continue;
        const QPalette& p = widget->palette();
        EXPECT_GE(contrast(p.color(QPalette::Active, QPalette::Text), p.color(QPalette::Active, QPalette::Base)), 4.5)
            << widget->objectName().toStdString() << " on " << p.color(QPalette::Base).name().toStdString();
        if (list) {
            EXPECT_GE(contrast(p.color(QPalette::Active, QPalette::ButtonText), p.color(QPalette::Active, QPalette::Button)),
                      4.5)
                << widget->objectName().toStdString();
        }
        ++fields;
    }
    EXPECT_GT(fields, 20);
}

} // namespace
