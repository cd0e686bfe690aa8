#pragma once
// The main window as the data layer needs it. The window sits above this layer, so the layer reaches it only
// through this interface, which the main window implements.
#include <QString>

class DataWindow {
public:
    virtual ~DataWindow() = default;
    // The kind of data database and its location under the tabs.
    virtual void ShowDatabaseLabels(const QString& kind, const QString& location) = 0;
    // A new opening replaced the shared recordsets: every tab's records are read again for the selected
    // association.
    virtual void ReloadRecords() = 0;
    // Shows the window again once a window of the status check has closed.
    virtual void ShowWindow() = 0;
    // The Network Database item of the Database menu is checked.
    virtual bool NetworkDatabaseChecked() const = 0;
};

// The main window, loaded by this first use when it is not loaded yet (its load handler then runs).
DataWindow& LoadDataWindow();
// The main window when it is loaded; nullptr before its first use.
DataWindow* LoadedDataWindow();
