#pragma once
// A small data-entry window for the field services: a toolbar with its image list, a status bar, a File menu,
// two tab pages with a few fields of each kind, and the toolbar pictures. Field colours are the start-up ones.
#include "core/core.h"
#include "platform/forms/Form.h"
#include "platform/forms/StatusBar.h"
#include "platform/forms/Toolbar.h"
#include "shell/shell.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace testing_support {

inline void SetFieldColours()
{
    glngColorEnabled = 0xFFFFFF;
    glngColorDisabled = 0xE6D8C1;
    glngColorHighlight = 0xC0FFFF;
}

// Resets the program-wide slots and the field table, so tests do not see each other's state.
inline void ResetSlots()
{
    gintRecordMode.fill(0);
    glngRecordCount.fill(0);
    glngRecordPosition.fill(0);
    gvarBookmark.fill(QVariant());
    gblnChangesPending = false;
    gintFieldCount = 0;
    gstrFieldTableWindow.clear();
}

struct FieldForm {
    vb::Form form;
    vb::Toolbar* toolbar = new vb::Toolbar;
    vb::ImageList* images = new vb::ImageList(&form);
    vb::StatusBar* status = new vb::StatusBar;
    QTabWidget* tabs = new QTabWidget;
    QWidget* pictures = new QWidget(&form); // hidden; freed with the window, as a real window's pictures are
    QMenu* fileMenu = nullptr;

    explicit FieldForm(const QString& name = QStringLiteral("frmFixture")) : form(name)
    {
        SetFieldColours();
        form.addToolBar(toolbar);
        form.setStatusBar(status);
        form.setCentralWidget(tabs);
        pictures->hide();
        form.addControl(toolbar, QStringLiteral("Toolbar1"));
        form.addControl(images, QStringLiteral("ImageList1"));
        form.addControl(status, QStringLiteral("StatusBar1"));
        form.addControl(tabs, QStringLiteral("SSTab1"));
        fileMenu = form.menuBar()->addMenu(QStringLiteral("&File"));
        form.addControl(fileMenu, QStringLiteral("mnuFile"));
        struct Item { const char* name; const char* caption; bool visible; };
        for (const Item& item : {Item{"mnuNew", "&New Record", true}, Item{"mnuModify", "&Modify Record", true},
                                 Item{"mnuDelete", "Delete Record", false}, Item{"mnuSave", "&Save Record", true},
                                 Item{"mnuCancel", "&Cancel Changes", true}, Item{"mnuPrint", "&Print Reports", true},
                                 Item{"mnuExit", "E&xit", true}}) {
            QAction* a = fileMenu->addAction(QString::fromLatin1(item.caption));
            a->setVisible(item.visible);
            form.addControl(a, QString::fromLatin1(item.name));
        }
        AddToolbarPictures(form, pictures);
    }

    // Adds a page to the tab control and returns its layout.
    QVBoxLayout* page(const QString& caption)
    {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        tabs->addTab(page, caption);
        return layout;
    }

    template <typename W>
    W* add(QVBoxLayout* layout, W* widget, const QString& name, int index = -1)
    {
        layout->addWidget(widget);
        form.addControl(widget, name, index);
        return widget;
    }

    void showActive()
    {
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form)) qWarning("fixture window did not become active");
    }

    // The keys of the toolbar's buttons in order, "|" for a separator.
    QStringList toolbarLayout() const
    {
        QStringList keys;
        for (QAction* b : toolbar->buttons()) keys << (b->isSeparator() ? QStringLiteral("|") : vb::Toolbar::key(b));
        return keys;
    }

    // The keys of the enabled, non-separator buttons.
    QStringList enabledButtons() const
    {
        QStringList keys;
        for (QAction* b : toolbar->buttons())
            if (!b->isSeparator() && b->isEnabled()) keys << vb::Toolbar::key(b);
        return keys;
    }
};

// Loads field rows into the field table directly, as LoadFieldsDisabled would.
struct FieldRow {
    const char* name;
    std::int16_t tab;
    std::int16_t disableOn;
};
inline void SetFieldTable(std::initializer_list<FieldRow> rows)
{
    int i = 0;
    for (const FieldRow& r : rows) {
        ++i;
        gstrFieldNames[i] = QString::fromLatin1(r.name);
        gintFieldTabNumber[i] = r.tab;
        gintFieldDisableOn[i] = r.disableOn;
    }
    gintFieldCount = static_cast<std::int16_t>(i);
    // Rows of no window loaded from the control database: no service reads the window's own in their place.
    gstrFieldTableWindow.clear();
}

} // namespace testing_support
