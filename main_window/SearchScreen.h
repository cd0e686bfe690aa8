#pragma once
// The search window: asks for a search text and one of up to three options whose captions the calling window
// sets. It knows nothing of tables; the caller reads the result from gstrSearchText and gintSearchOption.
#include "platform/forms/Form.h"

#include <QString>
#include <array>
#include <cstdint>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace vb {
class StatusBar;
}

// The search text of the last use: the typed text with each "*" turned into the SQL wildcard; empty when the
// user left without searching.
extern QString gstrSearchText;
// The option (0 to 2) that was clicked.
extern std::int16_t gintSearchOption;
// The criteria of the last search of either window, kept for find next (for the log and the find-next command).
extern QString gstrFindCriteria;

class SearchScreen : public vb::Form {
    Q_OBJECT
public:
    // Constructing the window loads it.
    explicit SearchScreen(QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* SearchText = nullptr;
    QLabel* SearchOptionLabel = nullptr;
    std::array<QPushButton*, 3> cmdOption{};
    std::array<QLabel*, 3> SearchLabel{};
    QFrame* Line1 = nullptr;
    QPushButton* cmdReturn = nullptr;
    QLabel* Label2 = nullptr;
    vb::StatusBar* StatusBar1 = nullptr;

    // Empties the result, shows the options that have a caption and puts the focus on the search text.
    void Form_Activate();
    void cmdOption_Click(int index);
    // True once an option unloaded the window (it goes at the next turn of the event loop).
    bool unloading() const { return m_unloading; }
    void cmdReturn_Click();

protected:
    void formActivate() override;
    void queryUnload(bool& cancel, int unloadMode) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape is Cancel Search; Return carries out the option button that has the focus.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
    bool m_unloading = false;
};

// The loaded search window, loading it when it is not (it stays loaded after Cancel Search, with its captions).
SearchScreen* SearchScreenForm();
// Sets the three option captions (an empty caption hides that option) and shows the window modally.
void ShowSearchScreen(const QString& option0, const QString& option1, const QString& option2);
// The miss of a search: beeps and shows "No information found for '<text>'" with its second line.
void ShowSearchMiss(const QString& searchText);
