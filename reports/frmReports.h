#pragma once
// The Reports window: the reports the control database's Reports table lists for the calling window, up to two
// month calendars preset from the selected report's DateRange code, and the Print, View, Create PDF File and
// Create Text File commands, each handing the selected report to the report preparation. It stays open for the
// next report until Return.
#include "platform/forms/Form.h"

#include <QString>
#include <cstdint>
#include <vector>

class QAction;
class QCalendarWidget;
class QComboBox;
class QGroupBox;
class QLabel;
namespace vb {
class ImageList;
class StatusBar;
class Toolbar;
} // namespace vb

class frmReports : public vb::Form {
    Q_OBJECT
public:
    // Window heights in twips: toolbar, report selection and status bar; or with the date frame too.
    static constexpr int CompactHeight = 2655;
    static constexpr int FullHeight = 6450;

    // Per report number: which calendars it asks for (1 start, 2 end, 3 both; 0 none) and its preset code.
    struct ReportDateSetting {
        std::int16_t CalendarMode = 0;
        std::int16_t DateRange = 0;
    };

    // Constructing the window loads it. A window without reports for gstrReportForm unloads itself here.
    explicit frmReports(QWidget* parent = nullptr);

    vb::Toolbar* Toolbar1 = nullptr;
    vb::ImageList* ImageList1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* Label1 = nullptr; // index 6 of its control array
    QComboBox* cboReportNames = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* lblStartDate = nullptr;
    QCalendarWidget* calStartDate = nullptr;
    QLabel* lblEndDate = nullptr;
    QCalendarWidget* calEndDate = nullptr;
    vb::StatusBar* StatusBar1 = nullptr;

    QAction* mnuFile = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuView = nullptr;
    QAction* mnuPDF = nullptr;
    QAction* mnuText = nullptr;
    QAction* mnuD1 = nullptr;
    QAction* mnuReturn = nullptr;
    QAction* mnuHelp = nullptr;
    QAction* mnuContents = nullptr;
    QAction* mnuIndex = nullptr;
    QAction* mnuSearchHelp = nullptr;
    QAction* mnuD30 = nullptr;
    QAction* mnuWeb1 = nullptr;
    QAction* mnuWeb2 = nullptr;
    QAction* mnuD31 = nullptr;
    QAction* mnuAbout = nullptr;

    // The ReportNumber of the entry selected last; 0 until the first selection.
    std::int16_t SelectedReportNumber = 0;
    // The calling window whose reports the list holds.
    QString LoadedReportForm;
    // Indexed by report number, 0 to the largest ReportNumber of the whole table.
    std::vector<ReportDateSetting> ReportDateSettings;

    // True when the list was filled; False (after the message) when the calling window has no reports.
    bool LoadReportNames();
    // Validates the selection and the dates, stores gdtReportDate and hands the report to the preparation.
    void ProcessReport();
    // Shows or hides a calendar with its caption label; False for a control that is no calendar of the window.
    bool ShowCalendar(QObject* calendar, bool visible);
    void SetToolbars();

    // The date presets of the selected report (its CalendarMode and DateRange code).
    void SetCalendarDates(std::int16_t dateRange);
    void ResetCalendarDates();
    QDate GetCalendarDate(const QCalendarWidget* calendar) const;

    // The selection of an entry of cboReportNames (by the user or by the load's one-row rule).
    void cboReportNames_Click();
    void mnuPrint_Click();
    void mnuView_Click();
    void mnuPDF_Click();
    void mnuText_Click();
    void mnuReturn_Click();
    void Toolbar1_ButtonClick(QAction* button);

    // Window height in twips as the system sets it (CompactHeight or FullHeight); the top edge stays.
    int heightTwips() const { return m_heightTwips; }
    void setHeightTwips(int twips);
    // True once the load ended with the window unloading itself (no reports for the calling window).
    bool unloadedWhileLoading() const { return m_unloadedWhileLoading; }

protected:
    void formActivate() override;
    void queryUnload(bool& cancel, int unloadMode) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildFrame();
    void Form_Load();
    void setCommandsEnabled(bool enabled);
    // One of the four output commands: output mode, status text before, the request, the default status after.
    void runCommand(short outputMode, const QString& statusText);
    ReportDateSetting selectedSetting() const;

    int m_heightTwips = 5775;
    bool m_loading = false;
    bool m_unloadedWhileLoading = false;
};
