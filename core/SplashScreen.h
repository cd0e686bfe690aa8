#pragma once
// The start-up splash window: the program title over the background picture, the company line at the foot.
#include "platform/forms/Form.h"

class QLabel;
namespace vb { class StatusBar; }

class SplashScreen : public vb::Form {
    Q_OBJECT
public:
    // Constructing the window loads it: its load handler runs here.
    explicit SplashScreen(QWidget* parent = nullptr);

    QLabel* SubTitle = nullptr;
    QLabel* CompanyName = nullptr;
    QLabel* imgBackground = nullptr;
    vb::StatusBar* StatusBar1 = nullptr;

private:
    void Form_Load();
};
