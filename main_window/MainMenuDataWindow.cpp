// The main window's side of the data layer's DataWindow: the database labels, reloading the records after a
// new opening of the data database, and what the back-end status check needs of the window.
#include "data/DataWindow.h"
#include "main_window/MainMenu.h"
#include "main_window/main_window.h"

#include "data/data.h"
#include "shell/RecordModeSlots.h"
#include "shell/shell.h"
#include "platform/forms/Form.h"

#include <QAction>
#include <QLabel>
#include <algorithm>

namespace {

MainMenu* loadedMainMenu()
{
    for (vb::Form* form : vb::Form::loadedForms())
        if (auto* loaded = qobject_cast<MainMenu*>(form)) return loaded;
    return nullptr;
}

// Stateless: every call works on the one loaded main window.
class MainMenuDataWindow final : public DataWindow {
public:
    void ShowDatabaseLabels(const QString& kind, const QString& location) override
    {
        MainMenu* main = MainMenuForm();
        main->lblDatabase[0]->setText(kind);
        main->lblDatabase[1]->setText(location);
    }

    void ReloadRecords() override
    {
        // The opening replaced the Reserve Summary's recordset with every association's rows. It is read again
        // for the selected association and set on the record the window shows, quietly: the fields, the mode
        // and the other tabs stay as they are.
        const std::int32_t position = glngRecordPosition[0];
        db::Recordset& rs = grsReserveParameters;
        rs = gcnData.OpenRecordset(
            QStringLiteral("SELECT * From ReserveParameters WHERE AssociationID = ? ORDER BY FYEndingDate"),
            {glngAssociationID});
        glngRecordCount[0] = static_cast<std::int32_t>(rs.RecordCount());
        if (rs.RecordCount() == 0) {
            glngRecordPosition[0] = 0;
            return;
        }
        const long row = std::clamp<long>(position, 1, rs.RecordCount());
        rs.setAbsolutePosition(row);
        glngRecordPosition[0] = static_cast<std::int32_t>(row);
        gvarBookmark[0] = rs.Bookmark();
    }

    void ShowWindow() override
    {
        MainMenu* main = MainMenuForm();
        main->show();
        main->repaint();
    }

    bool NetworkDatabaseChecked() const override
    {
        const MainMenu* main = loadedMainMenu();
        return main && main->mnuDatabaseOption[1] && main->mnuDatabaseOption[1]->isChecked();
    }
};

MainMenuDataWindow g_dataWindow;

} // namespace

DataWindow& LoadDataWindow()
{
    MainMenuForm();
    return g_dataWindow;
}

DataWindow* LoadedDataWindow() { return loadedMainMenu() ? &g_dataWindow : nullptr; }
