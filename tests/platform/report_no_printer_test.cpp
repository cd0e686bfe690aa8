// Printing where no print server can be reached (the server named by CUPS_SERVER is a closed port): the user
// is told that no printer is available and the print ends as a cancelled one, from the report and from its
// preview alike.
#include "ReportFixture.h"
#include "support/TestServices.h"

#include "platform/report/PreviewWindow.h"

#include <QApplication>
#include <QTcpServer>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace report_test;

namespace {

// A port on this machine that nothing listens on.
quint16 closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) return 1;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

class NoPrintServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server = qgetenv("CUPS_SERVER");
        m_hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
        qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(closedPort()));
        r.dataControl().setConnection(db.connection);
        r.dataControl().setSource("SELECT * FROM Items ORDER BY ID");
        r.Tag = QStringLiteral("Items Report");
    }
    void TearDown() override
    {
        if (m_hadServer) qputenv("CUPS_SERVER", m_server);
        else qunsetenv("CUPS_SERVER");
    }

    int noPrinterMessages() const
    {
        int n = 0;
        for (const auto& shown : services.messages.shown)
            if (shown.prompt.startsWith(QStringLiteral("No printer is available")) && shown.style == vb::vbExclamation)
                ++n;
        return n;
    }

    testing_support::ServiceScope services;
    ItemsDatabase db{20};
    ItemsReport r;

private:
    QByteArray m_server;
    bool m_hadServer = false;
};

TEST_F(NoPrintServer, PrintingWithOrWithoutTheDialogSaysSoAndEndsAsCancelled)
{
    for (const bool dialog : {false, true}) {
        bool printed = true;
        EXPECT_NO_THROW(printed = r.PrintReport(dialog)) << dialog;
        EXPECT_FALSE(printed) << dialog;
    }
    EXPECT_EQ(noPrinterMessages(), 2);
    EXPECT_EQ(services.desktop.ends, 0);
}

TEST_F(NoPrintServer, PrintFromThePreviewSaysSoAndThePreviewStaysOpen)
{
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<report::PreviewWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        const auto find = [w](const QString& name) -> QToolButton* {
            for (QToolButton* b : w->findChildren<QToolButton*>())
                if (b->accessibleName() == name) return b;
            return nullptr;
        };
        ASSERT_NE(find(QStringLiteral("Print")), nullptr);
        find(QStringLiteral("Print"))->click();
        stillOpen = QApplication::activeModalWidget() == w;
        find(QStringLiteral("Close"))->click();
    });
    r.Show(true);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(noPrinterMessages(), 1);
}

} // namespace
