// Every list of the main window is named by its caption: on this desktop assistive technology names a list by the
// label its relations point to (the list's own name is its value), so each list has a caption beside it.
#include "main_window/MainWindowFixture.h"

#include "main_window/MainMenu.h"

#include "platform/forms/Control.h"

#include <QAccessible>
#include <QComboBox>

using namespace main_window_test;

namespace {

using ListNamesTest = MainWindowTest;

TEST_F(ListNamesTest, EachListOfTheMainWindowHasItsCaptionAsLabel)
{
    MainMenu& w = load();
    const QMap<QString, QString> expected = {{"cboAssociations", "Select Association Name:"},
                                             {"cboUnits", "Expense Amount per"},
                                             {"cboUnitsIncome", "Income Amount per"}};
    QStringList seen;
    for (QComboBox* list : w.findChildren<QComboBox*>()) {
        const QString name = vb::Control::of(list).name();
        const auto labels = QAccessible::queryAccessibleInterface(list)->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1) << name.toStdString() << " has no caption";
        EXPECT_EQ(labels[0].first->text(QAccessible::Name), expected.value(name)) << name.toStdString();
        EXPECT_FALSE(list->accessibleName().isEmpty()) << name.toStdString();
        seen << name;
    }
    seen.sort();
    EXPECT_EQ(seen, QStringList(expected.keys()));
}

} // namespace
