#pragma once
// The projection engine's view of the main window: the fiscal-year, units and dues fields of the Reserve
// Summary, the Dues Calculator's boxes and progress bar, the current association and the components
// recordset.
#include "engine/engine.h"

class MainMenu;

class MainMenuEngineFields : public EngineWindow {
public:
    explicit MainMenuEngineFields(MainMenu& window) : m_window(window) {}
    QString fieldText(MainWindowField field) const override;
    void setFieldText(MainWindowField field, const QString& text) override;
    void setDuesProgress(int value) override;
    std::int32_t associationID() const override;
    void replaceReserveStudy(db::Recordset components) override;

    // Set when the engine writes the estimated dues, which it does only for a completed search.
    bool estimateWritten = false;

private:
    MainMenu& m_window;
};
